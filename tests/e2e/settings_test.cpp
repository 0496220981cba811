// The settings file as the running program writes and reads it: stored ticks, file locations,
// Select All / Deselect All, the file location dialog, and Reset to Defaults with its restart.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/mainids.h"
#include "driver.h"
#include "engine/editformids.h"
#include "support.h"
#include "../common/runkey.h"

namespace dw::e2e {
namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";
constexpr DWORD kStoreMs = 3000;    // a click reaching settings.ini
constexpr DWORD kRefreshMs = 4000;  // a drive appearing in or leaving the list (1 s refresh)

// settings.ini as the program writes it: BOM, then the given sections.
std::string IniText(const std::string& sections) { return kBom + sections; }

std::optional<std::string> Settings(const AppProcess& app) { return app.ReadFolderFile(L"settings.ini"); }

bool SettingsAre(const AppProcess& app, const std::string& sections) {
    return Settings(app) == IniText(sections);
}

std::string Shown(const std::optional<std::string>& bytes) {
    return bytes ? testing::PrintToString(*bytes) : std::string("<no file>");
}

// Waits for the drive's row and returns its index, -1 after the deadline.
int WaitForRow(const ListView& list, wchar_t letter, DWORD timeoutMs = kRefreshMs) {
    int row = -1;
    WaitFor([&] { return (row = list.FindDriveRow(letter)) >= 0; }, timeoutMs);
    return row;
}

bool WaitForNoRow(const ListView& list, wchar_t letter, DWORD timeoutMs = kRefreshMs) {
    return WaitFor([&] { return list.FindDriveRow(letter) < 0; }, timeoutMs);
}


HWND ButtonWithText(HWND parent, const std::wstring& text) {
    for (HWND button : ChildrenOfClass(parent, L"Button"))
        if (WindowText(button) == text) return button;
    return nullptr;
}

// "class #id 'text'" for every child: tells what a dialog looked like when a control was missing.
std::string DescribeChildren(HWND parent) {
    std::string out;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM param) CALLBACK -> BOOL {
            auto* text = reinterpret_cast<std::string*>(param);
            *text += testing::PrintToString(ClassName(child)) + " #" + std::to_string(GetDlgCtrlID(child)) + " " +
                     testing::PrintToString(WindowText(child)) + "\n";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return out;
}

// ---- stored ticks ----

TEST(StoredTicksTest, ClicksAreStoredAtOnceAndTickTheDrivesAfterARestart) {
    WineDrive drive(L'D', "backup");
    AppProcess app;
    ListView list = app.DriveList();
    int d = WaitForRow(list, L'D');
    ASSERT_GE(d, 0);
    int c = list.FindDriveRow(L'C');
    ASSERT_GE(c, 0);
    ASSERT_EQ(Settings(app), std::nullopt) << "a start without settings wrote some";

    list.ClickCheckBox(d);
    EXPECT_TRUE(WaitFor([&] { return SettingsAre(app, "[Settings]\r\nDrive=D\r\n\r\n"); }, kStoreMs))
        << Shown(Settings(app));
    // Letters are stored in list order, not in click order.
    list.ClickCheckBox(c);
    const std::string stored = "[Settings]\r\nDrive=CD\r\n\r\n";
    ASSERT_TRUE(WaitFor([&] { return SettingsAre(app, stored); }, kStoreMs)) << Shown(Settings(app));

    ASSERT_TRUE(app.Close()) << "the program did not end on WM_CLOSE";
    EXPECT_TRUE(SettingsAre(app, stored)) << "changed at exit: " << Shown(Settings(app));

    app.Relaunch();
    list = app.DriveList();
    ASSERT_GE(WaitForRow(list, L'D'), 0);
    std::wstring letters = list.RowLetters();
    for (size_t row = 0; row < letters.size(); ++row) {
        wchar_t letter = letters[row];
        EXPECT_EQ(list.IsChecked(static_cast<int>(row)), letter == L'C' || letter == L'D')
            << "drive " << static_cast<char>(letter);
    }
    EXPECT_TRUE(SettingsAre(app, stored)) << "changed at start-up: " << Shown(Settings(app));
}

struct ReturnCase {
    const char* name;
    bool unmap;  // the letter disappears, else the medium is taken out and the letter stays
};

void PrintTo(const ReturnCase& c, std::ostream* out) { *out << c.name; }

class DriveReturnTest : public testing::TestWithParam<ReturnCase> {};

TEST_P(DriveReturnTest, ComesBackTickedWithItsStoredFileLocation) {
    const std::string ini = "[Settings]\r\nDrive=D\r\n\r\n[FileLocations]\r\nD=D:\\elsewhere\\k.txt\r\n\r\n";
    const std::wstring stored = L"D:\\elsewhere\\k.txt";
    std::optional<WineDrive> drive(std::in_place, L'D', "backup");
    AppProcess::Options options;
    options.settingsIni = IniText(ini);
    AppProcess app(options);
    ListView list = app.DriveList();

    int row = WaitForRow(list, L'D');
    ASSERT_GE(row, 0);
    EXPECT_TRUE(list.IsChecked(row));
    EXPECT_EQ(list.RowText(row, 1), stored);

    if (GetParam().unmap)
        drive->Unmap();
    else
        drive->SetReady(false);
    ASSERT_TRUE(WaitForNoRow(list, L'D')) << "the drive did not leave the list";

    if (GetParam().unmap)
        drive.emplace(L'D', "backup");
    else
        drive->SetReady(true);
    row = WaitForRow(list, L'D');
    ASSERT_GE(row, 0) << "the drive did not come back";
    EXPECT_TRUE(list.IsChecked(row));
    EXPECT_EQ(list.RowText(row, 1), stored);
    EXPECT_TRUE(SettingsAre(app, ini)) << "ticking stored drives wrote settings: " << Shown(Settings(app));
}

INSTANTIATE_TEST_SUITE_P(Ways, DriveReturnTest,
                         testing::Values(ReturnCase{"MediumTakenOut", false}, ReturnCase{"LetterRemoved", true}),
                         [](const testing::TestParamInfo<ReturnCase>& info) { return std::string(info.param.name); });

TEST(StoredTicksTest, ClickWhileATickedDriveIsAwayStoresOnlyThePresentTicks) {
    WineDrive d(L'D', "one");
    WineDrive e(L'E', "two");
    AppProcess::Options options;
    options.settingsIni = IniText("[Settings]\r\nDrive=DE\r\n\r\n");
    AppProcess app(options);
    ListView list = app.DriveList();
    ASSERT_GE(WaitForRow(list, L'D'), 0);
    ASSERT_GE(WaitForRow(list, L'E'), 0);
    ASSERT_TRUE(list.IsChecked(list.FindDriveRow(L'E')));

    e.SetReady(false);
    ASSERT_TRUE(WaitForNoRow(list, L'E'));
    // A click on a row's caption changes no tick and still stores the ticks of the present rows.
    int row = list.FindDriveRow(L'D');
    list.ClickRow(row);
    const std::string stored = "[Settings]\r\nDrive=D\r\n\r\n";
    ASSERT_TRUE(WaitFor([&] { return SettingsAre(app, stored); }, kStoreMs)) << Shown(Settings(app));
    EXPECT_TRUE(list.IsChecked(row));

    e.SetReady(true);
    row = WaitForRow(list, L'E');
    ASSERT_GE(row, 0);
    EXPECT_FALSE(list.IsChecked(row)) << "a drive dropped from the stored ticks came back ticked";
    EXPECT_TRUE(list.IsChecked(list.FindDriveRow(L'D')));
    EXPECT_TRUE(SettingsAre(app, stored)) << Shown(Settings(app));
}

// ---- a settings file that cannot be loaded ----

// A path typed in an editor that saves in the ANSI code page, and a stray control character: the
// file is read all the same, and the first change writes it back in UTF-8.
TEST(ForeignBytesSettingsTest, AnsiPathAndControlCharacterAreReadAndShown) {
    WineDrive drive(L'D', "backup");
    AppProcess::Options options;
    options.settingsIni = "[Settings]\r\nInterval=45\x1B\r\nDrive=D\r\n\r\n"
                          "[FileLocations]\r\nD=D:\\Sicherung\\M\xFCller.txt\r\n\r\n";
    AppProcess app(options);
    ListView list = app.DriveList();
    int d = WaitForRow(list, L'D');
    ASSERT_GE(d, 0);
    EXPECT_EQ(WindowText(app.Control(mainids::SpinEdit1Edit)), L"45");
    EXPECT_TRUE(list.IsChecked(d));
    EXPECT_EQ(list.RowText(d, 1), L"D:\\Sicherung\\M\u00fcller.txt");

    ASSERT_TRUE(app.SendCommand(mainids::ShowErrors1));
    const std::string stored = "[Settings]\r\nInterval=45\r\nDrive=D\r\nShowErrors=ON\r\n\r\n"
                               "[FileLocations]\r\nD=D:\\Sicherung\\M\xC3\xBCller.txt\r\n\r\n";
    ASSERT_TRUE(WaitFor([&] { return SettingsAre(app, stored); }, kStoreMs)) << Shown(Settings(app));
    EXPECT_EQ(app.ReadFolderFile(L"settings.ini.bad"), std::nullopt);
}

// No settings line at all: the file a power loss left filled with NUL bytes.
const std::string kDamagedSettings(2048, '\0');

TEST(UnloadableSettingsTest, FirstStoredClickKeepsTheOldFileAsBadAndWritesTheNewStore) {
    WineDrive drive(L'D', "backup");
    AppProcess::Options options;
    options.settingsIni = kDamagedSettings;
    options.files = {{L"settings.ini.bad", "an older damaged file"}};
    AppProcess app(options);
    ListView list = app.DriveList();
    int d = WaitForRow(list, L'D');
    ASSERT_GE(d, 0);
    // Started with the defaults, and nothing written while nothing changed.
    EXPECT_EQ(WindowText(app.Control(mainids::SpinEdit1Edit)), L"30");
    app.Settle();
    EXPECT_TRUE(Settings(app) == kDamagedSettings) << Shown(Settings(app));

    list.ClickCheckBox(d);
    const std::string stored = "[Settings]\r\nDrive=D\r\n\r\n";
    ASSERT_TRUE(WaitFor([&] { return SettingsAre(app, stored); }, kStoreMs)) << Shown(Settings(app));
    std::optional<std::string> bad = app.ReadFolderFile(L"settings.ini.bad");
    EXPECT_TRUE(bad == kDamagedSettings) << "settings.ini.bad: " << Shown(bad);

    // Later changes go to the new file only.
    ASSERT_TRUE(app.SendCommand(mainids::ShowErrors1));
    ASSERT_TRUE(WaitFor([&] { return app.Setting("ShowErrors") == "ON"; }, kStoreMs)) << Shown(Settings(app));
    bad = app.ReadFolderFile(L"settings.ini.bad");
    EXPECT_TRUE(bad == kDamagedSettings) << "settings.ini.bad: " << Shown(bad);
}

TEST(UnloadableSettingsTest, FileThatCannotBeKeptIsReportedAndLeftAlone) {
    AppProcess::Options options;
    options.settingsIni = kDamagedSettings;
    AppProcess app(options);
    // A folder in the way: the old file cannot be moved to settings.ini.bad.
    const std::wstring bad = app.Folder() + L"settings.ini.bad";
    ASSERT_TRUE(CreateDirectoryW(bad.c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(bad + L"\\inside.txt", "x"));

    app.PostCommand(mainids::ShowErrors1);
    HWND error = FindMessageBox(app.Pid(), L"Drivewake", kWindowTimeoutMs);
    ASSERT_NE(error, nullptr) << "no error box; settings.ini: " << Shown(Settings(app));
    EXPECT_NE(MessageBoxText(error).find(L"settings.ini.bad"), std::wstring::npos)
        << support::Narrow(MessageBoxText(error));
    ASSERT_TRUE(PressButton(error, IDOK));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(error); }, kStoreMs));
    EXPECT_TRUE(Settings(app) == kDamagedSettings) << Shown(Settings(app));

    // Once the way is free, the next change keeps the old file and stores both changes.
    ASSERT_TRUE(support::RemoveTree(bad));
    ASSERT_TRUE(app.SendCommand(mainids::AutoDeleteTemporaryFile1));
    ASSERT_TRUE(WaitFor([&] { return app.Setting("AutoDelete") == "ON"; }, kStoreMs)) << Shown(Settings(app));
    EXPECT_EQ(app.Setting("ShowErrors"), "ON");
    std::optional<std::string> kept = app.ReadFolderFile(L"settings.ini.bad");
    EXPECT_TRUE(kept == kDamagedSettings) << "settings.ini.bad: " << Shown(kept);
}

