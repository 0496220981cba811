// Slow, hung and failing drives, seen from outside the running program: the window answers while
// a drive takes its time, two cycles never run at once, at most one error box is open, Exit ends
// the process while a write hangs, and the drive list follows the drives while one is slow to say
// whether it is ready. The drive is the slow file system of slowdrive.h.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>

#include "app/mainids.h"
#include "driver.h"
#include "mainwindow.h"
#include "slowdrive.h"
#include "support.h"

namespace dw::e2e {
namespace {

using support::Narrow;

constexpr DWORD kAnswerMs = 200;  // the window answers a message within this, whatever a drive does
constexpr wchar_t kDefaultFile[] = L"QUARVEL\\Drivewake.txt";

// How long the window took to answer a message, in milliseconds; nullopt when it did not answer
// within kAnswerMs.
std::optional<ULONGLONG> AnswerTime(HWND window) {
    const ULONGLONG began = GetTickCount64();
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &result)) return std::nullopt;
    return GetTickCount64() - began;
}

// Asks the window every 50 ms until `done` holds or `timeoutMs` has passed; fails the test at the
// first message it did not answer within kAnswerMs. Returns whether `done` held.
template <typename Done>
bool AnswersUntil(HWND window, Done&& done, DWORD timeoutMs) {
    ULONGLONG slowest = 0;
    int asked = 0;
    const bool held = WaitFor(
        [&] {
            std::optional<ULONGLONG> took = AnswerTime(window);
            ++asked;
            if (!took) {
                ADD_FAILURE() << "the window did not answer within " << kAnswerMs << " ms (message " << asked << ")";
                return true;
            }
            slowest = std::max(slowest, *took);
            return done();
        },
        timeoutMs, 50);
    std::printf("asked %d times, slowest answer %llu ms\n", asked, static_cast<unsigned long long>(slowest));
    return held;
}

std::string SettingsFor(const SlowDrive& drive, const std::string& more = "") {
    return std::string("[Settings]\r\nDrive=") + drive.LetterA() + "\r\nInterval=10\r\n" + more;
}

std::wstring Tooltip(const AppProcess& app, wchar_t letter) {
    ListView list = app.DriveList();
    if (!MoveCursor(list.RowScreenPoint(list.FindDriveRow(letter)))) return L"<the pointer did not get there>";
    std::wstring tip;
    WaitFor(
        [&] {
            HWND window = FindTopWindow(app.Pid(), L"tooltips_class32", L"", 0);
            tip = window ? WindowText(window) : L"";
            return !tip.empty();
        },
        5000);
    MoveCursor(POINT{0, 0});
    return tip;
}

// The number after the tooltip's "Cycles skipped since Start (drive busy): "; -1 when it has none.
int SkippedInTip(const std::wstring& tip) {
    std::wsmatch m;
    static const std::wregex pattern(L"Cycles skipped since Start \\(drive busy\\): ([0-9]+)");
    return std::regex_search(tip, m, pattern) ? std::stoi(m[1].str()) : -1;
}

// ---- the window answers ----

TEST(SlowDrive, TheWindowAnswersThroughoutASixSecondWrite) {
    DW_SKIP_WITHOUT_SLOW_DRIVE();
    SlowDrive drive;
    drive.SetWriteDelay(6000);
    AppProcess::Options options;
    options.settingsIni = SettingsFor(drive);
    AppProcess app(options);
    ASSERT_TRUE(RowTicked(app, drive.Letter()));

    const ULONGLONG started = GetTickCount64();
    ASSERT_TRUE(ClickButton(StartButton(app), kAnswerMs)) << "Start waited for the drive";
    EXPECT_EQ(WindowText(StartButton(app)), L"STOP");
    const std::wstring stamp = app.Status();
    EXPECT_NE(stamp, L"") << "no stamp in the status bar while the first write is under way";

    // The written file shows behind the mount once the write is through.
    const std::wstring stored = drive.StoredPath(kDefaultFile);
    EXPECT_TRUE(AnswersUntil(app.MainWindow(), [&] { return ReadFileBytes(stored) == Narrow(stamp) + "\r\n"; }, 15000))
        << "the write did not end";
    EXPECT_GE(GetTickCount64() - started, 5500u) << "the write was not slowed down";
    EXPECT_EQ(ReadFileBytes(stored), Narrow(stamp) + "\r\n");
    EXPECT_EQ(drive.WriteCounts().most, 1);
}

