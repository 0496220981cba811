// The whole update check against the test web service, with a scratch UpdateStore key.
#include "online/checkthread.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "base/registry.h"
#include "base/winstr.h"
#include "online/clientinfo.h"
#include "online/scramble.h"
#include "online/updatestore.h"
#include "../common/wait.h"
#include "testservice.h"

namespace dw {
namespace {

using test::Port;

// Runs the update check from its thread start to its hand-off and compares what it leaves behind:
// the request the service received, the values in a scratch registry key and the result. A test
// seeds the key with Store, calls Run and then reads Stored and result_; further Runs in one test
// build on the same key. The last test uses none of this and instead times how a separate program
// exits while its check is waiting.
const wchar_t kScratchRoot[] = L"Software\\DrivewakeTests-check";

class ServiceCheck : public ::testing::Test {
protected:
    void SetUp() override {
        // A run that was killed before TearDown leaves its key behind, and an old HowMany or
        // CurrentVersion would change what the tests find.
        RegDeleteTreeW(HKEY_CURRENT_USER, kScratchRoot);
        keyPath_ = std::wstring(kScratchRoot) + L"\\Settings";
        env_ = RealCheckEnvironment();
        env_.appFullName = "QUARVEL - Drivewake";
        env_.appVersion = "5.1";  // the test service names 5.2
        // The lambda holds its own copy of the path, so it does not reach into the fixture when
        // the check calls it.
        env_.openStore = [keyPath = keyPath_] { return OpenUpdateStore(keyPath); };
        // Without this, a test expecting no request could find the one an earlier test caused.
        test::ForgetServiceRequests();
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kScratchRoot); }

    // One check on its own thread, as the main window starts it; its result once it hands over.
    void Run(Port port = Port::Both) {
        // Set anew for each Run, so one test can change ports between checks while the stored
        // values stay.
        env_.host = test::ServiceHostOf(port);
        const std::shared_ptr<CheckHandOff> handOff = StartUpdateCheck(env_);
        // Two attempts of at most 10 s each, and the time the test bed takes to start a thread.
        ASSERT_TRUE(winebed::WaitFor([&] { return handOff->Ready(); }, 30000)) << "the check never finished";
        // Taken only after Ready has answered true; result_ then replaces that of the Run before.
        result_ = handOff->Take();
    }

    void Store(const std::string& name, const std::string& value) { OpenUpdateStore(keyPath_).write(name, value); }

    // The values of the key as REG_SZ text; other types are shown as such.
    std::map<std::string, std::string> Stored() const {
        std::map<std::string, std::string> values;
        HKEY key = nullptr;
        // A key that cannot be opened gives an empty map, the same as a key without values.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath_.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            // Reset in each round: RegEnumValueW takes the buffer size in nameLength and
            // overwrites it with the length of the name found.
            DWORD nameLength = 256, type = 0;
            if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) break;
            RegistryString value = ReadRegistryString(key, name);
            // The marker makes a comparison fail when a value has the right text but the wrong
            // registry type.
            values[Narrow(name)] = type == REG_SZ ? value.text : "(not REG_SZ)";
        }
        RegCloseKey(key);
        return values;
    }

    std::wstring keyPath_;
    CheckEnvironment env_;
    CheckResult result_;  // of the last Run
};

