// Drives the real dvwake.exe from outside, the way a user would: starts it in a folder of its
// own, finds its windows, reads and clicks its controls and message boxes, and adds or removes
// drives while it runs. Everything here goes through cross-process Win32 calls; nothing runs
// inside the program under test.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../common/wait.h"
#include "../common/winedrive.h"

namespace dw::e2e {

// Default deadlines (milliseconds).
inline constexpr DWORD kWindowTimeoutMs = 15000;  // a fresh process showing its main window
inline constexpr DWORD kSendTimeoutMs = 5000;     // one sent message being answered
inline constexpr DWORD kCloseTimeoutMs = 5000;    // a polite close before the process is killed

// Polls a condition until it holds or the time is up; true when it held.
using winebed::WaitFor;

// Variables of the Unix environment that Wine starts a process with, on top of the driver's own
// (LC_ALL=de_DE.UTF-8 gives it a German user locale). Such a process is started through the Unix
// `env` tool and found afterwards as the new process of its executable.
using Environment = std::vector<std::pair<std::wstring, std::wstring>>;

// A process this test started. Kills it on destruction if it still runs.
class Process {
public:
    Process(const std::wstring& exe, const std::wstring& arguments, const std::wstring& workDir,
            const Environment& environment = {});
    // A running process that this test did not start itself (e.g. one that the program under test
    // started); it is not part of the driver's job.
    explicit Process(DWORD pid);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    DWORD Pid() const { return pid_; }
    HANDLE Handle() const { return process_; }
    bool Running() const;
    // The exit code once the process has ended within `waitMs`; nullopt while it still runs.
    std::optional<DWORD> ExitCode(DWORD waitMs) const;
    void Terminate();

private:
    HANDLE process_ = nullptr;
    HANDLE job_ = nullptr;  // kills the process tree if the test program dies first
    DWORD pid_ = 0;
};

// A list view of another process (report view with check boxes).
class ListView {
public:
    explicit ListView(HWND list) : list_(list) {}
    HWND Handle() const { return list_; }

    int RowCount() const;
    std::wstring RowText(int row, int column) const;
    std::wstring ColumnCaption(int column) const;
    int ColumnCount() const;
    int ColumnWidth(int column) const;
    // Where the column's header item is on the screen.
    RECT ColumnScreenRect(int column) const;
    // Row whose caption (column 0) starts with the drive letter, or -1.
    int FindDriveRow(wchar_t letter) const;
    // First characters of the captions in row order ('?' for an empty caption), e.g. "CDZ".
    std::wstring RowLetters() const;
    bool IsChecked(int row) const;
    // Sets the check box state directly (LVM_SETITEMSTATE). The list sends its change
    // notifications, but no click reaches the program: use ClickCheckBox for what a user does.
    bool SetChecked(int row, bool checked) const;
    int SelectedRow() const;  // -1 when no row is selected

    // Posted left clicks (button down and up) on the row's caption or on its check box. The
    // program handles them after this returns: wait for their effect with WaitFor.
    void ClickRow(int row) const;
    void ClickCheckBox(int row) const;
    // A posted right click on the row's caption (the list's context menu opens).
    void RightClickRow(int row) const;
    // The middle of the row's caption on the screen (for the mouse, see MoveCursor).
    POINT RowScreenPoint(int row) const;

private:
    POINT CheckBoxPoint(int row) const;
    HWND list_;
};

// A child window of `window`, at any depth, with that control ID; nullptr when there is none.
HWND FindControl(HWND window, int id);

// Texts of controls of another process.
std::wstring WindowText(HWND window);  // WM_GETTEXT, works for edits and statics too
std::wstring StatusText(HWND statusBar, int part = 0);
std::wstring ClassName(HWND window);
// Replaces a control's text (WM_SETTEXT); an edit tells its parent (EN_CHANGE) as when typed.
bool SetText(HWND window, const std::wstring& text);

// A combo box of another process (a drop-down list that keeps its strings, owner-drawn or not).
class ComboBox {
public:
    explicit ComboBox(HWND combo) : combo_(combo) {}
    HWND Handle() const { return combo_; }
    std::vector<std::wstring> Items() const;
    int Selected() const;  // -1 when nothing is selected
    std::wstring SelectedText() const;
    // Selects the entry and tells the list's parent as the list does when the user picks one
    // (CBN_SELCHANGE); returns once the parent has handled it.
    void Select(int index) const;
    // Selects the entry with that text; false when the list has none.
    bool Select(const std::wstring& text) const;

private:
    HWND combo_;
};

// A key pressed and released while `control` has the focus (WM_KEYDOWN and WM_KEYUP posted to it;
// the program's message loop treats them as typed).
void PostKey(HWND control, UINT virtualKey);

// Sends BM_CLICK; true when the click handler returned within `timeoutMs`. A handler that opens a
// modal box only returns when the box is closed: use PostClick then.
bool ClickButton(HWND button, DWORD timeoutMs = kSendTimeoutMs);
void PostClick(HWND button);

// ---- the mouse, moved and pressed through the system's input as a user does ----

// Makes `window` the foreground window, which mouse and keyboard input go to; false when it did
// not become that within `timeoutMs`.
bool BringToFront(HWND window, DWORD timeoutMs = 10000);

// Puts the pointer at `at` (screen coordinates) and waits until the system reports it there for a
// while: under Wine the X server's pointer follows a moment later, and until it has, the position
// can still change back. False when it did not settle within `timeoutMs`.
bool MoveCursor(POINT at, DWORD timeoutMs = 10000);
// Mouse events (MOUSEEVENTF_LEFTDOWN, ...UP, MOUSEEVENTF_MOVE ...) where the pointer is, handed to
// the system in one go, so that they follow each other as quickly as input can.
void MouseInput(std::initializer_list<DWORD> events);
// A window's rectangle on the screen (GetWindowRect: its frame included).
RECT ScreenRect(HWND window);
// The middle of a window, in screen coordinates.
POINT CentreOf(HWND window);
// `count` left clicks in the middle of a window, in one go: 2 is a quick double-click. False when
// the pointer did not get there.
bool ClickWithMouse(HWND window, int count = 1);

// What the program hands to the web browser. Wine's browser launcher runs the programs named in
// HKCU\Software\Wine\WineBrowser "Browsers"; while this lives, that is a script of the build that
// records each address it is given (the old setting comes back afterwards).
class BrowserRecorder {
public:
    BrowserRecorder();
    ~BrowserRecorder();
    BrowserRecorder(const BrowserRecorder&) = delete;
    BrowserRecorder& operator=(const BrowserRecorder&) = delete;

