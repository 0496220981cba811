#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "online/scramble.h"
#include "online/updatecheck.h"

namespace dw {
namespace {

// ---- the error record ----

TEST(CheckErrorRecord, CollectsMessagesSeparatedByTwoCarriageReturns) {
    // A message of nothing but white space is dropped, so it neither marks the check as failed nor
    // leaves a separator behind. Otherwise the first real message would not stand alone.
    CheckErrorRecord record;
    record.AddCheckError(" \t\r\n ");
    record.AddCheckError("");
    EXPECT_FALSE(record.CheckFailed());
    EXPECT_EQ(record.CheckErrors(), "");
    record.AddCheckError("A");
    EXPECT_TRUE(record.CheckFailed());
    record.AddCheckError("  B ");
    EXPECT_EQ(record.CheckErrors(), "A\r\r  B ");  // stored untrimmed
    record.ClearCheckErrors();
    EXPECT_FALSE(record.CheckFailed());
    EXPECT_EQ(record.CheckErrors(), "");
}

// ---- rules ----

TEST(CheckRules, AnswerJudgement) {
    struct Case {
        const char* what;
        const char* answer;
        bool accepted;
    };
    // CR LF, LF and a lone CR each end a line. The verdict must be exactly <result>0</result> or
    // <result>1</result> on the fourth line; one line earlier or later refuses the answer. A
    // leading upper-case ERROR refuses it even when a good result line follows.
    const Case cases[] = {
        {"CR LF", "<version>5.2</version>\r\n<url>u</url>\r\n\r\n<result>1</result>\r\n", true},
        {"LF, result 0", "<version>5.2</version>\n<url>u</url>\nfree\n<result>0</result>", true},
        {"CR", "a\rb\rc\r<result>1</result>", true},
        {"more lines", "a\nb\nc\n<result>1</result>\nmore\n", true},
        {"lower-case error is no refusal", "error\nb\nc\n<result>1</result>", true},
        {"refusal", "ERROR\nb\nc\n<result>1</result>", false},
        {"refusal with text", "ERROR: bad request", false},
        {"three lines", "<version>5.2</version>\n<url>u</url>\n<result>1</result>", false},
        {"result 2", "a\nb\nc\n<result>2</result>", false},
        {"result empty", "a\nb\nc\n<result></result>", false},
        {"result padded", "a\nb\nc\n<result> 1</result>", false},
        {"result on line 5", "a\nb\nc\nd\n<result>1</result>", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadAnswer(c.answer, AnswerTransport::Https).has_value(), c.accepted);
    }
}

// What an answer leaves behind: the address only when it came over HTTPS and is not too long; a
// version that is too long refuses the whole answer.
TEST(CheckRules, AnswerValuesByTransportAndBounds) {
    // The empty third line is needed to bring the result to line four.
    const auto answer = [](const std::string& version, const std::string& url) {
        return "<version>" + version + "</version>\r\n<url>" + url + "</url>\r\n\r\n<result>1</result>\r\n";
    };
    const std::string url = "https://www.example.com/dl/";
    const std::string longestUrl = "https://www.example.com/" + std::string(kMaxDownloadUrlLength - 24, 'a');
    // Non-ASCII letters count as one character each, not by their UTF-8 bytes.
    const std::string longestUrlInLetters = "https://www.example.com/" + [] {
        std::string s;
        // Each of these letters takes two bytes in UTF-8. The address therefore has the permitted
        // number of characters but far more bytes, and a limit that counted bytes would wrongly
        // drop it.
        for (std::size_t i = 0; i < kMaxDownloadUrlLength - 24; ++i) s += "\xC3\xA4";
        return s;
    }();
    // One digit plus kMaxVersionLength - 1 dots is exactly the limit; the cases below add one more
    // dot to go over it.
    const std::string longestVersion = "1" + std::string(kMaxVersionLength - 1, '.');
    constexpr auto https = AnswerTransport::Https, plain = AnswerTransport::PlainHttp;
    struct Case {
        const char* what;
        std::string answer;
        AnswerTransport via;
        // nullopt stands for a refused answer, which differs from an accepted answer whose address
        // was emptied.
        std::optional<AnswerValues> values;
    };
    const Case cases[] = {
        {"https", answer("5.2", url), https, AnswerValues{"5.2", url}},
        {"plain http keeps the version, drops the address", answer("5.2", url), plain, AnswerValues{"5.2", ""}},
        {"plain http, no address", answer("5.2", ""), plain, AnswerValues{"5.2", ""}},
        {"plain http refusal", "ERROR" + answer("5.2", url), plain, std::nullopt},
        {"plain http without result", "<version>5.2</version>\n<url>u</url>\n<result>1</result>", plain, std::nullopt},
        {"address of the longest length", answer("5.2", longestUrl), https, AnswerValues{"5.2", longestUrl}},
        {"address in letters of the longest length", answer("5.2", longestUrlInLetters), https,
         AnswerValues{"5.2", longestUrlInLetters}},
        {"address one character too long", answer("5.2", longestUrl + "a"), https, AnswerValues{"5.2", ""}},
        {"address of a MiB", answer("5.2", "https://x/" + std::string(1 << 20, 'a')), https, AnswerValues{"5.2", ""}},
        {"version of the longest length", answer(longestVersion, url), https, AnswerValues{longestVersion, url}},
        {"version one character too long", answer(longestVersion + ".", url), https, std::nullopt},
        {"version of a hundred thousand dots", answer("1" + std::string(100000, '.'), url), https, std::nullopt},
        {"version too long over plain http", answer(longestVersion + ".", url), plain, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<AnswerValues> values = ReadAnswer(c.answer, c.via);
        // Stops the test on a mismatch, so that past the next line both sides hold a value and can
        // be dereferenced.
        ASSERT_EQ(values.has_value(), c.values.has_value());
        if (!values) continue;
        EXPECT_EQ(values->version, c.values->version);
        EXPECT_EQ(values->downloadUrl, c.values->downloadUrl);
    }
}

TEST(CheckRules, PopupDecision) {
    // The dots are left out when the version is read as a number, and what remains must be all
    // digits and fit a signed 32-bit integer. "21474.83648" becomes 2147483648, one above the
    // maximum, and opens no popup, while "5..2" is accepted. The popup also needs a showUpdate of
    // exactly 1.
    struct Case {
        const char* latest;
        int showUpdate;
        // The count already includes the present answer, so 4 still opens a popup and 5 does not.
        int dayCount;
        bool popup;
    };
    // The running version is 5.1.
    const Case cases[] = {
        {"5.2", 1, 1, true},
        {"5.0", 1, 1, true},  // any other version, older ones too
        {"5.1", 1, 1, false},
        {"5.2 beta", 1, 1, false},
        {"", 1, 1, false},
        {"12345678901", 1, 1, false},  // too many digits for 32 bits
        {"2147483647", 1, 1, true},
        {"21474.83648", 1, 1, false},
        {"5..2", 1, 1, true},
        {"v5.2", 1, 1, false},
        {" 5.2", 1, 1, false},
        {"5.2", 0, 1, false},
        {"5.2", 2, 1, false},
        {"5.2", 1, 2, true},
        {"5.2", 1, 3, true},
        {"5.2", 1, 4, true},
        {"5.2", 1, 5, false},  // the fifth answer of a day opens no popup
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.latest) + " show " + std::to_string(c.showUpdate) + " day " + std::to_string(c.dayCount));
        EXPECT_EQ(WantsPopup(c.latest, "5.1", c.showUpdate, c.dayCount), c.popup);
    }
}

TEST(CheckRules, StartAndDayCounts) {
    struct Case {
        // nullopt means that the value is not in the store, which reads as the default, like text
        // that is no number.
        std::optional<std::string> stored;
        const char* previousVersion;
        int howMany;
    };
    const Case cases[] = {
        {std::nullopt, "", 1},          // first run ever
        {"7", "5.1", 8},
        {"7", "5.0", 1},                // first run of a new version
        {"-3", "5.1", 1},               // negative counts as 0
        {"abc", "5.1", 1},
        {" 4 ", "5.1", 5},
        {"99999999999", "5.1", 1},      // out of range reads as the default
        {"2147483647", "5.1", 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)") + " after " + c.previousVersion);
        // Works in two steps: the stored text becomes a number, or 0 if it is unusable, and then
        // the start is counted. "7" after the same version gives 8, while after another version
        // counting begins again at 1. The largest int stays as it is instead of overflowing.
        EXPECT_EQ(NextHowMany(StoredNumber(c.stored, 0), c.previousVersion, "5.1"), c.howMany);
    }

    // The limit holds only while the stored day equals today, and it is reached from 5 on, so a
    // stored count of 9 blocks as well.
    EXPECT_FALSE(DayLimitReached("16.12.2026", 4, "16.12.2026"));
    EXPECT_TRUE(DayLimitReached("16.12.2026", 5, "16.12.2026"));
    EXPECT_TRUE(DayLimitReached("16.12.2026", 9, "16.12.2026"));
    EXPECT_FALSE(DayLimitReached("15.12.2026", 5, "16.12.2026"));
    // Days are compared as text. Three answers on the same day make 4, and any other day text
    // starts again at 1.
    EXPECT_EQ(NextDayCount("16.12.2026", 3, "16.12.2026"), 4);
    EXPECT_EQ(NextDayCount("15.12.2026", 3, "16.12.2026"), 1);
    EXPECT_EQ(NextDayCount("12/16/2026", 3, "16.12.2026"), 1);  // another date format is another day
}

// ---- the check, against a fake system ----

std::string GoodAnswer(const std::string& version, const std::string& url = "https://www.example.com/dl/") {
    // The name line takes the third place, so that the result stands on line four, where the
    // reader looks for it.
    return "<version>" + version + "</version>\r\n<url>" + url + "</url>\r\n<name>Drivewake</name>\r\n<result>1</result>\r\n";
}

// The lambdas in env capture the fixture and read its members when they are called, not when they
// are set up. A test can therefore change the store, the answers or the day after SetUp and have
// the next Run see it.
class UpdateCheck : public ::testing::Test {
public:
    // One attempted request with copies of its arguments, so it can still be examined after the
    // run.
    struct Call {
        std::string url;
        FormFields fields;
        int timeoutMs;
    };

