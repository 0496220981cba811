// The main window's option toggles, autostart, the "/auto" switch, hiding to the notification
// area and the language of the window's texts, seen from outside the running program.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/mainids.h"
#include "driver.h"
#include "../common/runkey.h"
#include "../common/settingsfile.h"

namespace dw::e2e {
namespace {

using winebed::IniValue;
using winebed::RunValue;
using winebed::RunValueCleaner;
using winebed::SetRunValue;

constexpr wchar_t kCaption[] = L"QUARVEL - Drivewake";

// ---- helpers ----

std::string Show(const std::optional<std::string>& value) { return value ? "\"" + *value + "\"" : "<absent>"; }

std::wstring AutostartCommandOf(const AppProcess& app) { return L"\"" + app.ExePath() + L"\" /auto"; }

// Icon IDs tried for the icons of a window; the program uses a small one.
constexpr UINT kIconIds = 64;

NOTIFYICONDATAW IconOf(HWND window, UINT id) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = id;
    return data;
}

// Whether the notification area holds an icon of `window`: a modification that changes nothing
// succeeds only for an icon that is there. (With no taskbar under Xvfb, Wine's explorer.exe keeps
// the icons in a stand-in window of class "__winex11_standalone_tray".)
bool TrayIconShown(HWND window) {
    for (UINT id = 0; id < kIconIds; ++id) {
        NOTIFYICONDATAW data = IconOf(window, id);
        if (Shell_NotifyIconW(NIM_MODIFY, &data)) return true;
    }
    return false;
}

enum class Placement { Normal, Minimised, InTray };

// Shown and restored; minimised to the taskbar (still a visible window); or hidden with a tray icon.
bool IsPlaced(HWND main, Placement placement) {
    bool visible = IsWindowVisible(main), iconic = IsIconic(main), tray = TrayIconShown(main);
    switch (placement) {
    case Placement::Normal: return visible && !iconic && !tray;
    case Placement::Minimised: return visible && iconic && !tray;
    case Placement::InTray: return !visible && tray;
    }
    return false;
}

std::string DescribePlacement(HWND main) {
    return "visible=" + std::to_string(IsWindowVisible(main) != 0) + " iconic=" + std::to_string(IsIconic(main) != 0) +
           " tray icon=" + std::to_string(TrayIconShown(main));
}

std::wstring ButtonText(const AppProcess& app) { return WindowText(app.Control(mainids::BitBtn1)); }

template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// ---- plain toggles ----

struct ToggleCase {
    const char* name;
    int command;
    const char* key;
    const char* storedAtStart;  // value of the key in settings.ini at start, nullptr for none
    const char* first;          // the key after one command
    const char* second;         // and after a second one
    bool autostartFirst;        // Minimize at Startup belongs to autostart
};

void PrintTo(const ToggleCase& c, std::ostream* out) { *out << c.name; }

class OptionsToggleTest : public testing::TestWithParam<ToggleCase> {};

TEST_P(OptionsToggleTest, EachCommandFlipsTheTickAndStoresIt) {
    const ToggleCase& c = GetParam();
    RunValueCleaner cleaner;
    AppProcess::Options options;
    if (c.storedAtStart) options.settingsIni = std::string("[Settings]\r\n") + c.key + "=" + c.storedAtStart + "\r\n";
    AppProcess app(options);
    if (c.autostartFirst) {
        ASSERT_TRUE(app.SendCommand(mainids::Autostartatstartup1));
    }

    ASSERT_TRUE(app.SendCommand(c.command));
    EXPECT_EQ(Show(app.Setting(c.key)), Show(std::string(c.first)));
    ASSERT_TRUE(app.SendCommand(c.command));
    EXPECT_EQ(Show(app.Setting(c.key)), Show(std::string(c.second)));
}

INSTANTIATE_TEST_SUITE_P(
    Options, OptionsToggleTest,
    testing::Values(
        ToggleCase{"MinimizeAtStartup", mainids::StartMinimized1, "MinimizeStartup", nullptr, "ON", "OFF", true},
        ToggleCase{"MinimizeAtStartupStoredOn", mainids::StartMinimized1, "MinimizeStartup", "ON", "OFF", "ON", true},
        ToggleCase{"AutoHide", mainids::AutoHideTemporaryFile1, "Hidden", nullptr, "ON", "OFF", false},
        ToggleCase{"AutoHideStoredOn", mainids::AutoHideTemporaryFile1, "Hidden", "ON", "OFF", "ON", false},
        ToggleCase{"AutoRefresh", mainids::RefreshDeviceList1, "RefreshDrives", nullptr, "OFF", "ON", false},
        ToggleCase{"AutoRefreshStoredOff", mainids::RefreshDeviceList1, "RefreshDrives", "OFF", "ON", "OFF", false},
        ToggleCase{"SystemTray", mainids::MinimizetoSystemTray1, "MinimizeToSystemTray", nullptr, "ON", "OFF", false},
        // Any stored value but exactly "OFF" ticks Minimize to System Tray.
        ToggleCase{"SystemTrayStoredLowerCaseOn", mainids::MinimizetoSystemTray1, "MinimizeToSystemTray", "on", "OFF",
                   "ON", false},
        ToggleCase{"ShowErrors", mainids::ShowErrors1, "ShowErrors", nullptr, "ON", "OFF", false},
        ToggleCase{"ShowErrorsStoredOn", mainids::ShowErrors1, "ShowErrors", "ON", "OFF", "ON", false},
        ToggleCase{"ShowWriteTimes", mainids::ShowWriteTimes1, "ShowWriteTimes", nullptr, "ON", "OFF", false},
        ToggleCase{"ShowWriteTimesStoredOn", mainids::ShowWriteTimes1, "ShowWriteTimes", "ON", "OFF", "ON", false},
        ToggleCase{"PauseOnBattery", mainids::PauseOnBattery1, "PauseOnBattery", nullptr, "ON", "OFF", false},
        // Only exactly "ON" ticks it.
        ToggleCase{"PauseOnBatteryStoredLowerCaseOn", mainids::PauseOnBattery1, "PauseOnBattery", "on", "ON", "OFF",
                   false}),
    CaseName<ToggleCase>);

TEST(OptionsTest, AutoDeleteTurnsAutoHideOffAndLeavesItOff) {
    AppProcess::Options options;
    options.settingsIni = "[Settings]\r\nHidden=ON\r\n";
    AppProcess app(options);

    ASSERT_TRUE(app.SendCommand(mainids::AutoDeleteTemporaryFile1));
    EXPECT_EQ(Show(app.Setting("AutoDelete")), Show("ON"));
    EXPECT_EQ(Show(app.Setting("Hidden")), Show("OFF"));

    ASSERT_TRUE(app.SendCommand(mainids::AutoDeleteTemporaryFile1));
    EXPECT_EQ(Show(app.Setting("AutoDelete")), Show("OFF"));
    EXPECT_EQ(Show(app.Setting("Hidden")), Show("OFF")) << "turning Auto-Delete off touched Auto-Hide";

    // Auto-Hide was unticked along the way: its next command ticks it.
    ASSERT_TRUE(app.SendCommand(mainids::AutoHideTemporaryFile1));
    EXPECT_EQ(Show(app.Setting("Hidden")), Show("ON"));
}

TEST(OptionsTest, DriveListFollowsNewDrivesOnlyWhileAutoRefreshIsOn) {
    AppProcess app;
    ListView list = app.DriveList();
    ASSERT_EQ(list.FindDriveRow(L'G'), -1);

    ASSERT_TRUE(app.SendCommand(mainids::RefreshDeviceList1));
    WineDrive drive(L'G', "late");
    EXPECT_FALSE(WaitFor([&] { return list.FindDriveRow(L'G') >= 0; }, 3000))
        << "a drive mapped with Auto-Refresh off was listed";

    ASSERT_TRUE(app.SendCommand(mainids::RefreshDeviceList1));
    EXPECT_TRUE(WaitFor([&] { return list.FindDriveRow(L'G') >= 0; }, 3000))
        << "Auto-Refresh turned on again, the new drive is not listed";
}

// ---- autostart ----

TEST(AutostartTest, StoresAQuotedCommandAndRemovesItWithMinimizeAtStartup) {
    RunValueCleaner cleaner;
    AppProcess::Options options;
    options.folderPrefix = L"dw e2e ";  // a blank in the path, as under "Program Files"
    AppProcess app(options);
    ASSERT_NE(app.ExePath().find(L' '), std::wstring::npos);

    ASSERT_TRUE(app.SendCommand(mainids::Autostartatstartup1));
    std::optional<std::wstring> value = RunValue();
    ASSERT_TRUE(value.has_value()) << "no Run value after turning autostart on";
    EXPECT_EQ(*value, AutostartCommandOf(app));
    // What the system does with it at logon: the program's path and one argument, "/auto".
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(value->c_str(), &argc);
    ASSERT_NE(argv, nullptr);
    ASSERT_EQ(argc, 2);
    EXPECT_EQ(std::wstring(argv[0]), app.ExePath());
    EXPECT_EQ(std::wstring(argv[1]), L"/auto");
    LocalFree(argv);

    ASSERT_TRUE(app.SendCommand(mainids::StartMinimized1));
    ASSERT_EQ(Show(app.Setting("MinimizeStartup")), Show("ON"));

    ASSERT_TRUE(app.SendCommand(mainids::Autostartatstartup1));
    EXPECT_FALSE(RunValue().has_value()) << "Run value left after turning autostart off";
    EXPECT_EQ(Show(app.Setting("MinimizeStartup")), Show("OFF"));
}

// The Run value at start, as a function of the path the program runs from.
using RunValueAtStart = std::function<std::optional<std::wstring>(const std::wstring& exePath)>;

struct RunValueCase {
    const char* name;
    RunValueAtStart atStart;
    bool onAtStart;  // what the program must take it for: the value starts this copy
};

void PrintTo(const RunValueCase& c, std::ostream* out) { *out << c.name; }

class AutostartStateTest : public testing::TestWithParam<RunValueCase> {};

std::wstring Upper(std::wstring text) {
    CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// The state shows in what the next command does: turning autostart on writes this copy's value
// (over another copy's); turning it off removes it and unticks Minimize at Startup, whose key
// says "ON".
TEST_P(AutostartStateTest, RunValueAtStartDecidesWhatTheCommandDoes) {
    const RunValueCase& c = GetParam();
    RunValueCleaner cleaner;
    AppProcess::Options options;
    options.settingsIni = "[Settings]\r\nMinimizeStartup=ON\r\n";
    options.folderPrefix = L"dw-e2e-\u00e9t\u00e9 ";  // letters with an upper case beyond ASCII
    options.beforeStart = [&](const std::wstring& exePath) {
        if (std::optional<std::wstring> value = c.atStart(exePath)) {
            ASSERT_TRUE(SetRunValue(*value));
        }
    };
    AppProcess app(options);

    ASSERT_TRUE(app.SendCommand(mainids::Autostartatstartup1));
    if (c.onAtStart) {
        EXPECT_FALSE(RunValue().has_value()) << "autostart was taken for off";
        EXPECT_EQ(Show(app.Setting("MinimizeStartup")), Show("OFF"));
    } else {
        EXPECT_EQ(RunValue(), AutostartCommandOf(app)) << "autostart was taken for on";
        EXPECT_EQ(Show(app.Setting("MinimizeStartup")), Show("ON"));
    }
}

std::optional<std::wstring> Value(std::wstring text) { return text; }

INSTANTIATE_TEST_SUITE_P(
    Autostart, AutostartStateTest,
    testing::Values(
        RunValueCase{"RemovedOutside", [](const std::wstring&) { return std::optional<std::wstring>(); }, false},
        RunValueCase{"Empty", [](const std::wstring&) { return Value(L""); }, false},
        // An installed copy and a portable one share the value's name.
        RunValueCase{"AnotherCopy", [](const std::wstring&) { return Value(L"\"C:\\Elsewhere\\dvwake.exe\" /auto"); },
                     false},
        RunValueCase{"ThisCopyWithoutAuto", [](const std::wstring& exe) { return Value(L"\"" + exe + L"\""); }, false},
        RunValueCase{"ThisCopy", [](const std::wstring& exe) { return Value(L"\"" + exe + L"\" /auto"); }, true},
        RunValueCase{"ThisCopyInOtherLetterCase",
                     [](const std::wstring& exe) { return Value(Upper(L"\"" + exe + L"\" /auto")); }, true}),
    CaseName<RunValueCase>);

// Another copy that takes autostart over while this one runs keeps it when this one unticks.
TEST(AutostartTest, UntickingLeavesAValueThatAnotherCopyWroteMeanwhile) {
    RunValueCleaner cleaner;
    AppProcess app;
    ASSERT_TRUE(app.SendCommand(mainids::Autostartatstartup1));
    ASSERT_EQ(RunValue(), AutostartCommandOf(app));
    ASSERT_TRUE(app.SendCommand(mainids::StartMinimized1));

    const std::wstring theirs = L"\"C:\\Users\\Public\\Drivewake\\dvwake.exe\" /auto";
    ASSERT_TRUE(SetRunValue(theirs));
    ASSERT_TRUE(app.SendCommand(mainids::Autostartatstartup1));
    EXPECT_EQ(RunValue(), theirs) << "the other copy's autostart was removed";
    EXPECT_EQ(Show(app.Setting("MinimizeStartup")), Show("OFF"));
    // Ticked again, this copy takes it back.
    ASSERT_TRUE(app.SendCommand(mainids::Autostartatstartup1));
    EXPECT_EQ(RunValue(), AutostartCommandOf(app));
}

// Minimize at Startup belongs to autostart: a user can choose it in the menu only while autostart
// is on. Both items are chosen through the real menu, where Enter on a disabled item does nothing.
TEST(AutostartMenuTest, MinimizeAtStartupCanBeChosenOnlyWhileAutostartIsOn) {
    RunValueCleaner cleaner;
    AppProcess app;
    app.ChooseMenuItem(menu::StartMinimized1);
    EXPECT_EQ(Show(app.Setting("MinimizeStartup")), Show(std::nullopt)) << "chosen with autostart off";

    app.ChooseMenuItem(menu::Autostartatstartup1);
    ASSERT_TRUE(RunValue().has_value()) << "autostart was not turned on";
    app.ChooseMenuItem(menu::StartMinimized1);
    EXPECT_EQ(Show(app.Setting("MinimizeStartup")), Show("ON")) << "not chosen with autostart on";

    app.ChooseMenuItem(menu::Autostartatstartup1);
    ASSERT_FALSE(RunValue().has_value()) << "autostart was not turned off";
    EXPECT_EQ(Show(app.Setting("MinimizeStartup")), Show("OFF"));
    app.ChooseMenuItem(menu::StartMinimized1);
    EXPECT_EQ(Show(app.Setting("MinimizeStartup")), Show("OFF")) << "chosen after autostart went off";
}

// With a settings file that cannot be written, turning autostart off still unticks and disables
// Minimize at Startup; the failed store of its "OFF" is reported afterwards.
TEST(AutostartMenuTest, ReadOnlySettingsStillDisableMinimizeAtStartupAndTheFailureIsShown) {
    RunValueCleaner cleaner;
    AppProcess::Options options;
    options.settingsIni = "[Settings]\r\nMinimizeStartup=OFF\r\n";
    // Autostart is on at start.
    options.beforeStart = [](const std::wstring& exe) { ASSERT_TRUE(SetRunValue(L"\"" + exe + L"\" /auto")); };
    AppProcess app(options);
    app.ChooseMenuItem(menu::StartMinimized1);
    ASSERT_EQ(Show(app.Setting("MinimizeStartup")), Show("ON")) << "not chosen with autostart on at start";

    const std::wstring ini = app.Folder() + L"settings.ini";
    const std::optional<std::string> before = ReadFileBytes(ini);
    ASSERT_TRUE(SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_READONLY));
    app.ChooseMenuItem(menu::Autostartatstartup1);
    HWND box = FindMessageBox(app.Pid(), L"Drivewake", kWindowTimeoutMs);
    ASSERT_NE(box, nullptr) << "the failed write was not reported";
    EXPECT_NE(MessageBoxText(box).find(L"settings.ini"), std::wstring::npos) << "the report does not name the file";
    ASSERT_TRUE(PressButton(box, IDOK));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }, kCloseTimeoutMs));
    EXPECT_FALSE(RunValue().has_value()) << "autostart was not turned off";

    // Chosen now, Minimize at Startup would try to store its tick and report the failure again.
    app.ChooseMenuItem(menu::StartMinimized1);
    EXPECT_EQ(FindMessageBox(app.Pid(), L"", 0), nullptr) << "Minimize at Startup stayed enabled";
    EXPECT_EQ(ReadFileBytes(ini), before) << "the read-only settings file changed";
    SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// ---- command line ----