// ---- writes longer than the interval ----

TEST(SlowDrive, WritesLongerThanTheIntervalNeverOverlapAndTheSkippedCyclesAreCounted) {
    DW_SKIP_WITHOUT_SLOW_DRIVE();
    SlowDrive drive;
    drive.SetWriteDelay(13000);
    AppProcess::Options options;
    options.settingsIni = SettingsFor(drive, "ShowWriteTimes=ON\r\n");
    AppProcess app(options);
    ASSERT_TRUE(RowTicked(app, drive.Letter()));
    ASSERT_TRUE(ClickButton(StartButton(app), kAnswerMs));

    // A minute: the ticks at 10, 30 and 50 s come while a write is under way and start nothing.
    const ULONGLONG end = GetTickCount64() + 60000;
    AnswersUntil(app.MainWindow(), [&] { return GetTickCount64() >= end || !app.Proc().Running(); }, 65000);
    ASSERT_TRUE(app.Proc().Running()) << "the program ended";
    const SlowDrive::Writes writes = drive.WriteCounts();
    EXPECT_EQ(writes.most, 1) << "two writes were under way at once";
    EXPECT_GE(writes.total, 3) << "the cycles stopped coming";
    EXPECT_LE(writes.total, 4);

    const std::wstring tip = Tooltip(app, drive.Letter());
    EXPECT_GE(SkippedInTip(tip), 2) << Narrow(tip);
    EXPECT_LE(SkippedInTip(tip), 4) << Narrow(tip);
}

// Stop while a drive's step is under way: the cycle still serves its remaining rows, and no other
// follows. Start again while that cycle is still going: the new run's first cycle follows it at
// once, without waiting for the interval.
TEST(SlowDrive, StopDuringACycleFinishesItsRowsAndStartAgainFollowsItAtOnce) {
    DW_SKIP_WITHOUT_SLOW_DRIVE();
    SlowDrive drive;
    drive.SetWriteDelay(3000);
    const wchar_t after = winebed::FreeDriveLetter(static_cast<wchar_t>(drive.Letter() + 1));
    ASSERT_NE(after, 0);
    WineDrive next(after, "next");  // the row after the slow drive's
    AppProcess::Options options;
    options.settingsIni = std::string("[Settings]\r\nDrive=") + drive.LetterA() + static_cast<char>(after) +
                          "\r\nInterval=10\r\n";
    AppProcess app(options);
    ASSERT_TRUE(RowTicked(app, drive.Letter()));
    ASSERT_TRUE(RowTicked(app, after));
    const HWND start = StartButton(app);
    const std::wstring file = next.Path(kDefaultFile);

    ASSERT_TRUE(ClickButton(start, kAnswerMs));
    const std::wstring stamp = app.Status();
    ASSERT_TRUE(WaitFor([&] { return drive.WriteCounts().inflight == 1; }, 3000)) << "the slow write did not begin";
    ASSERT_TRUE(ClickButton(start, kAnswerMs));  // Stop
    EXPECT_EQ(WindowText(start), L"Start");
    EXPECT_EQ(app.Status(), L"");
    EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(file) == Narrow(stamp) + "\r\n"; }, 8000))
        << "the row after the slow one was not served: " << testing::PrintToString(ReadFileBytes(file));
    EXPECT_FALSE(WaitFor([&] { return drive.WriteCounts().total > 1; }, 12000)) << "a cycle followed the Stop";

    // Start, Stop and Start again while the slow write is under way.
    ASSERT_TRUE(ClickButton(start, kAnswerMs));
    const ULONGLONG started = GetTickCount64();
    ASSERT_TRUE(WaitFor([&] { return drive.WriteCounts().total == 2 && drive.WriteCounts().inflight == 1; }, 3000));
    ASSERT_TRUE(ClickButton(start, kAnswerMs));  // Stop
    ASSERT_TRUE(ClickButton(start, kAnswerMs));  // Start
    EXPECT_EQ(WindowText(start), L"STOP");
    EXPECT_TRUE(WaitFor([&] { return drive.WriteCounts().total == 3; }, 8000)) << "no first cycle for the new run";
    EXPECT_LT(GetTickCount64() - started, 9000u) << "the new run's first cycle waited for the interval";
    EXPECT_EQ(drive.WriteCounts().most, 1);
}