    // The store, its failures and the service's answers; nullopt answers fail.
    std::map<std::string, std::string> store;
    // Names whose write throws; their old value, if there is one, stays in the store.
    std::set<std::string> failingWrites;
    bool storeOpens = true;
    std::optional<std::string> httpsAnswer;
    std::optional<std::string> httpAnswer;
    std::string today;
    // In the order of sending, with attempts that failed included.
    std::vector<Call> calls;
    CheckEnvironment env;
    CheckResult result;  // of the last Run

    void SetUp() override { Reset(); }

    // An empty store and a service that answers 5.2 on both schemes.
    void Reset() {
        // Tests that loop over cases call this themselves, because SetUp runs once per test and
        // not once per case. The result is left alone, since each Run replaces it.
        store.clear();
        failingWrites.clear();
        storeOpens = true;
        httpsAnswer = httpAnswer = GoodAnswer("5.2");
        today = "16.12.2026";
        calls.clear();
        // Set again on every reset, so that a function replaced by an earlier case does not carry
        // over into the next one.
        env.appFullName = "QUARVEL - Drivewake";
        env.appVersion = "5.1";
        env.host = "svc.example";
        env.machineGuid = [] { return std::string("1234-ABCD"); };
        env.openStore = [this] {
            if (!storeOpens) throw std::runtime_error("access denied");
            // The two functions capture the fixture and not this local, so they still work after
            // the StoreAccess has been returned.
            StoreAccess access;
            access.read = [this](const std::string& name) -> std::optional<std::string> {
                auto it = store.find(name);
                // A missing name gives nullopt and not "", because an empty value can really be
                // stored, as with a dropped address.
                if (it == store.end()) return std::nullopt;
                return it->second;
            };
            access.write = [this](const std::string& name, const std::string& value) {
                // Thrown before the assignment, so that a failed write changes nothing.
                if (failingWrites.count(name)) throw std::runtime_error("write failed");
                store[name] = value;
            };
            return access;
        };
        env.today = [this] { return today; };
        env.localeCode = [] { return std::string("tr-TR"); };
        env.osDescription = [] { return std::string("Windows 11 (Version 10.0, Build 22631, 64-bit Edition)"); };
        env.post = [this](const std::string& url, const FormFields& fields, int timeoutMs) {
            // Recorded before a possible throw; otherwise the tests could not see that HTTPS was
            // tried before the fall-back.
            calls.push_back({url, fields, timeoutMs});
            const std::optional<std::string>& answer = url.starts_with("https://") ? httpsAnswer : httpAnswer;
            // The two texts differ so that the error record shows which attempt each came from.
            if (!answer) throw std::runtime_error(url.starts_with("https://") ? "TLS failure" : "refused");
            return *answer;
        };
    }