TEST(CommandLineTest, AutoStartsWritingWithoutAClick) {
    WineDrive drive(L'D', "backup");
    AppProcess::Options options;
    options.arguments = L"/AUTO";
    options.settingsIni = "[Settings]\r\nDrive=D\r\nInterval=10\r\n";
    AppProcess app(options);
    const std::wstring file = L"QUARVEL\\Drivewake.txt";

    ASSERT_TRUE(WaitFor([&] { return ButtonText(app) == L"STOP"; }, 3000))
        << "button: " << testing::PrintToString(ButtonText(app));
    ULONGLONG started = GetTickCount64();
    int row = app.DriveList().FindDriveRow(L'D');
    ASSERT_GE(row, 0);
    EXPECT_TRUE(app.DriveList().IsChecked(row)) << "the stored tick was not restored";
    EXPECT_FALSE(drive.ReadFile(file).has_value()) << "written at once; the first write is one interval later";

    ASSERT_TRUE(WaitFor([&] { return drive.ReadFile(file).has_value(); }, 15000)) << "nothing written within 15 s";
    EXPECT_GE(GetTickCount64() - started, 9000u) << "written before the 10 s interval was over";
    EXPECT_EQ(ButtonText(app), L"STOP");
}

struct SwitchCase {
    const char* name;
    const wchar_t* arguments;
    bool starts;
};

