// The keep-awake write cycle of the running program: Start and Stop, the interval, what the
// options do to the written file, and how failures are reported.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/mainids.h"
#include "driver.h"
#include "mainwindow.h"
#include "support.h"

namespace dw::e2e {
namespace {

using support::Narrow;

constexpr wchar_t kDefaultFile[] = L"QUARVEL\\Drivewake.txt";
constexpr DWORD kIntervalDeadlineMs = 15000;  // one 10-second interval and some slack
constexpr DWORD kAttributeMask = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY;

ULONGLONG Ticks(const SYSTEMTIME& time) {
    FILETIME file{};
    SystemTimeToFileTime(&time, &file);
    return (ULONGLONG{file.dwHighDateTime} << 32) | file.dwLowDateTime;
}

SYSTEMTIME LocalNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now;
}

// Every stamp the program may write between two moments, one per second, formatted here with the
// user's short date and long time formats.
std::set<std::wstring> StampsBetween(const SYSTEMTIME& from, const SYSTEMTIME& to) {
    constexpr ULONGLONG kSecond = 10'000'000;  // FILETIME ticks
    std::set<std::wstring> stamps;
    for (ULONGLONG t = Ticks(from) / kSecond * kSecond; t <= Ticks(to); t += kSecond) {
        FILETIME file{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
        SYSTEMTIME time{};
        FileTimeToSystemTime(&file, &time);
        wchar_t date[128] = L"", clock[128] = L"";
        GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, date, 128, nullptr);
        GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, nullptr, clock, 128);
        stamps.insert(std::wstring(date) + L" " + clock);
    }
    return stamps;
}

// The program asks for full access to the service control manager to decide whether the user is
// an administrator; the test process runs as the same user and gets the same answer.
bool HasFullServiceManagerAccess() {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager) return false;
    CloseServiceHandle(manager);
    return true;
}

TEST(WriteCycle, StartWritesAtOnceAndEveryIntervalAndStopEndsIt) {
    WineDrive backup(L'D', "backup");
    AppProcess::Options options;
    options.settingsIni = "[Settings]\r\nInterval=10\r\n";
    AppProcess app(options);
    ListView list = app.DriveList();
    HWND start = StartButton(app);
    const std::wstring file = backup.Path(kDefaultFile);

    ASSERT_TRUE(WaitFor([&] { return list.FindDriveRow(L'D') >= 0; }, 3000));
    int row = list.FindDriveRow(L'D');
    ASSERT_FALSE(list.IsChecked(row));
    list.ClickCheckBox(row);
    ASSERT_TRUE(WaitFor([&] { return list.IsChecked(row); }, 3000)) << "the click did not tick D:";
    EXPECT_EQ(WindowText(start), L"Start");

    // Start: the first cycle begins at once; its stamp is in the status bar when the click returns.
    SYSTEMTIME before = LocalNow();
    ASSERT_TRUE(ClickButton(start));
    SYSTEMTIME after = LocalNow();
    ULONGLONG started = GetTickCount64();
    EXPECT_EQ(WindowText(start), L"STOP");
    std::wstring stamp = app.Status();
    EXPECT_THAT(StampsBetween(before, after), ::testing::Contains(stamp));
    // The default folder did not exist: the cycle created it. One line, the stamp of the status bar.
    // (Until the program has let go of the new file, it cannot be read.)
    EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(file) == Narrow(stamp) + "\r\n"; }, 3000))
        << testing::PrintToString(ReadFileBytes(file));

    // The next cycle, one interval (10 s from settings.ini, not the default 30 s) later, replaces
    // the content. Until then the file is only looked at through its directory entry: the program
    // writes with the file to itself, and a read that held it open at that moment would make the
    // write fail (silently, Show Errors being off) and the next one come an interval later.
    std::optional<std::string> first = ReadFileBytes(file);
    const ULONGLONG firstWrite = LastWriteTime(file);
    before = LocalNow();
    ASSERT_TRUE(WaitFor([&] { return LastWriteTime(file) != firstWrite; }, kIntervalDeadlineMs))
        << "no second write within " << kIntervalDeadlineMs << " ms";
    ULONGLONG elapsed = GetTickCount64() - started;
    // The write has begun; the file can be read once the program has let go of it.
    std::optional<std::string> content;
    ASSERT_TRUE(WaitFor([&] { return (content = ReadFileBytes(file)).has_value(); }, 3000));
    EXPECT_NE(content, first);
    EXPECT_GE(elapsed, 8000u) << "the second write came too early";
    std::wstring next = app.Status();
    EXPECT_THAT(StampsBetween(before, LocalNow()), ::testing::Contains(next));
    EXPECT_EQ(ReadFileBytes(file), Narrow(next) + "\r\n");

    // Stop: caption back, status bar cleared at once.
    ASSERT_TRUE(ClickButton(start));
    EXPECT_EQ(WindowText(start), L"Start");
    EXPECT_EQ(app.Status(), L"");

    // Start again writes at once (a timer left running would have made this click a Stop).
    ASSERT_TRUE(DeleteFileW(file.c_str()));
    ASSERT_TRUE(ClickButton(start));
    EXPECT_EQ(WindowText(start), L"STOP");
    stamp = app.Status();
    EXPECT_NE(stamp, L"");
    EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(file) == Narrow(stamp) + "\r\n"; }, 3000))
        << testing::PrintToString(ReadFileBytes(file));
}