    void Run() { result = CheckForUpdate(env); }

    std::string Stored(const std::string& name) const {
        auto it = store.find(name);
        // "(none)" tells a value that was never written from one that was written as empty.
        return it == store.end() ? "(none)" : it->second;
    }

    // True when nothing of an answer was stored.
    bool NoAnswerStored() const {
        // HowMany and InstalledVersion are left out on purpose: they belong to the start count,
        // which is stored even when no answer arrives.
        for (const char* name : {storevalue::LastUpdateCheck, storevalue::LastUpdateCheckCount, storevalue::CurrentVersion,
                                 storevalue::CurrentURL})
            if (store.count(name)) return false;
        return true;
    }
};

TEST_F(UpdateCheck, FirstRunSendsTheFieldsInOrderAndStoresTheAnswer) {
    Run();
    // ASSERT, because calls[0] must exist for the lines that follow.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].url, "https://svc.example/php/check2.php");
    EXPECT_EQ(calls[0].timeoutMs, 10000);
    // The comparison covers the order too. howmany is 1 because the store was empty, so this start
    // is the first one.
    EXPECT_EQ(calls[0].fields, (FormFields{"cmd=check", "appname=QUARVEL - Drivewake", "version=5.1",
                                           "os=Windows 11 (Version 10.0, Build 22631, 64-bit Edition)", "local=tr-TR",
                                           "guid=1234-ABCD", "howmany=1"}));
    EXPECT_FALSE(result.errors.CheckFailed()) << result.errors.CheckErrors();
    EXPECT_EQ(Stored(storevalue::HowMany), "1");
    EXPECT_EQ(Stored(storevalue::InstalledVersion), "5.1");
    EXPECT_EQ(Stored(storevalue::LastUpdateCheck), "16.12.2026");
    EXPECT_EQ(Stored(storevalue::LastUpdateCheckCount), "1");
    EXPECT_EQ(Stored(storevalue::CurrentVersion), "5.2");
    // The address is stored scrambled with kCheckSeed, while the result below carries it in plain
    // form.
    EXPECT_EQ(Stored(storevalue::CurrentURL), ScrambleText("https://www.example.com/dl/", kCheckSeed));
    EXPECT_EQ(result.latestVersion, "5.2");
    EXPECT_EQ(result.downloadUrl, "https://www.example.com/dl/");
    // Nothing was stored for ShowUpdate, so this is its default, and that default permits the
    // popup.
    EXPECT_EQ(result.showUpdateValue, 1);
    EXPECT_TRUE(result.showPopup);
}

TEST_F(UpdateCheck, NotificationsOffSendNothing) {
    const std::string oldUrl = ScrambleText("https://www.example.com/old/", kCheckSeed);
    store = {{storevalue::ShowUpdate, "0"}, {storevalue::HowMany, "3"}, {storevalue::InstalledVersion, "5.1"},
             {storevalue::CurrentURL, oldUrl}};
    Run();
    EXPECT_TRUE(calls.empty());
    // Only the start count changed.
    EXPECT_EQ(store, (std::map<std::string, std::string>{{storevalue::ShowUpdate, "0"}, {storevalue::HowMany, "4"},
                                                         {storevalue::InstalledVersion, "5.1"},
                                                         {storevalue::CurrentURL, oldUrl}}));
    EXPECT_EQ(result.showUpdateValue, 0);
    EXPECT_FALSE(result.showPopup);
    EXPECT_EQ(result.downloadUrl, "https://www.example.com/old/");  // the stored address, for a popup of this run
}

TEST_F(UpdateCheck, ShowUpdateValuesOtherThanZeroAsk) {
    for (const char* value : {"1", "2", "junk", "-1"}) {
        SCOPED_TRACE(value);
        store = {{storevalue::ShowUpdate, value}};
        calls.clear();
        Run();
        EXPECT_EQ(calls.size(), 1u);
        EXPECT_EQ(Stored(storevalue::CurrentVersion), "5.2");
        // Asking and showing are separate decisions. "2" and "-1" are numbers other than 0, so the
        // service is asked, but only 1 opens the popup. "junk" is no number and reads as the
        // default 1, so it does open it.
        EXPECT_EQ(result.showPopup, std::string(value) == "1" || std::string(value) == "junk");
    }
}

TEST_F(UpdateCheck, FiveAcceptedAnswersADay) {
    struct Case {
        const char* storedDay;
        const char* storedCount;
        bool asks;
        const char* countAfter;
        bool popup;
    };
    // With 4 stored the service is still asked and the count becomes 5, but that fifth answer
    // opens no popup. With 5 or more nothing is sent. A count from another day, or one that cannot
    // be read, starts again at 1.
    const Case cases[] = {
        {"16.12.2026", "0", true, "1", true},  {"16.12.2026", "1", true, "2", true},
        {"16.12.2026", "3", true, "4", true},  {"16.12.2026", "4", true, "5", false},
        {"16.12.2026", "5", false, "5", false}, {"16.12.2026", "12", false, "12", false},
        {"15.12.2026", "5", true, "1", true},  {"16.12.2026", "x", true, "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.storedDay) + " count " + c.storedCount);
        // Replacing the whole store also drops the version and address that the previous case left
        // behind.
        store = {{storevalue::LastUpdateCheck, c.storedDay}, {storevalue::LastUpdateCheckCount, c.storedCount}};
        calls.clear();
        Run();
        EXPECT_EQ(calls.size(), c.asks ? 1u : 0u);
        EXPECT_EQ(Stored(storevalue::LastUpdateCheckCount), c.countAfter);
        EXPECT_EQ(Stored(storevalue::LastUpdateCheck), c.asks ? "16.12.2026" : c.storedDay);
        EXPECT_EQ(result.showPopup, c.popup);
    }
}

// The fall-back's answer counts, but its address is not kept: anyone between the user and the
// service can answer plain HTTP. The popup's link then opens the home page. The next HTTPS answer
// stores its address again.
TEST_F(UpdateCheck, HttpsFailingThenHttpAnsweringIsAGoodAnswerWithoutItsAddress) {
    store = {{storevalue::CurrentURL, ScrambleText("https://www.example.com/old/", kCheckSeed)}};
    httpsAnswer.reset();
    httpAnswer = GoodAnswer("5.2", "https://elsewhere.example/drivewake-setup.exe");
    Run();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].url, "http://svc.example/php/check2.php");
    EXPECT_EQ(calls[1].fields, calls[0].fields);
    EXPECT_EQ(calls[1].timeoutMs, 10000);
    EXPECT_FALSE(result.errors.CheckFailed()) << result.errors.CheckErrors();
    EXPECT_EQ(Stored(storevalue::CurrentVersion), "5.2");
    EXPECT_EQ(Stored(storevalue::LastUpdateCheckCount), "1");
    EXPECT_EQ(Stored(storevalue::CurrentURL), "");
    EXPECT_EQ(result.latestVersion, "5.2");
    EXPECT_EQ(result.downloadUrl, "");
    EXPECT_TRUE(result.overPlainHttp);
    EXPECT_TRUE(result.showPopup);