void PrintTo(const SwitchCase& c, std::ostream* out) { *out << c.name; }

class CommandLineSwitchTest : public testing::TestWithParam<SwitchCase> {};

TEST_P(CommandLineSwitchTest, OnlyAutoAsFirstArgumentStarts) {
    AppProcess::Options options;
    options.arguments = GetParam().arguments;
    AppProcess app(options);
    // The command line is looked at 100 ms after the window is first shown.
    bool started = WaitFor([&] { return ButtonText(app) == L"STOP"; }, 1500);
    EXPECT_EQ(started, GetParam().starts) << "button: " << testing::PrintToString(ButtonText(app));
}

INSTANTIATE_TEST_SUITE_P(CommandLine, CommandLineSwitchTest,
                         testing::Values(SwitchCase{"LowerCase", L"/auto", true},
                                         SwitchCase{"MixedCase", L"/aUtO", true},
                                         SwitchCase{"Hyphen", L"-auto", false},
                                         SwitchCase{"NoSlash", L"auto", false},
                                         SwitchCase{"SecondArgument", L"x /auto", false}),
                         CaseName<SwitchCase>);

struct StartPlacementCase {
    const char* name;
    const char* settingsIni;
    const wchar_t* arguments;
    Placement placement;
};

void PrintTo(const StartPlacementCase& c, std::ostream* out) { *out << c.name; }

