// The 64-bit installer, run silently as a script or an administrator's tool would run it: it
// installs for the current user without elevation, the program starts from the installed folder,
// both the installer and the uninstaller refuse while the program runs, and the uninstaller
// leaves nothing of the program behind (while keeping what is not the program's).
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/mainids.h"
#include "driver.h"
#include "support.h"

#ifndef DW_SETUP_EXE
#error "DW_SETUP_EXE must name the 64-bit installer (made by scripts/release.sh)"
#endif

namespace dw::e2e {
namespace {

constexpr DWORD kInstallerTimeoutMs = 60000;
constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Drivewake";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValueName[] = L"QUARVEL - Drivewake";
constexpr wchar_t kCompanyKey[] = L"Software\\QUARVEL";
constexpr wchar_t kStoreKey[] = L"Software\\QUARVEL\\Drivewake";

std::wstring SetupExe() {
    std::string path = DW_SETUP_EXE;
    return path.starts_with('/') ? winebed::DosPathOf(path) : support::Widen(path);
}

std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        support::Fail("SHGetFolderPath " + std::to_string(csidl));
    return path;
}

// Where a per-user install puts things.
std::wstring InstallDir() { return ShellFolder(CSIDL_LOCAL_APPDATA) + L"\\Programs\\Drivewake\\"; }
std::wstring Shortcut() { return ShellFolder(CSIDL_PROGRAMS) + L"\\Drivewake.lnk"; }
std::wstring CompanySettingsDir() { return ShellFolder(CSIDL_APPDATA) + L"\\QUARVEL\\"; }
std::wstring SettingsDir() { return CompanySettingsDir() + L"Drivewake\\"; }

bool KeyExists(const wchar_t* key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

std::optional<std::wstring> RegString(const wchar_t* key, const wchar_t* name) {
    wchar_t value[1024] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void CreateKeyWithValue(const std::wstring& key, const wchar_t* name, const wchar_t* value) {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS)
        support::Fail("RegCreateKeyEx " + support::Narrow(key));
    RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
}

// Runs the installer or the uninstaller and returns its exit code (nullopt: still running).
std::optional<DWORD> RunToEnd(const std::wstring& exe, const std::wstring& arguments) {
    Process process(exe, arguments, L"");
    return process.ExitCode(kInstallerTimeoutMs);
}

// What an install leaves for this user, as (what, present) for the report.
std::vector<std::pair<std::string, bool>> Traces() {
    return {
        {"install folder", support::FileExists(InstallDir())},
        {"Start-menu shortcut", support::FileExists(Shortcut())},
        {"Run value", RegString(kRunKey, kRunValueName).has_value()},
        {"HKCU\\Software\\QUARVEL\\Drivewake", KeyExists(kStoreKey)},
        {"HKCU\\Software\\QUARVEL", KeyExists(kCompanyKey)},
        {"per-user settings folder", support::FileExists(CompanySettingsDir())},
        {"uninstall entry", KeyExists(kUninstallKey)},
    };
}

// Everything in a folder, at any depth: relative path -> bytes ("<folder>" for a folder).
std::map<std::wstring, std::string> FolderContent(const std::wstring& folder) {
    std::map<std::wstring, std::string> content;
    std::function<void(const std::wstring&)> walk = [&](const std::wstring& relative) {
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((folder + relative + L"*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return;
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                content[relative + name] = "<folder>";
                walk(relative + name + L"\\");
            } else {
                content[relative + name] = ReadFileBytes(folder + relative + name).value_or("<unreadable>");
            }
        } while (FindNextFileW(find, &found));
        FindClose(find);
    };
    walk(L"");
    return content;
}

// A folder of the temporary folder with someone else's files, some with the names the program
// ships or writes; removed at the end.
class ForeignFolder {
public:
    ForeignFolder() {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        folder_ = support::CreateUniqueFolder(temp, L"dw someone else ");
        for (const auto& [name, bytes] : std::vector<std::pair<std::wstring, std::string>>{
                 {L"license.txt", "Someone else's licence\r\n"},
                 {L"settings.ini", "[Their]\r\nSetting=1\r\n"},
                 {L"notes.txt", "mine"}})
            if (!WriteFileBytes(folder_ + name, bytes)) support::Fail("write " + support::Narrow(name));
        before_ = FolderContent(folder_);
    }
    ~ForeignFolder() { support::RemoveTree(folder_); }
    ForeignFolder(const ForeignFolder&) = delete;
    ForeignFolder& operator=(const ForeignFolder&) = delete;

    const std::wstring& Path() const { return folder_; }  // with a trailing backslash
    std::wstring WithoutSeparator() const { return folder_.substr(0, folder_.size() - 1); }
    bool Untouched() const { return FolderContent(folder_) == before_; }

private:
    std::wstring folder_;
    std::map<std::wstring, std::string> before_;
};

std::string Present(const std::vector<std::pair<std::string, bool>>& traces) {
    std::string list;
    for (const auto& [what, present] : traces)
        if (present) list += (list.empty() ? "" : ", ") + what;
    return list;
}

// Every test starts and ends without an installed copy, also after an earlier run that failed
// half-way. (The prefix belongs to the test bed; no user's data is there.)
class InstallerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(support::FileExists(SetupExe()))
            << support::Narrow(SetupExe()) << " is missing: scripts/release.sh makes it";
        RemoveTraces();
    }
    void TearDown() override { RemoveTraces(); }

