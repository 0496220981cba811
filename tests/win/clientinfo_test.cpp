// What the update check tells the service about this copy: Windows, locale, machine GUID; and
// UpdateStore in the registry.
#include "online/clientinfo.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "base/registry.h"
#include "base/winstr.h"
#include "online/updatestore.h"
#include "settings/identity.h"

namespace dw {
namespace {

// Runs a fixture built next to this test program and returns what it printed.
std::string RunFixture(const std::wstring& exeName) {
    wchar_t self[MAX_PATH];
    const std::wstring selfPath(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
    std::wstring command = L"\"" + selfPath.substr(0, selfPath.find_last_of(L'\\')) + L"\\" + exeName + L"\"";
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return "(no pipe)";
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(writeEnd);
    std::string out;
    if (started) {
        char chunk[512];
        DWORD got = 0;
        while (ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0) out.append(chunk, got);
        WaitForSingleObject(pi.hProcess, 10000);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(readEnd);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return started ? out : "(not started)";
}

TEST(OSDescription, NamesTheTrueVersionAndTheSystemsBitness) {
    // This prefix's default: the same numbers from both APIs.
    const std::string here = OSDescription();
    EXPECT_TRUE(std::regex_match(here, std::regex(R"(Windows[ 0-9A-Za-z.]* \(Version \d+\.\d+, Build \d+, 64-bit Edition\))")))
        << here;

    // Wine told to be Windows 10 for one program: GetVersionEx then says 6.2 (no manifest), while
    // the true version is 10.0.
    const wchar_t key[] = L"Software\\Wine\\AppDefaults\\osdescribe.exe";
    HKEY appKey = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &appKey, nullptr), ERROR_SUCCESS);
    WriteRegistryString(appKey, L"Version", "win10");
    RegCloseKey(appKey);
    const std::string win10 = RunFixture(L"osdescribe.exe");
    RegDeleteTreeW(HKEY_CURRENT_USER, key);
    EXPECT_TRUE(std::regex_match(win10, std::regex(R"(Windows 10 \(Version 10\.0, Build \d+, 64-bit Edition\))"))) << win10;
}

TEST(LocaleCode, LanguageAndCountryOfASupportedLocale) {
    struct Case {
        unsigned long lcid;
        const char* code;
    };
    const Case cases[] = {
        {0x0409, "en-US"}, {0x041F, "tr-TR"}, {0x0407, "de-DE"}, {0x0C0A, "es-ES"}, {0x0416, "pt-BR"},
        {0, "en-US"},      // none reported counts as U.S. English
        {0x7F7F, "xx"},    // not a locale
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lcid);
        EXPECT_EQ(LocaleCodeOf(c.lcid), c.code);
    }
}

TEST(LocaleCode, StaysWithTheLocaleOfTheStart) {
    const LCID original = GetThreadLocale();
    SetThreadLocale(0x041F);
    CaptureStartupLocale();
    SetThreadLocale(0x0407);
    EXPECT_EQ(GetLocaleCode(), "tr-TR");
    SetThreadLocale(original);
    CaptureStartupLocale();
}

TEST(MachineGuid, IsTheSystemsGuidText) {
    const std::string guid = GetMachineGuid();
    EXPECT_TRUE(std::regex_match(guid, std::regex("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}")))
        << guid;
}

class UpdateStoreTest : public ::testing::Test {
protected:
    // A key of each test's own: ctest runs the tests side by side, and two tests sharing one key
    // would delete it under each other.
    const std::string company_ =
        std::string("DrivewakeTests-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::wstring root_ = L"Software\\" + Widen(company_);
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, root_.c_str()); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, root_.c_str()); }

    static DWORD TypeOf(const std::wstring& keyPath, const wchar_t* name) {
        DWORD type = REG_NONE;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return REG_NONE;
        RegQueryValueExW(key, name, nullptr, &type, nullptr, nullptr);
        RegCloseKey(key);
        return type;
    }
};

TEST_F(UpdateStoreTest, KeepsStringValuesAndReadsOthersAsMissing) {
    EXPECT_EQ(UpdateStoreKeyPath("QUARVEL", "Drivewake"), L"Software\\QUARVEL\\Drivewake\\Settings");
    const std::wstring path = root_ + L"\\Drivewake\\Settings";
    StoreAccess store = OpenUpdateStore(path);  // created with its parents
    store.write("CurrentVersion", "5.2");
    store.write("CurrentURL", "Größe ✓");
    store.write("HowMany", "");
    EXPECT_EQ(store.read("CurrentVersion"), "5.2");
    EXPECT_EQ(store.read("CurrentURL"), "Größe ✓");
    EXPECT_EQ(store.read("HowMany"), "");
    EXPECT_EQ(store.read("LastUpdateCheck"), std::nullopt);
    EXPECT_EQ(TypeOf(path, L"CurrentVersion"), static_cast<DWORD>(REG_SZ));

    // A number written by hand as a DWORD is not a string: it reads as missing.
    const DWORD number = 0;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    RegSetValueExW(key, L"ShowUpdate", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    RegCloseKey(key);
    EXPECT_EQ(OpenUpdateStore(path).read("ShowUpdate"), std::nullopt);
}

TEST_F(UpdateStoreTest, MenuChoiceGoesToTheProgramsOwnKey) {
    const Identity saved = AppIdentity;
    AppIdentity.company = company_;
    AppIdentity.product = "Drivewake";
    StoreShowUpdate(0);
    AppIdentity = saved;
    const std::wstring path = root_ + L"\\Drivewake\\Settings";
    EXPECT_EQ(OpenUpdateStore(path).read("ShowUpdate"), "0");
    EXPECT_EQ(TypeOf(path, L"ShowUpdate"), static_cast<DWORD>(REG_SZ));
}

}  // namespace
}  // namespace dw