// ---- a settings file that another program holds ----

// Opens the settings file without sharing, as an editor, a backup tool or a virus scanner may, from
// just before the program starts until Release (or the end of the holder).
class SettingsHolder {
public:
    void Hold(const std::wstring& exePath) {
        const std::wstring ini = exePath.substr(0, exePath.rfind(L'\\') + 1) + L"settings.ini";
        file_ = CreateFileW(ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(file_, INVALID_HANDLE_VALUE) << "the settings file could not be held";
    }
    // Lets go after `ms` from another thread.
    void ReleaseAfter(DWORD ms) {
        releaser_ = std::thread([this, ms] {
            Sleep(ms);
            Release();
        });
    }
    void Release() {
        HANDLE file = file_.exchange(INVALID_HANDLE_VALUE);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    ~SettingsHolder() {
        if (releaser_.joinable()) releaser_.join();
        Release();
    }

private:
    std::atomic<HANDLE> file_{INVALID_HANDLE_VALUE};
    std::thread releaser_;
};

const std::string kUsersSettings = "[Settings]\r\nInterval=45\r\nShowErrors=ON\r\n\r\n";

// Held for a moment as the program starts: it waits, and starts with the user's settings.
TEST(HeldSettingsTest, FileHeldForAMomentAtStartIsWaitedForAndRead) {
    SettingsHolder holder;
    AppProcess::Options options;
    options.settingsIni = IniText(kUsersSettings);
    options.beforeStart = [&](const std::wstring& exe) {
        holder.Hold(exe);
        holder.ReleaseAfter(800);
    };
    AppProcess app(options);
    EXPECT_EQ(WindowText(app.Control(mainids::SpinEdit1Edit)), L"45");

    ASSERT_TRUE(app.SendCommand(mainids::AutoDeleteTemporaryFile1));
    ASSERT_TRUE(WaitFor([&] { return app.Setting("AutoDelete") == "ON"; }, kStoreMs)) << Shown(Settings(app));
    EXPECT_EQ(app.Setting("Interval"), "45");
    EXPECT_EQ(app.Setting("ShowErrors"), "ON");
    EXPECT_EQ(app.ReadFolderFile(L"settings.ini.bad"), std::nullopt);
}

// Held for longer than the program waits: it starts with the defaults, but a change never moves the
// user's file aside or writes over it, also once the file is free; it fails with its error box.
TEST(HeldSettingsTest, FileHeldThroughTheStartIsNeverWrittenOver) {
    SettingsHolder holder;
    AppProcess::Options options;
    options.settingsIni = IniText(kUsersSettings);
    options.beforeStart = [&](const std::wstring& exe) { holder.Hold(exe); };
    AppProcess app(options);
    holder.Release();
    EXPECT_EQ(WindowText(app.Control(mainids::SpinEdit1Edit)), L"30");

    app.PostCommand(mainids::ShowErrors1);
    HWND error = FindMessageBox(app.Pid(), L"Drivewake", kWindowTimeoutMs);
    ASSERT_NE(error, nullptr) << "no error box; settings.ini: " << Shown(Settings(app));
    EXPECT_NE(MessageBoxText(error).find(L"settings.ini"), std::wstring::npos)
        << support::Narrow(MessageBoxText(error));
    ASSERT_TRUE(PressButton(error, IDOK));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(error); }, kStoreMs));
    EXPECT_TRUE(SettingsAre(app, kUsersSettings)) << Shown(Settings(app));
    EXPECT_EQ(app.ReadFolderFile(L"settings.ini.bad"), std::nullopt);
    EXPECT_EQ(app.ReadFolderFile(L"settings.ini.new"), std::nullopt);
}