    // The addresses handed to the browser so far, one per line.
    std::string Calls() const;

private:
    std::wstring log_;
    std::optional<std::wstring> old_;
};

// A top-level dialog-class window ("#32770") of process `pid` whose caption is `caption` (any
// caption when empty), waited for up to `timeoutMs`; nullptr when none appeared.
HWND FindMessageBox(DWORD pid, const std::wstring& caption, DWORD timeoutMs);
// The same for any visible top-level window of that class, e.g. a dialog form of the program;
// with `pid` 0, of any process (e.g. a program that the program under test started).
HWND FindTopWindow(DWORD pid, const std::wstring& className, const std::wstring& caption, DWORD timeoutMs);
// The first top-level window, shown or hidden, for which `match` is true; nullptr when none.
HWND FirstTopWindow(const std::function<bool(HWND)>& match);
// The process of a window.
DWORD WindowPid(HWND window);
// A visible dialog-class window owned by `owner` (a box that a dialog opened over itself).
HWND FindOwnedDialog(HWND owner, DWORD timeoutMs);
// The child windows (at any depth) of a window class, compared without regard to case.
std::vector<HWND> ChildrenOfClass(HWND parent, const std::wstring& className);
// The message text of a message box (its non-icon static control).
std::wstring MessageBoxText(HWND box);
// Presses the box's button with that ID (IDOK, IDYES, IDNO, ...); false when the box has none.
bool PressButton(HWND box, int buttonId);

// Where a user finds an item of the main menu with the keyboard: the menu's place on the menu bar
// (0 is File) and the item's place in that menu, separators not counted (the arrow keys skip
// separators; they stop on disabled items).
struct MenuPlace {
    int menu;
    int item;
};

namespace menu {
inline constexpr MenuPlace Exit2{0, 0};
inline constexpr MenuPlace Autostartatstartup1{1, 0};
inline constexpr MenuPlace StartMinimized1{1, 1};
inline constexpr MenuPlace AutoDeleteTemporaryFile1{1, 2};
inline constexpr MenuPlace AutoHideTemporaryFile1{1, 3};
inline constexpr MenuPlace RefreshDeviceList1{1, 4};
inline constexpr MenuPlace MinimizetoSystemTray1{1, 5};
inline constexpr MenuPlace ShowErrors1{1, 6};
inline constexpr MenuPlace PauseOnBattery1{1, 7};
inline constexpr MenuPlace ShowWriteTimes1{1, 8};
inline constexpr MenuPlace ResettoDefaults1{1, 9};
inline constexpr MenuPlace Help3{2, 0};
inline constexpr MenuPlace UpdateNotifications1{2, 1};
inline constexpr MenuPlace Language2{2, 2};
inline constexpr MenuPlace SendFeedback2{2, 3};
inline constexpr MenuPlace About2{2, 4};
}  // namespace menu

// dvwake.exe copied into a fresh temporary folder of its own and started there. The destructor
// closes it (WM_CLOSE, then TerminateProcess after a deadline) and removes the folder.
class AppProcess {
public:
    // What the constructor waits for (it throws when that does not happen in time).
    enum class Wait {
        Shown,    // the main window is visible and answers messages: start-up is over
        Created,  // the main window exists (a start hidden in the tray is never shown)
        Nothing,  // no main window expected, e.g. a second instance
    };
    struct Options {
        std::wstring arguments;
        std::optional<std::string> settingsIni;  // written to settings.ini (bytes) before start
        Environment environment;                  // e.g. {L"LC_ALL", L"de_DE.UTF-8"}: Wine reads it
        std::wstring folderPrefix = L"dw-e2e-";   // start of the folder's name (may hold blanks)
        // A copy of the program in a folder of the build, e.g. L"loopback" (it talks to the test
        // web service); empty: the build's own dvwake.exe.
        std::wstring buildCopy;
        Wait wait = Wait::Shown;
        DWORD windowTimeoutMs = kWindowTimeoutMs;
        // More files written into the folder before start: path relative to it (its folder must
        // exist, e.g. L"Languages\\Esperanto.lang.txt") and bytes.
        std::vector<std::pair<std::wstring, std::string>> files;
        // Runs once the folder holds the program and its files, just before it starts; takes the
        // path the program will run from.
        std::function<void(const std::wstring& exePath)> beforeStart;
    };