// How many "ERROR" boxes of the process are open.
struct ErrorBoxSearch {
    DWORD pid;
    int count = 0;
};

BOOL CALLBACK CountErrorBox(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<ErrorBoxSearch*>(param);
    if (WindowPid(window) == search->pid && IsWindowVisible(window) && ClassName(window) == L"#32770" &&
        WindowText(window) == L"ERROR")
        ++search->count;
    return TRUE;
}

int ErrorBoxes(DWORD pid) {
    ErrorBoxSearch search{pid};
    EnumWindows(CountErrorBox, reinterpret_cast<LPARAM>(&search));
    return search.count;
}

// The old program stacked a new box on the open one at every interval.
TEST(SlowDrive, WithShowErrorsFailingWritesLongerThanTheIntervalOpenOneBoxAtATime) {
    DW_SKIP_WITHOUT_SLOW_DRIVE();
    SlowDrive drive;
    drive.SetWriteDelay(13000);
    drive.SetFail(true);
    AppProcess::Options options;
    options.settingsIni = SettingsFor(drive, "ShowErrors=ON\r\n");
    AppProcess app(options);
    ASSERT_TRUE(RowTicked(app, drive.Letter()));
    ASSERT_TRUE(ClickButton(StartButton(app), kAnswerMs));

    // The box is left open for a minute: the ticks meanwhile start nothing.
    int most = 0;
    const ULONGLONG end = GetTickCount64() + 60000;
    WaitFor(
        [&] {
            most = std::max(most, ErrorBoxes(app.Pid()));
            return GetTickCount64() >= end;
        },
        65000, 100);
    EXPECT_EQ(most, 1) << "boxes open at once";
    EXPECT_EQ(drive.WriteCounts().total, 1) << "cycles ran behind the open box";
    ASSERT_TRUE(app.Proc().Running());

    // Closed: the next tick's cycle writes (and fails) again, one box again.
    HWND box = FindMessageBox(app.Pid(), L"ERROR", 0);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(MessageBoxText(box).starts_with(L"Cannot create file \"")) << Narrow(MessageBoxText(box));
    ASSERT_TRUE(PressButton(box, IDOK));
    EXPECT_TRUE(WaitFor([&] { return drive.WriteCounts().total == 2; }, 12000)) << "no cycle after the box";
    EXPECT_EQ(ErrorBoxes(app.Pid()), 0);
}

// ---- exit while a write hangs ----

enum class ExitBy { FileExit, TrayExit, CloseWindow };

struct ExitCase {
    const char* name;
    ExitBy by;
};

void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

class SlowDriveExitTest : public testing::TestWithParam<ExitCase> {};