TEST(StoredTicksTest, SelectAllAndDeselectAllTickEveryRowAndStoreIt) {
    WineDrive drive(L'D', "backup");
    AppProcess app;
    ListView list = app.DriveList();
    ASSERT_GE(WaitForRow(list, L'D'), 0);
    std::wstring letters = list.RowLetters();
    ASSERT_GE(letters.size(), 3u) << "expected C:, D: and Z:";

    struct Step {
        int command;
        bool ticked;
        std::string drive;
    };
    for (const Step& step :
         {Step{mainids::SelectAll1, true, support::Narrow(letters)}, Step{mainids::DeselectAll1, false, ""}}) {
        SCOPED_TRACE(step.command);
        ASSERT_TRUE(app.SendCommand(step.command));
        const std::string stored = "[Settings]\r\nDrive=" + step.drive + "\r\n\r\n";
        EXPECT_TRUE(WaitFor([&] { return SettingsAre(app, stored); }, kStoreMs)) << Shown(Settings(app));
        for (int row = 0; row < list.RowCount(); ++row) EXPECT_EQ(list.IsChecked(row), step.ticked) << "row " << row;
    }
}

// ---- the file location dialog ----

// The file name box of the standard save dialog: an edit inside the file name combo box (ID 1148)
// or a plain edit (ID 1152), depending on the system's dialog template.
HWND FileNameEdit(HWND saveDialog) {
    HWND combo = GetDlgItem(saveDialog, 1148);
    if (combo) {
        std::vector<HWND> edits = ChildrenOfClass(combo, L"Edit");
        if (!edits.empty()) return edits.front();
    }
    HWND edit = GetDlgItem(saveDialog, 1152);
    return edit && ClassName(edit) == L"Edit" ? edit : nullptr;
}

