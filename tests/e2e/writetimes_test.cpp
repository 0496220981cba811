// Show Write Times, seen from outside the running program: the option's column and setting, each
// ticked drive's last write time in its Last Write cell and the row's tooltip, and a drive caught
// waking up, made on a drive whose writes a FUSE file system slows down.
#include <gtest/gtest.h>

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

constexpr int kLastWrite = 2;                 // the column's index
constexpr DWORD kIntervalDeadlineMs = 15000;  // one 10-second interval and some slack

std::wstring Cell(const ListView& list, wchar_t letter) {
    int row = list.FindDriveRow(letter);
    return row < 0 ? L"<no row>" : list.RowText(row, kLastWrite);
}

bool Matches(const std::wstring& text, const wchar_t* pattern) { return std::regex_match(text, std::wregex(pattern)); }

// ---- the option ----

TEST(WriteTimes, OptionAddsTheLastWriteColumnAfterFileLocationAndTakesItAway) {
    AppProcess app;
    ListView list = app.DriveList();
    ASSERT_EQ(list.ColumnCount(), 2);

    ASSERT_TRUE(app.SendCommand(mainids::ShowWriteTimes1));
    EXPECT_EQ(app.Setting("ShowWriteTimes"), "ON");
    ASSERT_EQ(list.ColumnCount(), 3);
    EXPECT_EQ(list.ColumnCaption(1), L"File Location");
    EXPECT_EQ(list.ColumnCaption(kLastWrite), L"Last Write");
    // The columns fill the list: no horizontal scroll bar, and File Location keeps the most room.
    RECT client{};
    GetClientRect(list.Handle(), &client);
    int widths = list.ColumnWidth(0) + list.ColumnWidth(1) + list.ColumnWidth(kLastWrite);
    EXPECT_LE(widths, client.right);
    EXPECT_GE(widths, client.right - 4);
    EXPECT_GT(list.ColumnWidth(1), list.ColumnWidth(kLastWrite));
    EXPECT_GT(list.ColumnWidth(kLastWrite), 40);

    ASSERT_TRUE(app.SendCommand(mainids::ShowWriteTimes1));
    EXPECT_EQ(app.Setting("ShowWriteTimes"), "OFF");
    EXPECT_EQ(list.ColumnCount(), 2);
    EXPECT_EQ(list.ColumnWidth(0) + list.ColumnWidth(1), client.right);
}