class CommandLinePlacementTest : public testing::TestWithParam<StartPlacementCase> {};

TEST_P(CommandLinePlacementTest, MinimizeAtStartupActsOnlyWithAuto) {
    const StartPlacementCase& c = GetParam();
    AppProcess::Options options;
    options.arguments = c.arguments;
    options.settingsIni = c.settingsIni;
    options.wait = AppProcess::Wait::Created;  // a start into the tray may never be seen shown
    AppProcess app(options);
    HWND main = app.MainWindow();

    if (c.placement == Placement::Normal) {
        ASSERT_TRUE(app.WaitForMainWindow(kWindowTimeoutMs, true));
        EXPECT_FALSE(WaitFor([&] { return !IsPlaced(main, Placement::Normal); }, 1500)) << DescribePlacement(main);
    } else {
        EXPECT_TRUE(WaitFor([&] { return IsPlaced(main, c.placement) && ButtonText(app) == L"STOP"; }, 5000))
            << DescribePlacement(main);
    }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, CommandLinePlacementTest,
    testing::Values(StartPlacementCase{"IntoTheTray", "[Settings]\r\nMinimizeStartup=ON\r\nMinimizeToSystemTray=ON\r\n",
                                       L"/auto", Placement::InTray},
                    StartPlacementCase{"ToTheTaskbar", "[Settings]\r\nMinimizeStartup=ON\r\n", L"/auto",
                                       Placement::Minimised},
                    StartPlacementCase{"WithoutAuto", "[Settings]\r\nMinimizeStartup=ON\r\nMinimizeToSystemTray=ON\r\n",
                                       L"", Placement::Normal}),
    CaseName<StartPlacementCase>);