// The location dialog's two text boxes in their order: the drive, then the file location.
struct EditDialog {
    HWND window = nullptr;
    HWND drive = nullptr;
    HWND location = nullptr;
};

EditDialog OpenEditDialog(const AppProcess& app) {
    app.PostCommand(mainids::ChangeFileLocation1);
    EditDialog dialog;
    dialog.window = FindTopWindow(app.Pid(), editformids::kClass, L"Edit", kWindowTimeoutMs);
    if (!dialog.window) return dialog;
    std::vector<HWND> edits = ChildrenOfClass(dialog.window, L"Edit");
    if (edits.size() == 2) {
        dialog.drive = edits[0];
        dialog.location = edits[1];
    }
    return dialog;
}

bool Gone(HWND window) { return !IsWindow(window) || !IsWindowVisible(window); }

TEST(FileLocationTest, BrowseAndSaveStoreTheLocationAndTheNextCycleWritesThere) {
    WineDrive drive(L'D', "backup");
    ASSERT_TRUE(CreateDirectoryW(drive.Path(L"elsewhere").c_str(), nullptr));
    AppProcess app;
    ListView list = app.DriveList();
    int row = WaitForRow(list, L'D');
    ASSERT_GE(row, 0);
    list.ClickRow(row);  // selects it, and stores the (empty) ticks
    ASSERT_TRUE(WaitFor([&] { return list.SelectedRow() == row; }, kStoreMs));
    ASSERT_TRUE(WaitFor([&] { return SettingsAre(app, "[Settings]\r\nDrive=\r\n\r\n"); }, kStoreMs))
        << Shown(Settings(app));

    EditDialog dialog = OpenEditDialog(app);
    ASSERT_NE(dialog.window, nullptr) << "no file location dialog";
    ASSERT_NE(dialog.location, nullptr) << DescribeChildren(dialog.window);
    EXPECT_EQ(WindowText(dialog.drive), L"D: [BACKUP]");
    EXPECT_EQ(WindowText(dialog.location), L"D:\\QUARVEL\\Drivewake.txt");

    HWND browse = ButtonWithText(dialog.window, L"Browse...");
    ASSERT_NE(browse, nullptr) << DescribeChildren(dialog.window);
    PostClick(browse);
    HWND save = FindMessageBox(app.Pid(), L"", kWindowTimeoutMs);
    ASSERT_NE(save, nullptr) << "Browse opened no save dialog";
    HWND name = FileNameEdit(save);
    ASSERT_NE(name, nullptr) << DescribeChildren(save);
    // Typed without extension: the dialog adds the default one.
    ASSERT_TRUE(SetText(name, L"D:\\elsewhere\\k"));
    ASSERT_TRUE(PressButton(save, IDOK));
    const std::wstring chosen = L"D:\\elsewhere\\k.txt";
    ASSERT_TRUE(WaitFor([&] { return Gone(save); }, kStoreMs)) << "the save dialog stayed open";
    EXPECT_TRUE(WaitFor([&] { return WindowText(dialog.location) == chosen; }, kStoreMs))
        << testing::PrintToString(WindowText(dialog.location));
    EXPECT_EQ(Settings(app), IniText("[Settings]\r\nDrive=\r\n\r\n")) << "Browse alone must store nothing";

    ASSERT_TRUE(PressButton(dialog.window, editformids::BitBtn1));  // Save
    const std::string stored = "[Settings]\r\nDrive=\r\n\r\n[FileLocations]\r\nD=D:\\elsewhere\\k.txt\r\n\r\n";
    EXPECT_TRUE(WaitFor([&] { return SettingsAre(app, stored); }, kStoreMs)) << Shown(Settings(app));
    EXPECT_TRUE(WaitFor([&] { return Gone(dialog.window); }, kStoreMs)) << "Save did not close the dialog";
    EXPECT_EQ(list.RowText(row, 1), chosen);

    // Opened again it shows the new location; Cancel changes nothing.
    dialog = OpenEditDialog(app);
    ASSERT_NE(dialog.location, nullptr) << "no file location dialog the second time";
    EXPECT_EQ(WindowText(dialog.location), chosen);
    ASSERT_TRUE(PressButton(dialog.window, IDCANCEL));
    EXPECT_TRUE(WaitFor([&] { return Gone(dialog.window); }, kStoreMs)) << "Cancel did not close the dialog";
    EXPECT_TRUE(SettingsAre(app, stored)) << Shown(Settings(app));

    // The next cycle writes to the new location only.
    list.ClickCheckBox(row);
    ASSERT_TRUE(WaitFor([&] { return list.IsChecked(row); }, kStoreMs));
    ASSERT_TRUE(ClickButton(app.Control(mainids::BitBtn1)));  // Start: one cycle at once
    EXPECT_TRUE(WaitFor([&] { return drive.ReadFile(L"elsewhere\\k.txt").has_value(); }, kStoreMs))
        << "nothing written to the chosen location";
    std::optional<std::string> written = drive.ReadFile(L"elsewhere\\k.txt");
    if (written) {
        EXPECT_GT(written->size(), 2u);
        EXPECT_TRUE(written->ends_with("\r\n")) << testing::PrintToString(*written);
    }
    EXPECT_EQ(drive.Attributes(L"QUARVEL\\Drivewake.txt"), INVALID_FILE_ATTRIBUTES) << "the default file was written";
}