TEST_F(ServiceCheck, HttpsAnswerIsStoredAndAnnounced) {
    Run();
    EXPECT_FALSE(result_.errors.CheckFailed()) << result_.errors.CheckErrors();
    const test::Received r = test::LastServiceRequest();
    EXPECT_EQ(r.path, "/php/check2.php");
    ASSERT_TRUE(r.Header("connection"));
    EXPECT_EQ(*r.Header("connection"), "close");  // it came over HTTPS
    // The whole list is compared, so an added, missing or reordered field fails the test.
    EXPECT_EQ(r.fields, (FormFields{"cmd=check", "appname=QUARVEL - Drivewake", "version=5.1", "os=" + OSDescription(),
                                    "local=" + GetLocaleCode(), "guid=" + GetMachineGuid(), "howmany=1"}));
    const std::string url = "https://www.example.com/download/drivewake/";
    // Comparing the whole map also catches a value that should not have been written.
    EXPECT_EQ(Stored(), (std::map<std::string, std::string>{{"HowMany", "1"},
                                                            {"InstalledVersion", "5.1"},
                                                            {"LastUpdateCheck", TodayText()},
                                                            {"LastUpdateCheckCount", "1"},
                                                            {"CurrentVersion", "5.2"},
                                                            {"CurrentURL", ScrambleText(url, kCheckSeed)}}));
    EXPECT_EQ(result_.latestVersion, "5.2");
    EXPECT_EQ(result_.downloadUrl, url);
    EXPECT_TRUE(result_.showPopup);
}

TEST_F(ServiceCheck, NotificationsOffSendNothing) {
    Store("ShowUpdate", "0");
    Run();
    // An empty method means that no request has arrived since SetUp cleared the record.
    EXPECT_EQ(test::LastServiceRequest().method, "");
    // The start is counted and the version noted even though nothing is sent.
    EXPECT_EQ(Stored(), (std::map<std::string, std::string>{{"ShowUpdate", "0"}, {"HowMany", "1"}, {"InstalledVersion", "5.1"}}));
    EXPECT_EQ(result_.showUpdateValue, 0);
    EXPECT_FALSE(result_.showPopup);
}

// The key is kept between the rounds, so the counts run on. Start 4 is the last with a popup;
// start 5 still sends howmany=5 and brings the check count to 5, but opens none; start 6 raises
// HowMany to 6, leaves the check count at 5 and sends nothing.
TEST_F(ServiceCheck, FifthAnswerOfADayOpensNoPopupAndTheSixthStartSendsNothing) {
    for (int start = 1; start <= 6; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        // Cleared in each round, or the sixth would still see the request of the fifth.
        test::ForgetServiceRequests();
        Run();
        const std::map<std::string, std::string> stored = Stored();
        EXPECT_EQ(stored.at("HowMany"), std::to_string(start));
        EXPECT_EQ(stored.at("LastUpdateCheckCount"), std::to_string(start <= 5 ? start : 5));
        EXPECT_EQ(result_.showPopup, start <= 4);
        const test::Received r = test::LastServiceRequest();
        if (start <= 5) {
            EXPECT_EQ(r.fields.back(), "howmany=" + std::to_string(start));
        } else {
            EXPECT_EQ(r.method, "") << "the sixth start sent a request";
        }
    }
}

TEST_F(ServiceCheck, ErrorAnswerStoresNothing) {
    // Seeded so that an error answer which overwrote or removed the known version would show.
    Store("CurrentVersion", "4.9");
    Run(Port::Refusing);
    EXPECT_EQ(result_.errors.CheckErrors(), "INVALIDSERVERRESPONSE");
    EXPECT_EQ(test::LastServiceRequest().path, "/php/check2.php");
    EXPECT_EQ(Stored(), (std::map<std::string, std::string>{{"CurrentVersion", "4.9"}, {"HowMany", "1"}, {"InstalledVersion", "5.1"}}));
    EXPECT_EQ(result_.latestVersion, "");
    EXPECT_FALSE(result_.showPopup);
}