TEST(CommandLineTest, WindowBroughtBackFromTheTrayStaysShown) {
    AppProcess::Options options;
    options.arguments = L"/auto";
    options.settingsIni = "[Settings]\r\nMinimizeStartup=ON\r\nMinimizeToSystemTray=ON\r\n";
    options.wait = AppProcess::Wait::Created;
    AppProcess app(options);
    HWND main = app.MainWindow();
    ASSERT_TRUE(WaitFor([&] { return IsPlaced(main, Placement::InTray); }, 5000)) << DescribePlacement(main);

    ASSERT_TRUE(app.SendCommand(mainids::ShowWindow1));
    EXPECT_TRUE(WaitFor([&] { return IsPlaced(main, Placement::Normal); }, 3000)) << DescribePlacement(main);
    // Showing the window again must not act on "/auto" a second time.
    EXPECT_FALSE(WaitFor([&] { return !IsPlaced(main, Placement::Normal); }, 1500)) << DescribePlacement(main);
    EXPECT_EQ(ButtonText(app), L"STOP");
}

// ---- tray ----

enum class MinimiseBy { ShowWindow, SysCommand };

struct MinimiseCase {
    const char* name;
    bool toTray;
    MinimiseBy by;
};

void PrintTo(const MinimiseCase& c, std::ostream* out) { *out << c.name; }