TEST(WriteCycle, StartWithNoTickedDriveChangesNothing) {
    WineDrive backup(L'D', "backup");
    AppProcess app;
    ListView list = app.DriveList();
    ASSERT_TRUE(WaitFor([&] { return list.FindDriveRow(L'D') >= 0; }, 3000));
    for (int row = 0, n = list.RowCount(); row < n; ++row) ASSERT_FALSE(list.IsChecked(row)) << "row " << row;

    HWND start = StartButton(app);
    ASSERT_TRUE(ClickButton(start));
    EXPECT_EQ(WindowText(start), L"Start");
    EXPECT_EQ(app.Status(), L"");
    EXPECT_EQ(FileAttributes(backup.Path(L"QUARVEL")), INVALID_FILE_ATTRIBUTES);
}

// Drives D, E and F ticked in that order; E's file lies in a folder that does not exist.
class WriteCycleFailureTest : public ::testing::Test {
protected:
    std::string SettingsIni(bool showErrors) const {
        return std::string("[Settings]\r\nDrive=DEF\r\nInterval=10\r\n") + (showErrors ? "ShowErrors=ON\r\n" : "") +
               "[FileLocations]\r\nE=E:\\nofolder\\x.txt\r\n";
    }
    std::unique_ptr<AppProcess> Start(bool showErrors) {
        AppProcess::Options options;
        options.settingsIni = SettingsIni(showErrors);
        auto app = std::make_unique<AppProcess>(options);
        for (wchar_t letter : {L'D', L'E', L'F'})
            if (!RowTicked(*app, letter)) throw std::runtime_error("drive rows not ticked");
        ListView list = app->DriveList();
        if (list.RowText(list.FindDriveRow(L'E'), 1) != kMissingFolderFile)
            throw std::runtime_error("the stored file location of E: was not applied");
        return app;
    }

    static constexpr wchar_t kMissingFolderFile[] = L"E:\\nofolder\\x.txt";
    WineDrive d_{L'D', "backup"};
    WineDrive e_{L'E', "media"};
    WineDrive f_{L'F', "archive"};
};

