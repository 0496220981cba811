// Start-up, the drive list and the single instance, seen from outside the running program.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "app/mainids.h"
#include "driver.h"

namespace dw::e2e {
namespace {

constexpr wchar_t kCaption[] = L"QUARVEL - Drivewake";

struct CaptionCase {
    const char* name;
    const char* settingsIni;
    const wchar_t* driveColumn;  // proves whether the language was loaded
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name for the
// parameter in its messages, in place of a dump of the struct.
void PrintTo(const CaptionCase& c, std::ostream* out) { *out << c.name; }

class CaptionTest : public testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionTest, CaptionIsTheFullNameWhateverTheLanguage) {
    AppProcess::Options options;
    // An empty text leaves the option at its default, so the English case starts without settings
    // of its own.
    if (*GetParam().settingsIni) options.settingsIni = GetParam().settingsIni;
    AppProcess app(options);

    EXPECT_EQ(WindowText(app.MainWindow()), kCaption);
    // The caption is expected to be the same for both cases, so it can't tell whether German was
    // really in use. The first column can: "Laufwerk" appears if the language file was loaded,
    // "Drive" if it was not.
    EXPECT_EQ(app.DriveList().ColumnCaption(0), GetParam().driveColumn);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, CaptionTest,
    testing::Values(CaptionCase{"English", "", L"Drive"},
                    CaptionCase{"German", "[Settings]\r\nLanguageFile=German.lang.txt\r\n", L"Laufwerk"}),
    [](const testing::TestParamInfo<CaptionCase>& info) { return std::string(info.param.name); });

struct LabelCase {
    const char* name;
    std::string label;
    const wchar_t* caption;
};

void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.name; }

class DriveRowTest : public testing::TestWithParam<LabelCase> {};

TEST_P(DriveRowTest, ReadyDriveIsListedWithItsLabelAndDefaultFile) {
    // Both drives are declared before the app, so they exist when it starts and, as locals are
    // destroyed in reverse order, outlast it.
    WineDrive backup(L'D', GetParam().label);
    WineDrive notReady(L'R', WineDrive::Dangling);
    AppProcess app;
    ListView list = app.DriveList();

    // A fatal check, because a missing row gives a negative index that the reads below would go on
    // to use.
    ASSERT_TRUE(WaitFor([&] { return list.FindDriveRow(L'D') >= 0; }, 2000))
        << "rows: " << testing::PrintToString(list.RowLetters());
    int row = list.FindDriveRow(L'D');
    // The label is expected in capitals between brackets: "backup" gives "D: [BACKUP]", and an
    // empty label still keeps its brackets, "D: []".
    EXPECT_EQ(list.RowText(row, 0), GetParam().caption);
    EXPECT_EQ(list.RowText(row, 1), L"D:\\QUARVEL\\Drivewake.txt");

    // Rows follow the system's (alphabetical) order, and a drive that is not ready has none.
    std::wstring letters = list.RowLetters();
    std::string shown = testing::PrintToString(letters);
    EXPECT_EQ(letters.find(L'R'), std::wstring::npos) << shown;
    EXPECT_NE(letters.find(L'C'), std::wstring::npos) << shown;
    EXPECT_TRUE(std::is_sorted(letters.begin(), letters.end())) << shown;
    // In sorted letters equal ones stand side by side, so this finds a drive listed twice: "CDD"
    // would fail, "CD" passes.
    EXPECT_EQ(std::adjacent_find(letters.begin(), letters.end()), letters.end()) << shown;
}

INSTANTIATE_TEST_SUITE_P(Labels, DriveRowTest,
                         testing::Values(LabelCase{"LowerCaseLabel", "backup", L"D: [BACKUP]"},
                                         LabelCase{"NoLabel", "", L"D: []"}),
                         [](const testing::TestParamInfo<LabelCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DriveListTest, FollowsDrivesThatComeAndGoWhileRunning) {
    AppProcess app;
    ListView list = app.DriveList();
    // E must be free at the start. Were it already listed, the first wait below would succeed at
    // once and prove nothing about the new drive.
    ASSERT_EQ(list.FindDriveRow(L'E'), -1);

    WineDrive drive(L'E', "hot");
    ASSERT_TRUE(WaitFor([&] { return list.FindDriveRow(L'E') >= 0; }, 3000)) << "new drive not listed";
    EXPECT_EQ(list.RowText(list.FindDriveRow(L'E'), 0), L"E: [HOT]");

    drive.SetReady(false);  // medium taken out: the letter stays, the drive is not ready
    EXPECT_TRUE(WaitFor([&] { return list.FindDriveRow(L'E') < 0; }, 3000)) << "drive without medium still listed";

    drive.SetReady(true);
    // This row is also the starting point for the last step: if it had not come back, the wait
    // after Unmap would pass without a removal being seen.
    EXPECT_TRUE(WaitFor([&] { return list.FindDriveRow(L'E') >= 0; }, 3000)) << "medium put back, drive not listed";

    drive.Unmap();
    EXPECT_TRUE(WaitFor([&] { return list.FindDriveRow(L'E') < 0; }, 3000)) << "removed drive still listed";
}

TEST(SingleInstanceTest, SecondStartWarnsAndEndsWhileTheFirstRunsOn) {
    AppProcess first;
    std::unique_ptr<Process> second = first.StartAnother();

    // The search goes by the second process's id, so a box of the first instance can't be mistaken
    // for this one.
    HWND box = FindMessageBox(second->Pid(), L"Warning", kWindowTimeoutMs);
    ASSERT_NE(box, nullptr) << "no warning box from the second start";
    EXPECT_EQ(MessageBoxText(box), L"Application is already running!");
    // Checked while the box is still open, before OK lets the second process end and takes its
    // windows with it.
    EXPECT_EQ(FindMainWindow(second->Pid()), nullptr) << "the second start created a main window";

    ASSERT_TRUE(PressButton(box, IDOK)) << "the warning box has no OK button";
    std::optional<DWORD> exitCode = second->ExitCode(kCloseTimeoutMs);
    ASSERT_TRUE(exitCode.has_value()) << "the second start did not end after OK";
    EXPECT_EQ(*exitCode, 0u);

    EXPECT_TRUE(first.Proc().Running());
    // Finding the same handle as before shows that the first instance kept its window and did not
    // make a new one.
    EXPECT_EQ(FindMainWindow(first.Pid()), first.MainWindow());
    EXPECT_EQ(WindowText(first.MainWindow()), kCaption);  // still answering messages
}

// A stored interval is shown and used, not written back: a settings file that cannot be written
// does not matter at start-up.
TEST(StartupTest, StoredIntervalIsShownWithoutWritingTheSettingsBack) {
    AppProcess app;
    // The first run has to end before the file is replaced, so that nothing it saves on closing
    // can overwrite the prepared bytes.
    ASSERT_TRUE(app.Close());
    const std::wstring ini = app.Folder() + L"settings.ini";
    ASSERT_TRUE(WriteFileBytes(ini, "\xEF\xBB\xBF[Settings]\r\nInterval=60\r\n\r\n"));
    // With the read-only attribute set, an attempt to write the file fails; the check for a
    // message box below looks for a report of that.
    ASSERT_TRUE(SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_READONLY));

    AppProcess::Options options;
    // Start-up is left for the test to wait for, so a program that doesn't come up is reported by
    // the expectation below.
    options.wait = AppProcess::Wait::Nothing;
    app.Relaunch(options);
    EXPECT_NE(app.WaitForMainWindow(kWindowTimeoutMs, true), nullptr) << "the program did not start";
    EXPECT_EQ(FindMessageBox(app.Pid(), L"Drivewake", 1000), nullptr) << "start-up reported a write";
    EXPECT_EQ(WindowText(app.Control(mainids::SpinEdit1Edit)), L"60");
    // Compared byte for byte, with the byte order mark and the blank last line, so a rewrite that
    // kept the value but changed the layout would show too.
    EXPECT_EQ(ReadFileBytes(ini), "\xEF\xBB\xBF[Settings]\r\nInterval=60\r\n\r\n");
    // Windows refuses to delete a read-only file, so the attribute is cleared again. The checks
    // since it was set are non-fatal, so this line is reached even when one of them fails.
    SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A keyboard user starts in the drive list: no Tab first.
TEST(StartupTest, DriveListHasTheKeyboardFocusAtStartUp) {
    AppProcess app;
    HWND list = app.Control(mainids::CheckListBox1);
    ASSERT_NE(list, nullptr);
    // GetFocus sees just the calling thread's own windows; the focus in another process has to be
    // asked for by the id of the thread that owns the window.
    const DWORD thread = GetWindowThreadProcessId(app.MainWindow(), nullptr);
    auto focused = [&]() -> HWND {
        GUITHREADINFO info{};
        // GetGUIThreadInfo fails unless the structure's size is filled in first.
        info.cbSize = sizeof info;
        // A failed query counts as no focus, so the wait below simply asks again.
        return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
    };
    EXPECT_TRUE(WaitFor([&] { return focused() == list; }, 3000)) << "the focus is on " << focused();
}

}  // namespace
}  // namespace dw::e2e