    static void RemoveTraces() {
        support::RemoveTree(InstallDir());
        support::RemoveTree(CompanySettingsDir());
        DeleteFileW(Shortcut().c_str());
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValueName);
        RegDeleteTreeW(HKEY_CURRENT_USER, kCompanyKey);
        RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
    }

    static void Install() {
        ASSERT_EQ(RunToEnd(SetupExe(), L"/S"), 0u) << "the silent install failed";
        ASSERT_TRUE(support::FileExists(InstallDir() + L"dvwake.exe"));
    }

    // Runs the registered uninstaller silently. It copies itself to the temporary folder, starts
    // the copy and ends; the copy removes the uninstall entry last, so that marks the end.
    static void Uninstall() {
        std::optional<std::wstring> command = RegString(kUninstallKey, L"UninstallString");
        ASSERT_TRUE(command.has_value()) << "no uninstall entry";
        ASSERT_EQ(*command, L"\"" + InstallDir() + L"Uninstall.exe\"");
        Process uninstaller(InstallDir() + L"Uninstall.exe", L"/S", L"");
        ASSERT_TRUE(WaitFor([] { return !KeyExists(kUninstallKey); }, kInstallerTimeoutMs))
            << "the uninstaller did not finish";
    }
};

TEST_F(InstallerTest, InstallsPerUserRunsAndUninstallsWithoutTraces) {
    ASSERT_NO_FATAL_FAILURE(Install());
    for (const wchar_t* file : {L"license.txt", L"Languages\\LanguageCodes.csv", L"Uninstall.exe"})
        EXPECT_TRUE(support::FileExists(InstallDir() + file)) << support::Narrow(file) << " not installed";
    EXPECT_TRUE(support::FileExists(Shortcut())) << "no Start-menu shortcut";
    EXPECT_EQ(RegString(kUninstallKey, L"InstallLocation"), InstallDir().substr(0, InstallDir().size() - 1));
    EXPECT_EQ(RegString(kUninstallKey, L"DisplayName"), std::wstring(L"Drivewake"));

    {
        Process app(InstallDir() + L"dvwake.exe", L"", InstallDir());
        HWND main = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (main = FindMainWindow(app.Pid())) && IsWindowVisible(main); },
                            kWindowTimeoutMs))
            << "the installed program showed no window";

        // Autostart on, and one option stored: the installed folder is writable, so the program
        // keeps its settings.ini beside itself.
        DWORD_PTR result = 0;
        for (int command : {mainids::Autostartatstartup1, mainids::ShowErrors1})
            ASSERT_TRUE(SendMessageTimeoutW(main, WM_COMMAND, command, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result));
        EXPECT_EQ(RegString(kRunKey, kRunValueName), L"\"" + InstallDir() + L"dvwake.exe\" /auto");
        EXPECT_TRUE(support::FileExists(InstallDir() + L"settings.ini"));

        // While it runs, neither direction touches it.
        EXPECT_EQ(RunToEnd(SetupExe(), L"/S"), 2u) << "the installer did not refuse";
        std::wstring inPlace = L"/S _?=" + InstallDir().substr(0, InstallDir().size() - 1);
        EXPECT_EQ(RunToEnd(InstallDir() + L"Uninstall.exe", inPlace), 2u) << "the uninstaller did not refuse";
        EXPECT_TRUE(support::FileExists(InstallDir() + L"dvwake.exe"));
        EXPECT_TRUE(KeyExists(kUninstallKey));

        ASSERT_TRUE(PostMessageW(main, WM_CLOSE, 0, 0));
        ASSERT_TRUE(app.ExitCode(kCloseTimeoutMs).has_value()) << "the program did not end";
    }

    // What the rest of the program writes in other runs: the restart batch file beside the
    // executable, a settings file it could not read kept as settings.ini.bad, the temporary file
    // of a flush cut short, the update check's key, and the same settings files in the per-user
    // folder of a copy whose folder was not writable.
    ASSERT_TRUE(WriteFileBytes(InstallDir() + L"start.bat", "@ECHO OFF\r\n"));
    CreateKeyWithValue(std::wstring(kStoreKey) + L"\\Settings", L"HowMany", L"3");
    ASSERT_TRUE(CreateDirectoryW(CompanySettingsDir().c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(SettingsDir().c_str(), nullptr));
    for (const std::wstring& folder : {InstallDir(), SettingsDir()}) {
        ASSERT_TRUE(WriteFileBytes(folder + L"settings.ini", "[Settings]\r\n"));
        ASSERT_TRUE(WriteFileBytes(folder + L"settings.ini.bad", std::string(64, '\0')));
        ASSERT_TRUE(WriteFileBytes(folder + L"settings.ini.new", "[Settings]\r\nInter"));
    }

    ASSERT_NO_FATAL_FAILURE(Uninstall());
    EXPECT_EQ(Present(Traces()), "") << "left behind";
    EXPECT_TRUE(KeyExists(kRunKey)) << "the Run key itself must stay";
}