// Opens the save dialog with Browse, types `path` into it and presses its OK button; returns the
// save dialog (nullptr when it did not open or has no file name box).
HWND BrowseAndType(const AppProcess& app, const EditDialog& dialog, const std::wstring& path) {
    HWND browse = ButtonWithText(dialog.window, L"Browse...");
    if (!browse) return nullptr;
    PostClick(browse);
    HWND save = FindTopWindow(app.Pid(), L"#32770", L"", kWindowTimeoutMs);
    HWND name = save ? FileNameEdit(save) : nullptr;
    if (!name || !SetText(name, path) || !PressButton(save, IDOK)) return nullptr;
    return save;
}

// An existing file taken as the keep-awake file would be overwritten at every interval (and
// deleted with Auto-Delete): the save dialog asks first.
TEST(FileLocationTest, BrowseAsksBeforeTakingAnExistingFile) {
    WineDrive drive(L'D', "backup");
    ASSERT_TRUE(CreateDirectoryW(drive.Path(L"elsewhere").c_str(), nullptr));
    const std::wstring existing = L"D:\\elsewhere\\notes.txt";
    ASSERT_TRUE(WriteFileBytes(existing, "my notes\r\n"));
    AppProcess app;
    ListView list = app.DriveList();
    int row = WaitForRow(list, L'D');
    ASSERT_GE(row, 0);
    list.ClickRow(row);
    ASSERT_TRUE(WaitFor([&] { return list.SelectedRow() == row; }, kStoreMs));
    EditDialog dialog = OpenEditDialog(app);
    ASSERT_NE(dialog.location, nullptr) << "no file location dialog";
    const std::wstring shown = WindowText(dialog.location);
    ASSERT_EQ(shown, L"D:\\QUARVEL\\Drivewake.txt");

    // No: the save dialog stays open for another name; the user cancels it.
    HWND save = BrowseAndType(app, dialog, existing);
    ASSERT_NE(save, nullptr) << "no save dialog to type into";
    HWND ask = FindOwnedDialog(save, kWindowTimeoutMs);
    ASSERT_NE(ask, nullptr) << "an existing file was taken without asking";
    ASSERT_TRUE(PressButton(ask, IDNO)) << DescribeChildren(ask);
    ASSERT_TRUE(WaitFor([&] { return Gone(ask); }, kStoreMs));
    EXPECT_FALSE(Gone(save)) << "No closed the save dialog";
    ASSERT_TRUE(PressButton(save, IDCANCEL));
    ASSERT_TRUE(WaitFor([&] { return Gone(save); }, kStoreMs));
    EXPECT_EQ(WindowText(dialog.location), shown);

    // Yes: the user means it.
    save = BrowseAndType(app, dialog, existing);
    ASSERT_NE(save, nullptr) << "no save dialog the second time";
    ask = FindOwnedDialog(save, kWindowTimeoutMs);
    ASSERT_NE(ask, nullptr) << "an existing file was taken without asking";
    ASSERT_TRUE(PressButton(ask, IDYES)) << DescribeChildren(ask);
    ASSERT_TRUE(WaitFor([&] { return Gone(save); }, kStoreMs)) << "Yes did not close the save dialog";
    EXPECT_TRUE(WaitFor([&] { return WindowText(dialog.location) == existing; }, kStoreMs))
        << testing::PrintToString(WindowText(dialog.location));

    EXPECT_EQ(ReadFileBytes(existing), "my notes\r\n");
    ASSERT_TRUE(PressButton(dialog.window, IDCANCEL));
}