    httpsAnswer = GoodAnswer("5.2", "https://www.example.com/dl/");
    calls.clear();
    Run();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(result.overPlainHttp);
    EXPECT_EQ(Stored(storevalue::CurrentURL), ScrambleText("https://www.example.com/dl/", kCheckSeed));
    EXPECT_EQ(result.downloadUrl, "https://www.example.com/dl/");
    EXPECT_EQ(Stored(storevalue::LastUpdateCheckCount), "2");
}

// Bounded values: a version that is too long refuses the answer like a malformed one; an address
// that is too long is kept as empty.
TEST_F(UpdateCheck, OversizeValuesAreNotStored) {
    // The plain HTTP answer is still a good one here. That nothing gets stored shows that an HTTPS
    // answer which arrives but is refused does not lead to the fall-back.
    httpsAnswer = GoodAnswer("1" + std::string(100000, '.'));
    Run();
    EXPECT_EQ(result.errors.CheckErrors(), "INVALIDSERVERRESPONSE");
    EXPECT_TRUE(NoAnswerStored());
    EXPECT_EQ(result.latestVersion, "");
    EXPECT_FALSE(result.showPopup);

    store.clear();
    httpsAnswer = GoodAnswer("5.2", "https://www.example.com/" + std::string(1 << 20, 'a'));
    Run();
    EXPECT_FALSE(result.errors.CheckFailed()) << result.errors.CheckErrors();
    EXPECT_EQ(Stored(storevalue::CurrentVersion), "5.2");
    EXPECT_EQ(Stored(storevalue::CurrentURL), "");
    EXPECT_EQ(result.downloadUrl, "");
    EXPECT_TRUE(result.showPopup);
}