class TrayMinimiseTest : public testing::TestWithParam<MinimiseCase> {};

TEST_P(TrayMinimiseTest, MinimisingHidesToTheTrayOnlyWithTheOption) {
    const MinimiseCase& c = GetParam();
    AppProcess::Options options;
    options.settingsIni = std::string("[Settings]\r\nMinimizeToSystemTray=") + (c.toTray ? "ON" : "OFF") + "\r\n";
    AppProcess app(options);
    HWND main = app.MainWindow();
    ASSERT_TRUE(IsPlaced(main, Placement::Normal)) << DescribePlacement(main);

    if (c.by == MinimiseBy::ShowWindow) {
        ShowWindow(main, SW_MINIMIZE);
    } else {
        DWORD_PTR result = 0;
        ASSERT_TRUE(SendMessageTimeoutW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0, SMTO_NORMAL, kSendTimeoutMs, &result));
    }
    Placement expected = c.toTray ? Placement::InTray : Placement::Minimised;
    ASSERT_TRUE(WaitFor([&] { return IsPlaced(main, expected); }, 3000)) << DescribePlacement(main);
    if (!c.toTray) return;

    ASSERT_TRUE(app.SendCommand(mainids::ShowWindow1));
    EXPECT_TRUE(WaitFor([&] { return IsPlaced(main, Placement::Normal); }, 3000)) << DescribePlacement(main);
}

INSTANTIATE_TEST_SUITE_P(Tray, TrayMinimiseTest,
                         testing::Values(MinimiseCase{"ShowWindowToTray", true, MinimiseBy::ShowWindow},
                                         MinimiseCase{"SysCommandToTray", true, MinimiseBy::SysCommand},
                                         MinimiseCase{"SysCommandToTaskbar", false, MinimiseBy::SysCommand}),
                         CaseName<MinimiseCase>);

