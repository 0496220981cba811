#include "online/updatecheck.h"

#include <climits>
#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>
#include <vector>

#include "base/text.h"
#include "online/scramble.h"

namespace dw {

// ---- rules ----

int StoredNumber(const std::optional<std::string>& text, int defaultValue) {
    if (!text) return defaultValue;
    const std::optional<long long> value = ParseDecimal(*text);
    if (!value || *value < INT_MIN || *value > INT_MAX) return defaultValue;
    return static_cast<int>(*value);
}

int NextHowMany(int storedHowMany, const std::string& previousVersion, const std::string& appVersion) {
    int count = storedHowMany < 0 ? 0 : storedHowMany;
    if (previousVersion != appVersion) count = 0;
    return count == INT_MAX ? count : count + 1;
}

bool DayLimitReached(const std::string& storedDay, int dayCount, const std::string& today) {
    return storedDay == today && dayCount >= kAnswersPerDay;
}

int NextDayCount(const std::string& storedDay, int dayCount, const std::string& today) {
    if (storedDay != today) return 1;
    return dayCount == INT_MAX ? dayCount : dayCount + 1;
}

namespace {

bool IsRefusal(std::string_view answer) { return answer.starts_with("ERROR"); }

// The result of line 4; empty when the answer has fewer lines or the line has no result tags.
std::string AnswerResult(const std::vector<std::string>& lines) {
    return lines.size() >= 4 ? GetTagValue(lines[3], "result") : std::string();
}

bool IsValidResult(const std::string& result) { return result == "0" || result == "1"; }

// Characters of UTF-8 text: every byte but the continuation bytes starts one.
std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace

std::optional<AnswerValues> ReadAnswer(std::string_view answer, AnswerTransport via) {
    if (IsRefusal(answer)) return std::nullopt;
    const std::vector<std::string> lines = TextLines(answer, FinalBreak::EndsLastLine);
    if (!IsValidResult(AnswerResult(lines))) return std::nullopt;
    AnswerValues values;
    values.version = GetTagValue(lines[0], "version");
    if (CharacterCount(values.version) > kMaxVersionLength) return std::nullopt;
    if (via == AnswerTransport::Https) {
        values.downloadUrl = GetTagValue(lines[1], "url");
        if (CharacterCount(values.downloadUrl) > kMaxDownloadUrlLength) values.downloadUrl.clear();
    }
    return values;
}

bool IsNumericVersion(std::string_view version) {
    std::string digits;
    for (char c : version)
        if (c != '.') digits += c;
    std::string_view text = digits;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const std::optional<long long> value = ParseDecimal(digits);
    return value && *value >= INT_MIN && *value <= INT_MAX;
}

bool WantsPopup(const std::string& latestVersion, const std::string& appVersion, int showUpdateValue, int dayCount) {
    return latestVersion != appVersion && IsNumericVersion(latestVersion) && showUpdateValue == 1 &&
           dayCount < kAnswersPerDay;
}

// ---- the check ----

void CheckErrorRecord::AddCheckError(std::string_view message) {
    if (TrimSpacesAndControls(message).empty()) return;
    failed_ = true;
    if (!errors_.empty()) errors_ += "\r\r";
    errors_ += message;
}

void CheckErrorRecord::ClearCheckErrors() {
    failed_ = false;
    errors_.clear();
}

namespace {

// The class name of a failure, readable ("dw::WebRequestError").
std::string ClassNameOf(const std::exception& e) { return ReadableTypeName(typeid(e).name()); }

// A store that could not be opened: every value reads as its default, writes are dropped.
StoreAccess UnopenedStore() {
    return {[](const std::string&) { return std::optional<std::string>(); }, [](const std::string&, const std::string&) {}};
}

// From the notification choice to the popup decision: asks the service unless notifications are
// off or today's answers are used up, judges the answer and, when it is accepted, stores and
// announces it. Returns early where the check stops without a request.
void AskService(const CheckEnvironment& env, const StoreAccess& store, const std::string& storedDay, int dayCount,
                int howMany, const std::string& machineGuid, CheckResult& result) {
    CheckErrorRecord& errors = result.errors;
    if (result.showUpdateValue == 0) return;
    const std::string today = env.today();
    if (DayLimitReached(storedDay, dayCount, today)) return;

    FormFields fields = {"cmd=check", "appname=" + env.appFullName, "version=" + env.appVersion,
                         "os=" + env.osDescription()};
    try {
        fields.push_back("local=" + env.localeCode());
    } catch (const std::exception&) {
        errors.AddCheckError("Error: LocaleName2 problem!");
    }
    fields.push_back("guid=" + machineGuid);
    fields.push_back("howmany=" + std::to_string(howMany));

    const ServiceReply reply = PostToService(env.post, env.host, kCheckPath, fields, kCheckTimeoutMs);
    if (reply.httpsFailure) errors.AddCheckError("HTTPS Response:\r" + *reply.httpsFailure);
    if (reply.httpsFailure && reply.body) errors.ClearCheckErrors();  // the fall-back answered
    if (reply.httpFailure) errors.AddCheckError("HTTP Response:\r" + *reply.httpFailure);
    const std::string answer = reply.body.value_or(std::string());
    const std::optional<AnswerValues> values =
        ReadAnswer(answer, reply.CameOverPlainHttp() ? AnswerTransport::PlainHttp : AnswerTransport::Https);

    if (IsRefusal(answer)) errors.AddCheckError("INVALIDSERVERRESPONSE");
    if (!errors.CheckFailed() && !values) errors.AddCheckError("INVALIDSERVERRESPONSE");
    if (errors.CheckFailed() || !values) return;

    // Accepted. Each step below guards its own failures, which skip only that step.
    result.overPlainHttp = reply.CameOverPlainHttp();
    const int newDayCount = NextDayCount(storedDay, dayCount, today);
    try {
        store.write(storevalue::LastUpdateCheck, today);
        store.write(storevalue::LastUpdateCheckCount, std::to_string(newDayCount));
    } catch (const std::exception&) {
    }
    try {
        result.latestVersion = values->version;
        store.write(storevalue::CurrentVersion, result.latestVersion);
    } catch (const std::exception&) {
    }
    try {
        // Empty for an answer over plain HTTP: its link opens the home page, now and in later runs.
        result.downloadUrl = values->downloadUrl;
        store.write(storevalue::CurrentURL, ScrambleText(result.downloadUrl, kCheckSeed));
    } catch (const std::exception&) {
    }
    if (WantsPopup(result.latestVersion, env.appVersion, result.showUpdateValue, newDayCount)) result.showPopup = true;
}

void RunCheck(const CheckEnvironment& env, CheckResult& result) {
    CheckErrorRecord& errors = result.errors;
    std::string machineGuid;
    try {
        machineGuid = env.machineGuid();
    } catch (const std::exception&) {
        errors.AddCheckError("Error: GUID generate problem!");
    }

    StoreAccess store;
    try {
        store = env.openStore();
    } catch (const std::exception&) {
        errors.AddCheckError("Error: Registry open problem!");
        store = UnopenedStore();
    }
    // Writes before the request: a failure is ignored.
    auto put = [&store](const char* name, const std::string& value) {
        try {
            store.write(name, value);
        } catch (const std::exception&) {
        }
    };

    const std::string storedDay = store.read(storevalue::LastUpdateCheck).value_or(std::string());
    const int dayCount = StoredNumber(store.read(storevalue::LastUpdateCheckCount), 0);
    const std::string previousVersion = store.read(storevalue::InstalledVersion).value_or(std::string());

    const int howMany = NextHowMany(StoredNumber(store.read(storevalue::HowMany), 0), previousVersion, env.appVersion);
    put(storevalue::HowMany, std::to_string(howMany));
    put(storevalue::InstalledVersion, env.appVersion);

    const std::string storedUrl = store.read(storevalue::CurrentURL).value_or(std::string());
    if (!storedUrl.empty()) result.downloadUrl = UnscrambleText(storedUrl, kCheckSeed);
    result.showUpdateValue = StoredNumber(store.read(storevalue::ShowUpdate), 1);

    try {
        AskService(env, store, storedDay, dayCount, howMany, machineGuid, result);
    } catch (const std::exception& e) {
        errors.AddCheckError(ClassNameOf(e) + " Error:\r" + e.what());
    }
}

}  // namespace

CheckResult CheckForUpdate(const CheckEnvironment& env) {
    CheckResult result;
    try {
        RunCheck(env, result);
    } catch (...) {
        // Whatever happened, the main window gets what the check has come to.
    }
    return result;
}

}  // namespace dw