TEST_F(UpdateCheck, UnreachableServiceStoresOnlyTheStartCount) {
    httpsAnswer.reset();
    httpAnswer.reset();
    Run();
    EXPECT_EQ(calls.size(), 2u);
    // Two messages, joined by the record's double carriage return. Within each, a single one parts
    // the heading from the error text.
    EXPECT_EQ(result.errors.CheckErrors(), "HTTPS Response:\rTLS failure\r\rHTTP Response:\rrefused");
    EXPECT_TRUE(NoAnswerStored());
    EXPECT_EQ(Stored(storevalue::HowMany), "1");
    EXPECT_EQ(Stored(storevalue::InstalledVersion), "5.1");
    EXPECT_FALSE(result.showPopup);
}

TEST_F(UpdateCheck, RefusedOrMalformedAnswersStoreNothing) {
    const std::string answers[] = {"ERROR" + GoodAnswer("5.2"), "ERROR: bad request",
                                   "<version>5.2</version>\n<url>u</url>\n<result>1</result>",
                                   "<version>5.2</version>\n<url>u</url>\n\n<result>3</result>", ""};
    for (const std::string& answer : answers) {
        SCOPED_TRACE(answer);
        // Needed because NoAnswerStored looks at the store as a whole, and a value from an earlier
        // round would hide which answer wrote it.
        store.clear();
        httpsAnswer = answer;
        Run();
        EXPECT_EQ(result.errors.CheckErrors(), "INVALIDSERVERRESPONSE");
        EXPECT_TRUE(NoAnswerStored());
        EXPECT_EQ(result.latestVersion, "");
        EXPECT_FALSE(result.showPopup);
    }
}