// ---- Reset to Defaults ----

using winebed::RunValueCleaner;
using winebed::RunValueExists;

// The Windows major version as the system reports it.
DWORD WindowsMajorVersion() {
    using Fn = LONG(WINAPI*)(OSVERSIONINFOW*);
    auto rtlGetVersion = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!rtlGetVersion || rtlGetVersion(&info) != 0) return 0;
    return info.dwMajorVersion;
}

const std::string kCustomSettings = "[Settings]\r\nInterval=45\r\nDrive=C\r\n\r\n";

// Opens Reset to Defaults and returns its confirmation box, checking its texts.
HWND AskReset(const AppProcess& app) {
    app.PostCommand(mainids::ResettoDefaults1);
    HWND box = FindMessageBox(app.Pid(), L"Confirmation", kWindowTimeoutMs);
    if (!box) return nullptr;
    EXPECT_EQ(MessageBoxText(box), L"Restart Application?");
    HWND yes = GetDlgItem(box, IDYES);
    HWND no = GetDlgItem(box, IDNO);
    EXPECT_TRUE(yes && no) << DescribeChildren(box);
    if (yes) {
        EXPECT_EQ(WindowText(yes), L"Yes");
    }
    if (no) {
        EXPECT_EQ(WindowText(no), L"No");
    }
    return box;
}