// The plain-HTTP answer is announced, but its address is not kept: whoever answers plain HTTP on
// the user's network could name any download. A later HTTPS answer stores its address again.
TEST_F(ServiceCheck, HttpsRefusedThenHttpAnswerIsAnnouncedWithoutItsAddress) {
    const std::string url = "https://www.example.com/download/drivewake/";
    // An older address is there beforehand, so the test can tell clearing it from merely not
    // storing the new one.
    Store("CurrentURL", ScrambleText("https://www.example.com/download/older/", kCheckSeed));
    Run(Port::PlainOnly);
    EXPECT_FALSE(result_.errors.CheckFailed()) << result_.errors.CheckErrors();
    const test::Received r = test::LastServiceRequest();
    EXPECT_EQ(r.path, "/php/check2.php");
    EXPECT_TRUE(!r.Header("connection") || *r.Header("connection") != "close");  // plain HTTP
    EXPECT_EQ(Stored().at("CurrentVersion"), "5.2");
    EXPECT_EQ(Stored().at("LastUpdateCheckCount"), "1");
    // The value must still exist with empty text: at() throws when the name is missing.
    EXPECT_EQ(Stored().at("CurrentURL"), "");
    EXPECT_EQ(result_.latestVersion, "5.2");
    EXPECT_EQ(result_.downloadUrl, "");
    EXPECT_TRUE(result_.showPopup);

    // Same key, other port: the check count goes on from 1 to 2 and the address is stored again.
    Run(Port::Both);
    EXPECT_FALSE(result_.errors.CheckFailed()) << result_.errors.CheckErrors();
    EXPECT_EQ(Stored().at("CurrentURL"), ScrambleText(url, kCheckSeed));
    EXPECT_EQ(Stored().at("LastUpdateCheckCount"), "2");
    EXPECT_EQ(result_.downloadUrl, url);
}

TEST_F(ServiceCheck, UnreachableServiceIsRecordedAndStoresOnlyTheStartCount) {
    Run(Port::Refused);
    // The text must carry both attempts, HTTPS first and then HTTP. Only the headings and the word
    // "refused" are checked, which leaves the rest of the wording open.
    EXPECT_TRUE(result_.errors.CheckErrors().starts_with("HTTPS Response:\r")) << result_.errors.CheckErrors();
    EXPECT_NE(result_.errors.CheckErrors().find("\r\rHTTP Response:\r"), std::string::npos) << result_.errors.CheckErrors();
    EXPECT_NE(result_.errors.CheckErrors().find("refused"), std::string::npos) << result_.errors.CheckErrors();
    EXPECT_EQ(Stored(), (std::map<std::string, std::string>{{"HowMany", "1"}, {"InstalledVersion", "5.1"}}));
    EXPECT_FALSE(result_.showPopup);
}

// The real worker: started running, ends with its hand-off, and the process can end while it waits.
TEST(CheckWorker, ProcessEndsCleanlyWhileTheCheckWaits) {
    // The word is passed to the program as its argument, and each way of ending gets a process of
    // its own.
    for (const wchar_t* how : {L"exit", L"return"}) {
        SCOPED_TRACE(Narrow(how));
        // The fixture is built next to this test program.
        wchar_t self[MAX_PATH];
        // GetModuleFileNameW fills the buffer and returns the length the constructor needs. The
        // order of the two arguments does not matter, since the characters are copied only after
        // both are evaluated.
        const std::wstring selfPath(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
        // The quotes keep a path with spaces in one piece, because CreateProcessW gets no separate
        // program name and takes it from this line.
        std::wstring command = L"\"" + selfPath.substr(0, selfPath.find_last_of(L'\\')) + L"\\checkexit.exe\" " + how;
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        // CreateProcessW may write into the command line, so it needs the string's own mutable
        // buffer.
        ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            << GetLastError();
        const ULONGLONG began = GetTickCount64();
        const DWORD waited = WaitForSingleObject(pi.hProcess, 20000);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        // A hanging child is ended and both handles are closed before the assertions, since a
        // failing ASSERT leaves the test at once.
        if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        ASSERT_EQ(waited, WAIT_OBJECT_0) << "the process hangs on exit";
        EXPECT_EQ(code, 0u) << "0: ended cleanly while the check waited; 3: the check was over; 4: no request";
        // The limit lies below the 10 s that a single attempt may take, so an exit that sat out a
        // full attempt fails here.
        EXPECT_LT(GetTickCount64() - began, 9000u) << "the exit waited for the check";
    }
}

}  // namespace
}  // namespace dw