TEST_F(UpdateCheck, AnswerWithoutTagsStoresEmptyValues) {
    // Line four carries a valid result, so the answer is accepted, but lines one and two have no
    // tags and read as empty. An empty version is no number, hence no popup.
    httpsAnswer = "5.2\nhttps://x/\n\n<result>0</result>\n";
    Run();
    EXPECT_FALSE(result.errors.CheckFailed()) << result.errors.CheckErrors();
    EXPECT_EQ(Stored(storevalue::CurrentVersion), "");
    EXPECT_EQ(Stored(storevalue::CurrentURL), "");
    EXPECT_EQ(result.downloadUrl, "");
    EXPECT_FALSE(result.showPopup);
}

// A failure before the request refuses even a good https answer; a plain-http fall-back that
// answers empties the record, so its answer counts.
TEST_F(UpdateCheck, EarlierFailuresRefuseTheHttpsAnswerButNotTheFallBack) {
    struct Case {
        const char* what;
        const char* message;
        // Applied to the fixture after Reset, which would otherwise put the working function back.
        std::function<void(UpdateCheck&)> breakIt;
        const char* missingField;  // a field left out of the request, if any
    };
    const Case cases[] = {
        {"machine GUID", "Error: GUID generate problem!",
         [](UpdateCheck& t) { t.env.machineGuid = []() -> std::string { throw std::runtime_error("bad type"); }; },
         nullptr},
        {"locale", "Error: LocaleName2 problem!",
         [](UpdateCheck& t) { t.env.localeCode = []() -> std::string { throw std::runtime_error("no locale"); }; },
         "local="},
        {"store", "Error: Registry open problem!", [](UpdateCheck& t) { t.storeOpens = false; }, nullptr},
    };
    for (const Case& c : cases) {
        for (bool httpsWorks : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (httpsWorks ? ", https answers" : ", http answers"));
            Reset();
            c.breakIt(*this);
            // Taking away the HTTPS answer leaves the good plain one, so both outcomes are tried
            // with the same earlier failure.
            if (!httpsWorks) httpsAnswer.reset();
            Run();
            ASSERT_FALSE(calls.empty());
            // Without a locale the whole field is left out, whereas an unreadable GUID is still
            // sent with an empty value.
            if (c.missingField) {
                for (const std::string& field : calls[0].fields) EXPECT_FALSE(field.starts_with(c.missingField)) << field;
            }
            if (httpsWorks) {
                // The earlier message stays the only one: the HTTPS answer is passed over without
                // adding an error of its own.
                EXPECT_EQ(result.errors.CheckErrors(), c.message);
                EXPECT_FALSE(result.showPopup);
                EXPECT_EQ(Stored(storevalue::CurrentVersion), "(none)");
            } else {
                EXPECT_FALSE(result.errors.CheckFailed()) << result.errors.CheckErrors();
                EXPECT_TRUE(result.showPopup);
                // An unopened store drops writes; the others keep the answer.
                EXPECT_EQ(Stored(storevalue::CurrentVersion), storeOpens ? "5.2" : "(none)");
            }
        }
    }
}