TEST_F(WriteCycleFailureTest, ShowErrorsReportsTheFailingDriveAndTheCycleGoesOnAfterOk) {
    std::unique_ptr<AppProcess> app = Start(true);
    HWND start = StartButton(*app);
    PostClick(start);  // the cycle stops in a modal box

    HWND box = FindMessageBox(app->Pid(), L"ERROR", kWindowTimeoutMs);
    ASSERT_NE(box, nullptr) << "no ERROR box";
    // The program is an administrator exactly when it gets full access to the service manager.
    bool admin = HasFullServiceManagerAccess();
    std::wstring expected = L"Cannot create file \"E:\\nofolder\\x.txt\". Access is denied.";
    if (!admin) expected += L"\rTry to run as Administrator.";
    EXPECT_EQ(MessageBoxText(box), expected) << "administrator: " << admin;

    // D: before the failing row is already written in this cycle; F: after it waits for OK.
    std::wstring stamp = app->Status();
    EXPECT_EQ(d_.ReadFile(kDefaultFile), Narrow(stamp) + "\r\n");
    EXPECT_EQ(f_.Attributes(kDefaultFile), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(WindowText(start), L"STOP");

    ASSERT_TRUE(PressButton(box, IDOK));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }, kCloseTimeoutMs));
    EXPECT_TRUE(WaitFor([&] { return f_.ReadFile(kDefaultFile).has_value(); }, 3000)) << "F: not written after OK";
    EXPECT_EQ(f_.ReadFile(kDefaultFile), Narrow(stamp) + "\r\n");
    EXPECT_EQ(e_.Attributes(L"nofolder"), INVALID_FILE_ATTRIBUTES) << "a folder other than the default one was created";
    EXPECT_EQ(WindowText(start), L"STOP");

    // The timer was armed after the box: the next cycle fails again.
    HWND again = FindMessageBox(app->Pid(), L"ERROR", kIntervalDeadlineMs);
    ASSERT_NE(again, nullptr) << "no ERROR box at the next cycle";
    EXPECT_EQ(MessageBoxText(again), expected);
    EXPECT_NE(app->Status(), stamp);
    ASSERT_TRUE(PressButton(again, IDOK));
}

// Somebody else who can write the volume left a link at the drive's default folder, to a file
// of theirs: no cycle writes through it, and the failure is reported as any failed write is.
TEST(WriteCycle, ALinkAtTheDefaultFolderFailsAsAWriteDoes) {
    WineDrive d{L'D', "shared"};
    WineDrive e{L'E', "victim"};
    const std::string precious = "not a stamp, and longer than one\r\n";
    ASSERT_TRUE(CreateDirectoryW(e.Path(L"keep").c_str(), nullptr));
    ASSERT_TRUE(winebed::WriteWholeFile(e.Path(L"keep\\Drivewake.txt"), precious));
    winebed::MakeUnixSymlink(e.Path(L"keep"), d.Path(L"QUARVEL"));

    AppProcess::Options options;
    options.settingsIni = "[Settings]\r\nDrive=D\r\nInterval=10\r\nShowErrors=ON\r\nHidden=ON\r\n";
    AppProcess app(options);
    ASSERT_TRUE(RowTicked(app, L'D'));
    PostClick(StartButton(app));
    HWND box = FindMessageBox(app.Pid(), L"ERROR", kWindowTimeoutMs);
    ASSERT_NE(box, nullptr) << "no ERROR box";
    std::wstring expected = L"Cannot create file \"D:\\QUARVEL\\Drivewake.txt\". Access is denied.";
    if (!HasFullServiceManagerAccess()) expected += L"\rTry to run as Administrator.";
    EXPECT_EQ(MessageBoxText(box), expected);
    EXPECT_EQ(e.ReadFile(L"keep\\Drivewake.txt"), precious);
    EXPECT_EQ(e.Attributes(L"keep\\Drivewake.txt") & kAttributeMask, 0u);
    ASSERT_TRUE(PressButton(box, IDOK));
    winebed::RemoveUnixLink(d.Path(L"QUARVEL"));
}