struct StartCase {
    const char* name;
    const char* settingsIni;
    const wchar_t* caption;  // of the Last Write column; nullptr: no such column
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class WriteTimesAtStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(WriteTimesAtStartTest, ColumnIsThereExactlyWhenTheSettingIsOn) {
    AppProcess::Options options;
    options.settingsIni = GetParam().settingsIni;
    AppProcess app(options);
    ListView list = app.DriveList();
    if (!GetParam().caption) {
        EXPECT_EQ(list.ColumnCount(), 2);
        return;
    }
    ASSERT_EQ(list.ColumnCount(), 3);
    EXPECT_EQ(list.ColumnCaption(kLastWrite), GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, WriteTimesAtStartTest,
    ::testing::Values(StartCase{"On", "[Settings]\r\nShowWriteTimes=ON\r\n", L"Last Write"},
                      StartCase{"LowerCaseIsOff", "[Settings]\r\nShowWriteTimes=on\r\n", nullptr},
                      StartCase{"German", "[Settings]\r\nShowWriteTimes=ON\r\nLanguageFile=German.lang.txt\r\n",
                                L"Letzter Schreibvorgang"}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// ---- the cells and the tooltip ----

// D is written, E's file lies in a folder that does not exist (its write fails, silently).
TEST(WriteTimes, EachTickedDriveShowsItsLastWriteAndKeepsItWhenUntickedRebuiltOrStopped) {
    WineDrive d(L'D', "backup");
    WineDrive e(L'E', "media");
    AppProcess::Options options;
    options.settingsIni = "[Settings]\r\nDrive=DE\r\nInterval=10\r\nShowWriteTimes=ON\r\n"
                          "[FileLocations]\r\nE=E:\\nofolder\\x.txt\r\n";
    AppProcess app(options);
    ASSERT_TRUE(RowTicked(app, L'D'));
    ASSERT_TRUE(RowTicked(app, L'E'));
    ListView list = app.DriveList();
    EXPECT_EQ(Cell(list, L'D'), L"") << "a time before the first write";

    HWND start = StartButton(app);
    ASSERT_TRUE(ClickButton(start));  // the first cycle begins at once
    ASSERT_TRUE(WaitFor([&] { return !Cell(list, L'D').empty() && !Cell(list, L'E').empty(); }, 3000));
    const std::wstring written = Cell(list, L'D');
    // An awake drive of this bed answers in milliseconds.
    EXPECT_TRUE(Matches(written, L"[0-9]{1,3} ms")) << support::Narrow(written);
    EXPECT_EQ(Cell(list, L'E'), L"error");
    EXPECT_EQ(Cell(list, L'C'), L"") << "an unticked drive has a time";
    EXPECT_EQ(app.Status().find(L"woke up"), std::wstring::npos) << support::Narrow(app.Status());

    // The row's tooltip: the time of the write, the wake-ups and the skipped cycles since Start.
    ASSERT_TRUE(MoveCursor(list.RowScreenPoint(list.FindDriveRow(L'D'))));
    std::wstring tip;
    EXPECT_TRUE(WaitFor(
        [&] {
            HWND window = FindTopWindow(app.Pid(), L"tooltips_class32", L"", 0);
            tip = window ? WindowText(window) : L"";
            return !tip.empty();
        },
        5000))
        << "no tooltip over the row";
    EXPECT_TRUE(Matches(tip, L"Last write: [0-9]{1,2}:[0-9]{2}:[0-9]{2}( [AP]M)?\r\nWake-ups since Start: 0\r\n"
                             L"Cycles skipped since Start \\(drive busy\\): 0"))
        << support::Narrow(tip);
    MoveCursor(POINT{0, 0});

    // Unticked: the cell keeps its value (drawn greyed).
    int row = list.FindDriveRow(L'D');
    list.ClickCheckBox(row);
    ASSERT_TRUE(WaitFor([&] { return !list.IsChecked(row); }, 3000));
    EXPECT_EQ(Cell(list, L'D'), written);

    // A new drive rebuilds the rows; each drive finds its time again by its letter.
    WineDrive g(L'G', "late");
    ASSERT_TRUE(WaitFor([&] { return list.FindDriveRow(L'G') >= 0; }, 3000));
    EXPECT_EQ(Cell(list, L'D'), written);
    EXPECT_EQ(Cell(list, L'E'), L"error");
    EXPECT_EQ(Cell(list, L'G'), L"");

    // Stopped: the values stay.
    ASSERT_TRUE(ClickButton(start));
    ASSERT_EQ(WindowText(start), L"Start");
    EXPECT_EQ(Cell(list, L'D'), written);
    EXPECT_EQ(Cell(list, L'E'), L"error");

    // The column taken away and brought back over the rows that are there: the values come back.
    ASSERT_TRUE(app.SendCommand(mainids::ShowWriteTimes1));
    ASSERT_EQ(list.ColumnCount(), 2);
    ASSERT_TRUE(app.SendCommand(mainids::ShowWriteTimes1));
    ASSERT_EQ(list.ColumnCount(), 3);
    EXPECT_EQ(Cell(list, L'D'), written);
    EXPECT_EQ(Cell(list, L'E'), L"error");
    EXPECT_EQ(Cell(list, L'G'), L"");
}

// With Show Errors on, the failure's box is the one it always was; behind it, the cell says "error".
TEST(WriteTimes, WithShowErrorsAFailedWriteShowsItsBoxAsBeforeAndItsCellSaysError) {
    WineDrive e(L'E', "media");
    AppProcess::Options options;
    options.settingsIni = "[Settings]\r\nDrive=E\r\nInterval=10\r\nShowErrors=ON\r\nShowWriteTimes=ON\r\n"
                          "[FileLocations]\r\nE=E:\\nofolder\\x.txt\r\n";
    AppProcess app(options);
    ASSERT_TRUE(RowTicked(app, L'E'));
    ListView list = app.DriveList();

    PostClick(StartButton(app));  // the cycle waits in the modal box
    HWND box = FindMessageBox(app.Pid(), L"ERROR", kWindowTimeoutMs);
    ASSERT_NE(box, nullptr) << "no ERROR box";
    EXPECT_TRUE(MessageBoxText(box).starts_with(L"Cannot create file \"E:\\nofolder\\x.txt\". Access is denied."))
        << support::Narrow(MessageBoxText(box));
    EXPECT_EQ(Cell(list, L'E'), L"error");
    ASSERT_TRUE(PressButton(box, IDOK));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }, kCloseTimeoutMs));
    EXPECT_EQ(Cell(list, L'E'), L"error");
}

// ---- a drive caught waking up ----

// The slow drive (slowdrive.h): each write waits for the milliseconds it is told.
TEST(WriteTimesSlowDrive, ASlowWriteAfterAWrittenCycleShowsTheMarkAndTheAdviceButNotAtTheFirstWrite) {
    DW_SKIP_WITHOUT_SLOW_DRIVE();
    SlowDrive drive;
    const wchar_t letter = drive.Letter();
    drive.SetWriteDelay(1500);  // every write from the first on takes 1.5 s

    AppProcess::Options options;
    options.settingsIni =
        std::string("[Settings]\r\nDrive=") + drive.LetterA() + "\r\nInterval=10\r\nShowWriteTimes=ON\r\n";
    AppProcess app(options);
    ASSERT_TRUE(RowTicked(app, letter));
    ListView list = app.DriveList();

    // The first write after Start is slow, but the drive may have slept before: no mark.
    ASSERT_TRUE(ClickButton(StartButton(app)));
    std::wstring first;
    ASSERT_TRUE(WaitFor([&] { return !(first = Cell(list, letter)).empty(); }, 10000))
        << "no time after the first write";
    EXPECT_TRUE(Matches(first, L"1[.,][0-9] s")) << support::Narrow(first);
    EXPECT_EQ(app.Status().find(L"woke up"), std::wstring::npos) << support::Narrow(app.Status());

    // The next write, one interval after a written cycle, woke the drive up.
    std::wstring cell;
    ASSERT_TRUE(WaitFor(
        [&] {
            cell = Cell(list, letter);
            return cell.ends_with(L"\u25B2");
        },
        kIntervalDeadlineMs))
        << "no mark within " << kIntervalDeadlineMs << " ms; the cell says " << support::Narrow(cell);
    EXPECT_TRUE(Matches(cell, L"1[.,][0-9] s \u25B2")) << support::Narrow(cell);
    const std::wstring duration = cell.substr(0, cell.size() - 2);
    const std::wstring advice = std::wstring(1, letter) + L": woke up (" + duration + L"): try a shorter interval";
    std::wstring status;
    EXPECT_TRUE(WaitFor(
        [&] {
            status = app.Status();
            return status.ends_with(L"   " + advice);
        },
        3000))
        << support::Narrow(status);
    EXPECT_GT(status.size(), advice.size() + 3) << "no stamp before the advice";
}

}  // namespace
}  // namespace dw::e2e