    AppProcess();
    explicit AppProcess(const Options& options);
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    const std::wstring& Folder() const { return folder_; }  // ends with a backslash
    std::wstring ExePath() const;
    DWORD Pid() const { return process_->Pid(); }
    Process& Proc() { return *process_; }
    std::optional<DWORD> ExitCode(DWORD waitMs) const { return process_->ExitCode(waitMs); }

    HWND MainWindow() const { return main_; }
    // Waits for the main window (class TAppForm of this process) to exist, and with `shown` also
    // to be visible and answering; nullptr after the deadline.
    HWND WaitForMainWindow(DWORD timeoutMs, bool shown);
    HWND Control(int id) const;  // child control of the main window by ID, nullptr if missing
    ListView DriveList() const;
    std::wstring Status() const;  // text of the status bar

    // Runs a menu command (WM_COMMAND to the main window). SendCommand waits for the handler
    // (true when it returned within `timeoutMs`); PostCommand does not, for handlers that open
    // modal boxes.
    bool SendCommand(int commandId, DWORD timeoutMs = kSendTimeoutMs) const;
    void PostCommand(int commandId) const;

    // Chooses a main-menu item as a user does with the keyboard, where the item's enabled state
    // matters: brings the main window to the front, opens the menu bar with F10, walks to the
    // item with the arrow keys and presses Enter (real key strokes through SendInput), then
    // settles. On return the item's handler has run (or shows its modal box); on a disabled item
    // Enter does nothing, which shows in the handler's effect not being there. Throws when the
    // menu does not open.
    void ChooseMenuItem(MenuPlace place) const;
    // The same in the drive list's context menu: right-clicks the row, then walks to the item
    // (its place among ChangeFileLocation1, Openfolderlocation1, OpenFile1, SelectAll1,
    // DeselectAll1) and presses Enter.
    void ChooseListMenuItem(int row, int item) const;
    // Returns once the program has handled every message posted to it before the call (a menu
    // command, a click): a message of the driver's own makes the round trip behind them.
    void Settle() const;

    // Starts another process of the same copy (for example a second instance).
    std::unique_ptr<Process> StartAnother(const std::wstring& arguments = {}) const;

    // Ends the running process politely (WM_CLOSE to its main window), killing it when it has not
    // ended within `timeoutMs`; true when it ended by itself. The folder stays.
    bool Close(DWORD timeoutMs = kCloseTimeoutMs);
    // Closes the running process and starts the same copy again in the same folder, with what is
    // left there (settings.ini, ...). Waits as the constructor does and throws the same way;
    // `folderPrefix` is not used.
    void Relaunch();
    void Relaunch(const Options& options);
    // Takes over an instance that the program started itself (a restart): waits for a shown main
    // window of a process other than the current one that runs this copy's exe. From then on this
    // object drives and finally closes that one. False when none appeared within `timeoutMs`.
    bool AdoptNewInstance(DWORD timeoutMs = kWindowTimeoutMs);

    // A file beside the exe (settings.ini, start.bat, ...): bytes, nullopt when absent.
    std::optional<std::string> ReadFolderFile(const std::wstring& name) const;
    // A value of section Settings in the settings.ini beside the exe; nullopt when the file or
    // the key is absent.
    std::optional<std::string> Setting(std::string_view key) const;

private:
    // Writes the given settings.ini, starts the copy and waits as the options say (throws).
    void Launch(const Options& options);

    std::wstring folder_;
    std::unique_ptr<Process> process_;
    // Processes of this copy that ran before the current one; released after it, since the job of
    // the one that started the current process may hold that too.
    std::vector<std::unique_ptr<Process>> earlier_;
    HWND main_ = nullptr;
};

// A restart batch file's "timeout 1" must really wait, or the new instance can meet the old one's
// mutex. Wine ships no timeout.exe: this puts the stand-in built beside the test program into the
// prefix's system folder unless one is found on the search path. Throws when it cannot.
void EnsureTimeoutExe();

// The main window of process `pid` (class TAppForm), or nullptr.
HWND FindMainWindow(DWORD pid);

// Files, read from the driver's side.
std::optional<std::string> ReadFileBytes(const std::wstring& path);
DWORD FileAttributes(const std::wstring& path);  // INVALID_FILE_ATTRIBUTES when absent
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);

// A drive letter mapped while Wine runs, seen by the running program as it comes and goes.
using winebed::WineDrive;

}  // namespace dw::e2e