TEST(ResetToDefaultsTest, AnsweringNoChangesNothing) {
    AppProcess::Options options;
    options.settingsIni = IniText(kCustomSettings);
    AppProcess app(options);

    HWND box = AskReset(app);
    ASSERT_NE(box, nullptr) << "no confirmation box";
    ASSERT_TRUE(PressButton(box, IDNO));
    ASSERT_TRUE(WaitFor([&] { return Gone(box); }, kStoreMs)) << "the box stayed open";

    EXPECT_TRUE(app.Proc().Running());
    EXPECT_EQ(WindowText(app.MainWindow()), L"QUARVEL - Drivewake");  // still answering
    EXPECT_TRUE(SettingsAre(app, kCustomSettings)) << Shown(Settings(app));
    EXPECT_EQ(app.ReadFolderFile(L"start.bat"), std::nullopt);
    EXPECT_EQ(WindowText(app.Control(mainids::SpinEdit1Edit)), L"45");
}

struct RestartCase {
    const char* name;
    const wchar_t* folderPrefix;  // start of the name of the program's folder
    bool pathInTheBatchFile;      // else the batch file takes the path from the environment
};

void PrintTo(const RestartCase& c, std::ostream* out) { *out << c.name; }

class RestartTest : public testing::TestWithParam<RestartCase> {};

// The batch interpreter reads start.bat in the console's code page: a path with letters beyond
// ASCII must still start the new instance. (A "%" in the path cannot be tried here: Wine's
// batch interpreter neither runs a batch file from such a folder nor leaves a "%" in a
// variable's value alone.)
TEST_P(RestartTest, AnsweringYesRestartsThroughTheBatchFileWithDefaults) {
    const RestartCase& c = GetParam();
    EnsureTimeoutExe();
    RunValueCleaner cleaner;
    AppProcess::Options options;
    options.settingsIni = IniText(kCustomSettings);
    options.folderPrefix = c.folderPrefix;
    AppProcess app(options);
    ListView list = app.DriveList();
    int rowC = list.FindDriveRow(L'C');
    ASSERT_GE(rowC, 0);
    ASSERT_TRUE(list.IsChecked(rowC));
    ASSERT_EQ(WindowText(app.Control(mainids::SpinEdit1Edit)), L"45");
    // Autostart on: the reset must take it away.
    ASSERT_TRUE(app.SendCommand(mainids::Autostartatstartup1));
    ASSERT_TRUE(RunValueExists()) << "Auto Run at Startup wrote no Run value";
    // Writing: the reset restarts stopped all the same.
    ASSERT_TRUE(ClickButton(app.Control(mainids::BitBtn1)));
    ASSERT_EQ(WindowText(app.Control(mainids::BitBtn1)), L"STOP");

    const DWORD oldPid = app.Pid();
    HWND box = AskReset(app);
    ASSERT_NE(box, nullptr) << "no confirmation box";
    ASSERT_TRUE(PressButton(box, IDYES));

    std::optional<DWORD> exitCode = app.ExitCode(kWindowTimeoutMs);
    ASSERT_TRUE(exitCode.has_value()) << "the old instance did not end";
    EXPECT_EQ(*exitCode, 0u);
    EXPECT_EQ(Settings(app), std::nullopt) << "settings.ini was not deleted";
    EXPECT_FALSE(RunValueExists()) << "the reset left autostart on";

    std::string bat =
        "@ECHO OFF\r\n"
        "ECHO This file was created automatically to restart the program.\r\n"
        "ECHO It is safe to delete this file.\r\n";
    if (WindowsMajorVersion() >= 6) bat += "timeout 1\r\n";
    bat += c.pathInTheBatchFile ? "start \"\" \"" + support::Narrow(app.ExePath()) + "\"\r\n"
                                : "start \"\" \"%DRIVEWAKE_RESTART_EXE%\"\r\n";
    EXPECT_EQ(app.ReadFolderFile(L"start.bat"), bat);

    ASSERT_TRUE(app.AdoptNewInstance(kWindowTimeoutMs)) << "no new instance came up";
    ASSERT_NE(app.Pid(), oldPid);
    EXPECT_EQ(FindMessageBox(app.Pid(), L"Warning", 0), nullptr) << "the new instance met the old one";
    list = app.DriveList();
    for (int row = 0; row < list.RowCount(); ++row) EXPECT_FALSE(list.IsChecked(row)) << "row " << row;
    EXPECT_EQ(WindowText(app.Control(mainids::SpinEdit1Edit)), L"30");
    EXPECT_EQ(WindowText(app.Control(mainids::BitBtn1)), L"Start");
    EXPECT_FALSE(RunValueExists());
    EXPECT_EQ(Settings(app), std::nullopt) << "the new instance wrote settings without a change";
}