TEST_F(UpdateCheck, GuidThatCannotBeReadIsSentEmpty) {
    env.machineGuid = []() -> std::string { throw std::runtime_error("bad type"); };
    Run();
    ASSERT_EQ(calls.size(), 1u);
    // Index 5 follows from the field order: cmd, appname, version, os, local, guid, howmany.
    EXPECT_EQ(calls[0].fields[5], "guid=");
}

TEST_F(UpdateCheck, AFailedStoreWriteSkipsOnlyItsOwnStep) {
    // Day and count form one step: when the day cannot be written, the count is not written
    // either. The version and the address are stored regardless, and a failed HowMany does not
    // hold back InstalledVersion.
    failingWrites = {storevalue::LastUpdateCheck, storevalue::HowMany};
    Run();
    EXPECT_EQ(Stored(storevalue::InstalledVersion), "5.1");
    EXPECT_EQ(Stored(storevalue::LastUpdateCheckCount), "(none)");
    EXPECT_EQ(Stored(storevalue::CurrentVersion), "5.2");
    EXPECT_EQ(Stored(storevalue::CurrentURL), ScrambleText("https://www.example.com/dl/", kCheckSeed));
    EXPECT_TRUE(result.showPopup);
}

TEST_F(UpdateCheck, UnexpectedFailureIsRecordedWithItsClassName) {
    // The operating system text is needed for the request, so this failure ends the run before
    // anything is sent. The start count is stored by then, as the last check shows.
    env.osDescription = []() -> std::string { throw std::out_of_range("no version block"); };
    Run();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(result.errors.CheckErrors(), "std::out_of_range Error:\rno version block");
    EXPECT_EQ(Stored(storevalue::HowMany), "1");
}

}  // namespace
}  // namespace dw