// Explorer tells every window "TaskbarCreated" when it has restarted with an empty notification
// area. Wine never sends it, so the test empties the area itself and then sends the message.
TEST(TrayTest, TaskbarCreatedPutsTheIconBack) {
    AppProcess::Options options;
    options.settingsIni = "[Settings]\r\nMinimizeToSystemTray=ON\r\n";
    AppProcess app(options);
    HWND main = app.MainWindow();
    ShowWindow(main, SW_MINIMIZE);
    ASSERT_TRUE(WaitFor([&] { return IsPlaced(main, Placement::InTray); }, 3000)) << DescribePlacement(main);

    // Remove the program's icon behind its back, whatever its ID.
    bool removed = false;
    for (UINT id = 0; id < kIconIds && !removed; ++id) {
        NOTIFYICONDATAW data = IconOf(main, id);
        removed = Shell_NotifyIconW(NIM_DELETE, &data) != 0;
    }
    ASSERT_TRUE(removed) << "no icon of the main window found in the notification area";
    ASSERT_FALSE(TrayIconShown(main));

    UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    ASSERT_NE(taskbarCreated, 0u);
    DWORD_PTR result = 0;
    ASSERT_TRUE(SendMessageTimeoutW(main, taskbarCreated, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &result));
    EXPECT_TRUE(WaitFor([&] { return TrayIconShown(main); }, 3000)) << "the icon was not added again";
    EXPECT_FALSE(IsWindowVisible(main)) << "the window left the tray";
}

// ---- language ----

struct LanguageCase {
    const char* name;
    const char* settingsIni;
    Environment environment;
    const wchar_t* driveColumn;
    const wchar_t* locationColumn;
    const wchar_t* intervalLabel;
    const wchar_t* hintTitle;  // the hint panel (shown to administrators, as under Wine)
    const wchar_t* runningButton;
};

void PrintTo(const LanguageCase& c, std::ostream* out) { *out << c.name; }

class LanguageTest : public testing::TestWithParam<LanguageCase> {};

// German's "Start" is "Start": the button is checked running ("/auto"), where it reads "STOPP".
TEST_P(LanguageTest, MainWindowTextsComeFromTheChosenLanguage) {
    const LanguageCase& c = GetParam();
    AppProcess::Options options;
    options.arguments = L"/auto";
    options.settingsIni = c.settingsIni;
    options.environment = c.environment;
    AppProcess app(options);
    ListView list = app.DriveList();

    EXPECT_EQ(WindowText(app.MainWindow()), kCaption);
    EXPECT_EQ(list.ColumnCaption(0), c.driveColumn);
    EXPECT_EQ(list.ColumnCaption(1), c.locationColumn);
    EXPECT_EQ(WindowText(app.Control(mainids::Label1)), c.intervalLabel);
    EXPECT_EQ(WindowText(app.Control(mainids::LabelHintTitle)), c.hintTitle);
    EXPECT_TRUE(WaitFor([&] { return ButtonText(app) == c.runningButton; }, 3000))
        << "button: " << testing::PrintToString(ButtonText(app));

    // The language found through the display language is not stored.
    std::optional<std::string> ini = IniValue(c.settingsIni, "Settings", "LanguageFile");
    EXPECT_EQ(Show(app.Setting("LanguageFile")), Show(ini));
}

const Environment kGermanUser{{L"LC_ALL", L"de_DE.UTF-8"}};

INSTANTIATE_TEST_SUITE_P(
    Language, LanguageTest,
    testing::Values(LanguageCase{"GermanSetting", "[Settings]\r\nLanguageFile=German.lang.txt\r\n", {}, L"Laufwerk",
                                 L"Speicherort", L"Schreibintervall (Sek.):", L"HINWEIS", L"STOPP"},
                    LanguageCase{"BlankSettingGermanUser", "[Settings]\r\nLanguageFile=\r\n", kGermanUser,
                                 L"Laufwerk", L"Speicherort", L"Schreibintervall (Sek.):", L"HINWEIS", L"STOPP"},
                    // A setting naming a missing file wins over the display language.
                    LanguageCase{"MissingFileGermanUser", "[Settings]\r\nLanguageFile=Klingon.lang.txt\r\n",
                                 kGermanUser, L"Drive", L"File Location", L"Disk Write Interval (sec):", L"HINT",
                                 L"STOP"}),
    CaseName<LanguageCase>);

}  // namespace
}  // namespace dw::e2e