INSTANTIATE_TEST_SUITE_P(
    ResetToDefaults, RestartTest,
    testing::Values(RestartCase{"PlainPathWithBlanks", L"dw e2e ", true},
                    RestartCase{"AccentedLetters", L"dw-e2e Jos\u00e9 ", false},
                    RestartCase{"LettersBeyondTheAnsiCodePage", L"dw-e2e \u042f\u0440\u043b\u044b\u043a ", false}),
    [](const testing::TestParamInfo<RestartCase>& info) { return std::string(info.param.name); });

// Sets a variable of this test's environment, which the programs it starts inherit, for the
// length of a scope.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
        wchar_t old[MAX_PATH];
        DWORD n = GetEnvironmentVariableW(name, old, MAX_PATH);
        if (n > 0 && n < MAX_PATH) old_ = old;
        SetEnvironmentVariableW(name, value);
    }
    ~ScopedVariable() { SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const wchar_t* name_;
    std::optional<std::wstring> old_;
};

TEST(ResetToDefaultsTest, RestartThatTheShellCannotStartIsReportedAndChangesAreStoredAgain) {
    // A batch file runs in the command interpreter that ComSpec names: with none there, the shell
    // cannot open start.bat.
    ScopedVariable comspec(L"ComSpec", L"C:\\nowhere\\cmd.exe");
    AppProcess::Options options;
    options.settingsIni = IniText(kCustomSettings);
    AppProcess app(options);

    HWND box = AskReset(app);
    ASSERT_NE(box, nullptr) << "no confirmation box";
    ASSERT_TRUE(PressButton(box, IDYES));
    HWND error = FindMessageBox(app.Pid(), L"Drivewake", kWindowTimeoutMs);
    ASSERT_NE(error, nullptr) << (app.ExitCode(0) ? "the program ended without starting anything" : "no error box");
    EXPECT_NE(MessageBoxText(error).find(L"start.bat"), std::wstring::npos) << "the report does not name start.bat";
    EXPECT_EQ(MessageBoxText(error).rfind(L"Cannot restart the program.\r\r", 0), 0u)
        << support::Narrow(MessageBoxText(error));
    ASSERT_TRUE(PressButton(error, IDOK));
    ASSERT_TRUE(WaitFor([&] { return Gone(error); }, kStoreMs));

    EXPECT_EQ(app.ExitCode(1000), std::nullopt) << "the program ended";
    EXPECT_EQ(Settings(app), std::nullopt) << "the reset did not delete the settings";
    // The program goes on with what it has, and a change is stored again.
    ASSERT_TRUE(app.SendCommand(mainids::ShowErrors1));
    EXPECT_TRUE(WaitFor([&] { return app.Setting("ShowErrors") == "ON"; }, kStoreMs)) << Shown(Settings(app));
}

TEST(ResetToDefaultsTest, SettingsFileThatCannotBeDeletedIsReportedAndNothingRestarts) {
    AppProcess::Options options;
    options.settingsIni = IniText(kCustomSettings);
    AppProcess app(options);
    const std::wstring ini = app.Folder() + L"settings.ini";
    ASSERT_TRUE(SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_READONLY));

    HWND box = AskReset(app);
    ASSERT_NE(box, nullptr) << "no confirmation box";
    ASSERT_TRUE(PressButton(box, IDYES));
    HWND error = FindMessageBox(app.Pid(), L"Drivewake", kWindowTimeoutMs);
    ASSERT_NE(error, nullptr) << (app.ExitCode(0) ? "the program ended (restarted)" : "no error box");
    EXPECT_NE(MessageBoxText(error).find(L"settings.ini"), std::wstring::npos) << "the report does not name the file";
    ASSERT_TRUE(PressButton(error, IDOK));
    ASSERT_TRUE(WaitFor([&] { return Gone(error); }, kStoreMs));

    EXPECT_EQ(app.ExitCode(1000), std::nullopt) << "the program ended";
    EXPECT_EQ(app.ReadFolderFile(L"start.bat"), std::nullopt) << "a restart was started";
    EXPECT_TRUE(SettingsAre(app, kCustomSettings)) << Shown(Settings(app));
    EXPECT_EQ(WindowText(app.Control(mainids::SpinEdit1Edit)), L"45");
    SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace dw::e2e
