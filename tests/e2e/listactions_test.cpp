// The drive list's context menu as a user reaches it (right click on a row, then the keyboard):
// Open File and Open Folder Location start the system's own Notepad and Explorer.
#include <gtest/gtest.h>

#include <string>

#include "app/mainids.h"
#include "driver.h"
#include "support.h"

namespace dw::e2e {
namespace {

using support::BesideTests;

// Places in the context menu, separators not counted.
constexpr int kOpenFolderLocation = 1;
constexpr int kOpenFile = 2;

struct PlantedCase {
    const char* name;
    int item;                    // the context menu item chosen
    const wchar_t* program;      // what it starts, also planted beside dvwake.exe
    const wchar_t* windowClass;  // the window of the system's program
    const wchar_t* titlePart;    // and a part of its title that names what was opened
};

void PrintTo(const PlantedCase& c, std::ostream* out) { *out << c.name; }

class PlantedProgramTest : public testing::TestWithParam<PlantedCase> {};

// The file or its folder is shown by the system's own program; a program of the same name beside
// dvwake.exe (also its working folder here) is never the one started.
TEST_P(PlantedProgramTest, OpensInTheSystemsProgramNotInOneBesideTheExecutable) {
    const PlantedCase& c = GetParam();
    WineDrive drive(L'D', "backup");
    ASSERT_TRUE(CreateDirectoryW(drive.Path(L"QUARVEL").c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(drive.Path(L"QUARVEL\\Drivewake.txt"), "1/2/2026 3:04:05 PM\r\n"));
    AppProcess app;
    const std::wstring planted = app.Folder() + c.program;
    ASSERT_TRUE(CopyFileW(BesideTests(L"planted.exe").c_str(), planted.c_str(), FALSE))
        << "cannot plant " << testing::PrintToString(planted) << " (error " << GetLastError() << ")";
    ListView list = app.DriveList();
    int row = -1;
    ASSERT_TRUE(WaitFor([&] { return (row = list.FindDriveRow(L'D')) >= 0; }, 4000));

    app.ChooseListMenuItem(row, c.item);
    HWND shown = FindTopWindow(0, c.windowClass, L"", kWindowTimeoutMs);
    EXPECT_NE(shown, nullptr) << "the system's " << testing::PrintToString(c.program) << " did not start";
    if (shown) {
        EXPECT_NE(WindowText(shown).find(c.titlePart), std::wstring::npos) << testing::PrintToString(WindowText(shown));
        PostMessageW(shown, WM_CLOSE, 0, 0);
    }
    EXPECT_EQ(FileAttributes(planted + L".ran"), INVALID_FILE_ATTRIBUTES) << "the planted copy ran";
}

INSTANTIATE_TEST_SUITE_P(
    ListMenu, PlantedProgramTest,
    testing::Values(PlantedCase{"OpenFile", kOpenFile, L"notepad.exe", L"Notepad", L"Drivewake.txt"},
                    PlantedCase{"OpenFolderLocation", kOpenFolderLocation, L"explorer.exe", L"ExplorerWClass",
                                L"QUARVEL"}),
    [](const testing::TestParamInfo<PlantedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dw::e2e