// Whether the notification area holds an icon of `window`: a modification that changes nothing
// succeeds only for an icon that is there.
bool TrayIconShown(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = 1;
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

TEST_P(SlowDriveExitTest, EndsTheProcessWithinTwoSecondsWhileAWriteHangs) {
    DW_SKIP_WITHOUT_SLOW_DRIVE();
    const ExitCase& c = GetParam();
    SlowDrive drive;
    drive.SetHang(true);
    AppProcess::Options options;
    options.settingsIni = SettingsFor(drive, c.by == ExitBy::TrayExit ? "MinimizeToSystemTray=ON\r\n" : "");
    AppProcess app(options);
    ASSERT_TRUE(RowTicked(app, drive.Letter()));
    const HWND main = app.MainWindow();
    ASSERT_TRUE(ClickButton(StartButton(app), kAnswerMs));
    ASSERT_TRUE(WaitFor([&] { return drive.WriteCounts().inflight == 1; }, 5000)) << "the write did not begin";
    if (c.by == ExitBy::TrayExit) {
        ShowWindow(main, SW_MINIMIZE);
        ASSERT_TRUE(WaitFor([&] { return TrayIconShown(main); }, 5000)) << "not in the tray";
    }

    const ULONGLONG asked = GetTickCount64();
    switch (c.by) {
    case ExitBy::FileExit: app.PostCommand(mainids::Exit2); break;
    case ExitBy::TrayExit: app.PostCommand(mainids::Exit1); break;
    case ExitBy::CloseWindow: PostMessageW(main, WM_CLOSE, 0, 0); break;
    }
    EXPECT_EQ(WaitForSingleObject(app.Proc().Handle(), 2000), WAIT_OBJECT_0)
        << "still running " << GetTickCount64() - asked << " ms after the exit";
    EXPECT_EQ(drive.WriteCounts().inflight, 1) << "the hang was not what the exit met";
    EXPECT_FALSE(TrayIconShown(main)) << "the tray icon stayed";
}

INSTANTIATE_TEST_SUITE_P(Exit, SlowDriveExitTest,
                         testing::Values(ExitCase{"FileExit", ExitBy::FileExit}, ExitCase{"TrayExit", ExitBy::TrayExit},
                                         ExitCase{"CloseWindow", ExitBy::CloseWindow}),
                         [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

// Open File looks at its drive on a thread of its own: while the slow drive's write hangs, Open
// File on another drive shows its file at once, and the window answers throughout. (The file
// whose write hangs cannot be opened on this bed: the wineserver's own work on it would wait for
// the hanging write, and every Wine process with it.)
TEST(SlowDrive, OpenFileDoesNotWaitForADriveWhoseWriteHangs) {
    DW_SKIP_WITHOUT_SLOW_DRIVE();
    WineDrive other(L'D', "backup");
    ASSERT_TRUE(CreateDirectoryW(other.Path(L"QUARVEL").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(other.Path(kDefaultFile), "1/2/2026 3:04:05 PM\r\n"));
    SlowDrive drive;
    drive.SetHang(true);
    AppProcess::Options options;
    options.settingsIni = SettingsFor(drive);
    AppProcess app(options);
    ASSERT_TRUE(RowTicked(app, drive.Letter()));
    ASSERT_TRUE(ClickButton(StartButton(app), kAnswerMs));
    ASSERT_TRUE(WaitFor([&] { return drive.WriteCounts().inflight == 1; }, 5000)) << "the write did not begin";

    constexpr int kOpenFile = 2;  // in the list's context menu, separators not counted
    app.ChooseListMenuItem(app.DriveList().FindDriveRow(L'D'), kOpenFile);
    HWND notepad = nullptr;
    auto shown = [&] { return (notepad = FindTopWindow(0, L"Notepad", L"", 0)) != nullptr; };
    EXPECT_TRUE(AnswersUntil(app.MainWindow(), shown, kWindowTimeoutMs)) << "Notepad did not show the file";
    if (notepad) {
        EXPECT_NE(WindowText(notepad).find(L"Drivewake.txt"), std::wstring::npos) << Narrow(WindowText(notepad));
        PostMessageW(notepad, WM_CLOSE, 0, 0);
    }
    EXPECT_EQ(drive.WriteCounts().inflight, 1) << "the write did not hang meanwhile";
}

// ---- the drive list ----

// Every ready test of the slow drive takes 5 s (a rebuild asks each drive twice): the window shows
// and answers meanwhile, the slow drive is listed, and a drive mapped meanwhile appears too.
TEST(SlowDrive, WhileTheReadyTestTakesFiveSecondsTheWindowAnswersAndANewDriveAppears) {
    DW_SKIP_WITHOUT_SLOW_DRIVE();
    SlowDrive drive;
    drive.SetReadyDelay(5000);
    AppProcess app;
    ListView list = app.DriveList();

    EXPECT_TRUE(AnswersUntil(app.MainWindow(), [&] { return list.FindDriveRow(drive.Letter()) >= 0; }, 30000))
        << "the slow drive is not listed: " << Narrow(list.RowLetters());
    WineDrive late(L'G', "late");
    EXPECT_TRUE(AnswersUntil(app.MainWindow(), [&] { return list.FindDriveRow(L'G') >= 0; }, 45000))
        << "the drive mapped meanwhile is not listed: " << Narrow(list.RowLetters());
    EXPECT_GE(list.FindDriveRow(drive.Letter()), 0);
}

}  // namespace
}  // namespace dw::e2e