TEST_F(WriteCycleFailureTest, WithoutShowErrorsTheFailureIsSilent) {
    std::unique_ptr<AppProcess> app = Start(false);
    HWND start = StartButton(*app);
    ASSERT_TRUE(ClickButton(start)) << "the click did not return: is a box waiting?";
    std::wstring stamp = app->Status();
    ASSERT_NE(stamp, L"");

    // F, the last row, is written once D and E are done.
    EXPECT_TRUE(WaitFor([&] { return f_.ReadFile(kDefaultFile) == Narrow(stamp) + "\r\n"; }, 3000))
        << "F: not written";
    EXPECT_EQ(FindMessageBox(app->Pid(), L"", 500), nullptr);
    EXPECT_EQ(d_.ReadFile(kDefaultFile), Narrow(stamp) + "\r\n");
    EXPECT_EQ(e_.Attributes(L"nofolder"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(WindowText(start), L"STOP");
}

// What the options make of the file after the write, starting from a file the user or an earlier
// cycle left hidden or read-only.
struct OptionCase {
    const char* name;
    const char* settings;    // lines of section Settings
    DWORD attributesBefore;  // of the file that exists before the cycle
    bool kept;               // the file exists after the cycle
    DWORD attributesAfter;   // hidden, system and read-only bits after the cycle
};

void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }

class WriteCycleOptionTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(WriteCycleOptionTest, FileEndsTheCycleAsTheOptionsSay) {
    const OptionCase& c = GetParam();
    WineDrive backup(L'D', "backup");
    const std::wstring file = backup.Path(kDefaultFile);
    ASSERT_TRUE(CreateDirectoryW(backup.Path(L"QUARVEL").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(file, "old content\r\nsecond line\r\n"));
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), c.attributesBefore));
    ASSERT_EQ(FileAttributes(file) & kAttributeMask, c.attributesBefore);

    AppProcess::Options options;
    options.settingsIni = std::string("[Settings]\r\nDrive=D\r\n") + c.settings;
    AppProcess app(options);
    ASSERT_TRUE(RowTicked(app, L'D'));
    const ULONGLONG before = LastWriteTime(file);
    ASSERT_TRUE(ClickButton(StartButton(app)));
    std::wstring stamp = app.Status();
    ASSERT_NE(stamp, L"") << "no cycle ran";

    if (!c.kept) {
        EXPECT_TRUE(WaitFor([&] { return FileAttributes(file) == INVALID_FILE_ATTRIBUTES; }, 3000))
            << "the file was not deleted";
        return;
    }
    // The file is opened only once it was written: a read that held it open when the program
    // opened it for the write would make the write fail.
    auto done = [&] {
        return LastWriteTime(file) != before && (FileAttributes(file) & kAttributeMask) == c.attributesAfter &&
               ReadFileBytes(file) == Narrow(stamp) + "\r\n";
    };
    EXPECT_TRUE(WaitFor(done, 3000)) << std::hex << "attributes 0x" << FileAttributes(file) << ", content "
                                     << testing::PrintToString(ReadFileBytes(file));
}

constexpr DWORD kHiddenSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

INSTANTIATE_TEST_SUITE_P(
    Options, WriteCycleOptionTest,
    ::testing::Values(OptionCase{"AutoDelete", "AutoDelete=ON\r\n", kHiddenSystem, false, 0},
                      OptionCase{"AutoDeleteBeforeHidden", "AutoDelete=ON\r\nHidden=ON\r\n", kHiddenSystem, false, 0},
                      OptionCase{"HiddenOverReadOnly", "Hidden=ON\r\n", FILE_ATTRIBUTE_READONLY, true, kHiddenSystem},
                      OptionCase{"NeitherOverHidden", "", kHiddenSystem, true, 0},
                      OptionCase{"NeitherOverReadOnly", "AutoDelete=OFF\r\nHidden=OFF\r\n", FILE_ATTRIBUTE_READONLY,
                                 true, 0}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

TEST(WriteCycle, IntervalTypedIntoTheSpinEditIsStoredWithinItsRange) {
    AppProcess app;
    HWND edit = app.Control(mainids::SpinEdit1Edit);
    ASSERT_NE(edit, nullptr);

    auto stored = [&] { return app.Setting("Interval"); };

    struct Typed {
        const wchar_t* text;
        const char* stored;
    };
    // Each value differs from the one before, so every step must write the file anew.
    for (const Typed& t : {Typed{L"5", "10"}, Typed{L"20000", "9999"}, Typed{L"abc", "10"}, Typed{L"45", "45"}}) {
        SCOPED_TRACE(Narrow(t.text));
        ASSERT_TRUE(SetText(edit, t.text));
        EXPECT_TRUE(WaitFor([&] { return stored() == t.stored; }, 2000))
            << "settings.ini holds Interval=" << stored().value_or("<absent>");
    }
}

}  // namespace
}  // namespace dw::e2e