TEST_F(InstallerTest, UninstallKeepsWhatIsNotTheProgramsOwn) {
    ASSERT_NO_FATAL_FAILURE(Install());
    // A language file the user added, the key of another program of the same maker, and the
    // autostart value of a portable copy (the same name as the installed copy's).
    ASSERT_TRUE(WriteFileBytes(InstallDir() + L"Languages\\Klingon.lang.txt", "x"));
    CreateKeyWithValue(std::wstring(kCompanyKey) + L"\\OtherProgram", L"Kept", L"1");
    const std::wstring portable = L"\"D:\\Tools\\Drivewake\\dvwake.exe\" /auto";
    CreateKeyWithValue(kRunKey, kRunValueName, portable.c_str());

    ASSERT_NO_FATAL_FAILURE(Uninstall());
    EXPECT_TRUE(support::FileExists(InstallDir() + L"Languages\\Klingon.lang.txt"));
    EXPECT_FALSE(support::FileExists(InstallDir() + L"dvwake.exe"));
    EXPECT_FALSE(support::FileExists(InstallDir() + L"Languages\\LanguageCodes.csv"));
    EXPECT_EQ(RegString((std::wstring(kCompanyKey) + L"\\OtherProgram").c_str(), L"Kept"), std::wstring(L"1"));
    EXPECT_EQ(RegString(kRunKey, kRunValueName), portable) << "the portable copy's autostart was removed";
}

// ---- folders that are not the program's ----

TEST_F(InstallerTest, SilentInstallIntoAFolderOfSomeoneElsesFilesRefusesAndWritesNothing) {
    ForeignFolder theirs;
    // /D= is the last argument, unquoted even with blanks.
    EXPECT_EQ(RunToEnd(SetupExe(), L"/S /D=" + theirs.WithoutSeparator()), 2u) << "the installer did not refuse";
    EXPECT_TRUE(theirs.Untouched()) << "files of the folder changed";
    EXPECT_EQ(Present(Traces()), "") << "written although refused";
}

TEST_F(InstallerTest, SilentInstallIntoAnEmptyFolderInstalls) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring empty = support::CreateUniqueFolder(temp, L"dw empty ");
    EXPECT_EQ(RunToEnd(SetupExe(), L"/S /D=" + empty.substr(0, empty.size() - 1)), 0u);
    EXPECT_TRUE(support::FileExists(empty + L"dvwake.exe"));
    EXPECT_EQ(RegString(kUninstallKey, L"InstallLocation"), empty.substr(0, empty.size() - 1));
    support::RemoveTree(empty);
}

// Installing again over an earlier install updates it in place: found by the uninstall entry
// (no /D), or named with /D; its settings.ini and start.bat stay as they are.
TEST_F(InstallerTest, InstallingAgainOverAnEarlierInstallKeepsItsSettings) {
    ASSERT_NO_FATAL_FAILURE(Install());
    const std::string settings = "\xEF\xBB\xBF[Settings]\r\nInterval=45\r\nDrive=D\r\n\r\n";
    ASSERT_TRUE(WriteFileBytes(InstallDir() + L"settings.ini", settings));
    ASSERT_TRUE(WriteFileBytes(InstallDir() + L"start.bat", "@ECHO OFF\r\n"));
    ASSERT_TRUE(DeleteFileW((InstallDir() + L"license.txt").c_str()));

    for (const std::wstring& arguments : {std::wstring(L"/S"), L"/S /D=" + InstallDir().substr(0, InstallDir().size() - 1)}) {
        SCOPED_TRACE(support::Narrow(arguments));
        EXPECT_EQ(RunToEnd(SetupExe(), arguments), 0u);
        EXPECT_EQ(ReadFileBytes(InstallDir() + L"settings.ini"), settings);
        EXPECT_EQ(ReadFileBytes(InstallDir() + L"start.bat"), "@ECHO OFF\r\n");
        EXPECT_TRUE(support::FileExists(InstallDir() + L"license.txt")) << "the shipped files were not put back";
    }
}

// The folder page refuses such a folder with a message and stays, so that another one can be
// chosen there.
TEST_F(InstallerTest, FolderPageRefusesAFolderOfSomeoneElsesFilesAndTakesAnotherOne) {
    ForeignFolder theirs;
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring other = std::wstring(temp) + support::UniqueName(L"dw new ");

    Process setup(SetupExe(), L"/D=" + theirs.WithoutSeparator(), L"");
    HWND window = FindTopWindow(setup.Pid(), L"#32770", L"", kWindowTimeoutMs);
    ASSERT_NE(window, nullptr) << "the installer showed no window";
    auto next = [&] { return GetDlgItem(window, IDOK); };  // I Agree, Install, Finish
    constexpr int kFolderEdit = 1019;                       // the folder page's text box
    ASSERT_TRUE(next());
    PostClick(next());  // the licence
    HWND edit = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (edit = FindControl(window, kFolderEdit)) && IsWindowVisible(edit); }, kWindowTimeoutMs))
        << "no folder page";
    EXPECT_EQ(WindowText(edit), theirs.WithoutSeparator());

    PostClick(next());
    HWND box = FindOwnedDialog(window, kWindowTimeoutMs);
    ASSERT_NE(box, nullptr) << "no message";
    const std::wstring text = MessageBoxText(box);
    EXPECT_NE(text.find(theirs.WithoutSeparator()), std::wstring::npos) << support::Narrow(text);
    EXPECT_NE(text.find(L"Please choose another folder."), std::wstring::npos) << support::Narrow(text);
    ASSERT_TRUE(PressButton(box, IDOK));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }, kSendTimeoutMs));
    EXPECT_TRUE(IsWindowVisible(edit)) << "the folder page was left";
    EXPECT_TRUE(theirs.Untouched()) << "files of the folder changed";
    EXPECT_FALSE(KeyExists(kUninstallKey));

    ASSERT_TRUE(SetText(edit, other));
    PostClick(next());
    EXPECT_TRUE(WaitFor([&] { return RegString(kUninstallKey, L"InstallLocation") == other; }, kInstallerTimeoutMs))
        << "nothing was installed into the other folder";
    EXPECT_TRUE(support::FileExists(other + L"\\dvwake.exe"));
    EXPECT_TRUE(theirs.Untouched()) << "files of the folder changed";
    setup.Terminate();
    support::RemoveTree(other);
}

}  // namespace
}  // namespace dw::e2e
