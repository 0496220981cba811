/*
 * Drives dvwake.exe from a separate test process through window messages, simulated input and
 * process handles. An AppProcess copies the program into a folder of its own, writes the settings
 * and files asked for, starts it as a Process and looks for the main window, from which the
 * control lookups then start. Questions to a control go through Send, which has a deadline; where
 * a message carries a pointer the system does not translate between processes, RemoteMemory
 * supplies a buffer in the program's address space. Clicks and commands can also be posted, and
 * their effect is then polled for with WaitFor. Real key and mouse strokes reach whatever is in
 * front or under the pointer, so the window has to be brought forward first.
 */
#include "driver.h"

#include <commctrl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "app/mainids.h"
#include "support.h"
#include "../common/settingsfile.h"

#ifndef DW_TEST_EXE_DIR
#error "DW_TEST_EXE_DIR must name the folder that holds dvwake.exe"
#endif

namespace dw::e2e {
namespace {

using support::Fail;
using support::FileExists;
using support::Narrow;
using support::RemoveTree;

// SendMessage with a deadline, so that a hung or crashed program fails the test instead of
// hanging it.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The window's answer arrives here, apart from the call's own return value, so an answer of 0
    // is not mistaken for a missed deadline.
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs, &result))
        Fail("message " + std::to_string(message) + " was not answered");
    return static_cast<LRESULT>(result);
}

// A block of memory inside the process that owns a window, for messages that carry pointers.
class RemoteMemory {
public:
    RemoteMemory(HWND owner, size_t size) : size_(size) {
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                               WindowPid(owner));
        if (!process_) Fail("OpenProcess");
        address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        // No destructor runs for an object whose constructor fails, so the process handle has to
        // be closed here.
        if (!address_) {
            CloseHandle(process_);
            Fail("VirtualAllocEx");
        }
    }
    ~RemoteMemory() {
        // The memory goes first, because freeing it needs the process handle. MEM_RELEASE requires
        // a size of 0 and gives back the whole block.
        VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        CloseHandle(process_);
    }
    // A copy would free the same block and close the same handle a second time.
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;

    // The address is valid only inside the other process: it may be put into a structure or a
    // message, but not dereferenced here. As a char pointer it takes offsets in bytes.
    char* Address() const { return static_cast<char*>(address_); }
    LPARAM Param() const { return reinterpret_cast<LPARAM>(address_); }

    void Write(const void* data, size_t n, size_t offset = 0) const {
        // The range is checked against the size asked for at construction, so a wrong offset fails
        // here instead of changing neighbouring memory of the program.
        if (offset + n > size_ || !WriteProcessMemory(process_, Address() + offset, data, n, nullptr))
            Fail("WriteProcessMemory");
    }
    void Read(void* out, size_t n, size_t offset = 0) const {
        if (offset + n > size_ || !ReadProcessMemory(process_, Address() + offset, out, n, nullptr))
            Fail("ReadProcessMemory");
    }

private:
    HANDLE process_ = nullptr;
    void* address_ = nullptr;
    size_t size_;
};

// The build folder that holds dvwake.exe, as a Windows path. The build passes a Unix path.
std::wstring ExeDir() {
    std::string dir = DW_TEST_EXE_DIR;
    // Only a path that starts with a slash needs Wine's conversion. DosPathOf gives an empty
    // string when there is none, and the path is then used as it was passed.
    std::wstring result = dir.starts_with('/') ? winebed::DosPathOf(dir) : support::Widen(dir);
    if (result.empty()) result = support::Widen(dir);
    // The result ends in a backslash, so callers append a file or folder name directly.
    if (!result.empty() && result.back() != L'\\') result += L'\\';
    return result;
}

// Child window of `parent` (at any depth) with that control ID.
HWND FindDescendant(HWND parent, int id) {
    // Carries the ID in and the result out through the enumeration's single LPARAM.
    // EnumChildWindows also visits children of children, which GetDlgItem does not; returning
    // FALSE stops at the first match, and without one the result stays nullptr.
    struct Search {
        int id;
        HWND found;
    } search{id, nullptr};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM param) CALLBACK -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            if (GetDlgCtrlID(child) != s->id) return TRUE;
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

DWORD WindowPid(HWND window) {
    // Stays 0 when the window no longer exists, so a comparison with a real process ID simply
    // fails.
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid;
}

// Returns the first top-level window that `match` accepts, or nullptr. The predicate is passed by
// address, which is enough because EnumWindows calls back before it returns.
HWND FirstTopWindow(const std::function<bool(HWND)>& match) {
    struct Search {
        const std::function<bool(HWND)>* match;
        HWND found;
    } search{&match, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) CALLBACK -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            if (!(*s->match)(window)) return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindControl(HWND window, int id) { return FindDescendant(window, id); }

// ---- Process ----

namespace {

// IDs of the running processes whose executable is `exe`.
std::vector<DWORD> ProcessesRunning(const std::wstring& exe) {
    std::vector<DWORD> pids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // Without a snapshot the list is empty, the same answer as for no running process.
    if (snapshot == INVALID_HANDLE_VALUE) return pids;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the structure's size is filled in.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        // A process that cannot be opened, for instance because it has just ended, is left out.
        if (!process) continue;
        wchar_t image[MAX_PATH * 2] = L"";
        DWORD size = MAX_PATH * 2;
        // The full path is compared without regard to case. A copy of the program in another
        // folder therefore does not count as the same executable.
        if (QueryFullProcessImageNameW(process, 0, image, &size) &&
            CompareStringOrdinal(image, -1, exe.c_str(), -1, TRUE) == CSTR_EQUAL)
            pids.push_back(entry.th32ProcessID);
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return pids;
}

// Wine gives a process it creates the locale of its creator, whatever the environment block says.
// A process that needs a Unix environment of its own (LC_ALL=de_DE.UTF-8, ...) is therefore started
// as `env NAME=VALUE ... wine EXE ARGUMENTS` through Wine's Unix process start, and then found by
// its executable among the processes that did not run before. Returns its handle (nullptr if none
// appeared within the deadline) and sets `pid`.
HANDLE StartThroughUnix(const std::wstring& exe, const std::wstring& arguments, const std::wstring& workDir,
                        const Environment& environment, DWORD& pid) {
    // Taken before the start, so that an instance of the same executable that already runs is not
    // taken for the new one.
    std::vector<DWORD> before = ProcessesRunning(exe);
    std::wstring commandLine = L"/usr/bin/env";
    // With LC_ALL set to de_DE.UTF-8 the line becomes: /usr/bin/env "LC_ALL=de_DE.UTF-8" wine
    // "<exe>" and then the arguments. The quotes keep values and paths with blanks in one piece.
    for (const auto& [name, value] : environment) commandLine += L" \"" + name + L"=" + value + L"\"";
    commandLine += L" wine \"" + exe + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(L"Z:\\usr\\bin\\env", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workDir.empty() ? nullptr : workDir.c_str(), &startup, &info))
        Fail("start " + Narrow(exe) + " through env");
    if (info.hProcess) CloseHandle(info.hProcess);  // Wine gives none for a Unix process
    if (info.hThread) CloseHandle(info.hThread);

    HANDLE process = nullptr;
    WaitFor(
        [&] {
            for (DWORD candidate : ProcessesRunning(exe)) {
                if (std::find(before.begin(), before.end(), candidate) != before.end()) continue;
                // Terminate and set-quota rights are what AssignProcessToJobObject asks for later;
                // synchronize is needed to wait for the end of the process.
                process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE |
                                          PROCESS_SET_QUOTA,
                                      FALSE, candidate);
                if (process) pid = candidate;
                // If the candidate could not be opened, this round ends without a result and the
                // next poll lists the processes afresh.
                return process != nullptr;
            }
            return false;
        },
        kWindowTimeoutMs);
    return process;
}

}  // namespace

// Starts the program and takes ownership of its handle and of the job around it. With an
// environment the start goes through StartThroughUnix, and the process already runs when it joins
// the job; otherwise it is created suspended and joins before its first instruction. The job is
// optional: wherever it cannot be set up, job_ becomes nullptr and the process runs without it.
Process::Process(const std::wstring& exe, const std::wstring& arguments, const std::wstring& workDir,
                 const Environment& environment) {
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;

    // The job takes the whole process tree down when the test program ends unexpectedly.
    job_ = CreateJobObjectW(nullptr, nullptr);
    if (job_) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        // With this limit, closing the last handle to the job ends every process in it. Windows
        // also closes the handle when the test program itself ends, however that happens.
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        // A job without the limit would not end anything, so it is dropped.
        if (!SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            CloseHandle(job_);
            job_ = nullptr;
        }
    }

    if (!environment.empty()) {
        process_ = StartThroughUnix(exe, arguments, workDir, environment, pid_);
        if (!process_) {
            // The constructor is about to fail and the destructor will not run, so the job handle
            // is closed by hand.
            if (job_) CloseHandle(job_);
            Fail("no process of " + Narrow(exe) + " appeared");
        }
        if (job_ && !AssignProcessToJobObject(job_, process_)) {
            CloseHandle(job_);
            job_ = nullptr;
        }
        return;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Suspended, so that the program cannot start a child before it belongs to the job; children
    // created afterwards join the job with it.
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                        nullptr, workDir.empty() ? nullptr : workDir.c_str(), &startup, &info)) {
        if (job_) CloseHandle(job_);
        Fail("CreateProcess " + Narrow(exe));
    }
    if (job_ && !AssignProcessToJobObject(job_, info.hProcess)) {
        CloseHandle(job_);
        job_ = nullptr;
    }
    // Must come after the assignment to the job; until then the program has not run at all.
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    // The process handle is kept until the destructor; only the thread handle is closed early.
    process_ = info.hProcess;
    pid_ = info.dwProcessId;
}

// Attaches to a process that something else started. No job is made for it, so the destructor ends
// this one process but not its children.
Process::Process(DWORD pid) : pid_(pid) {
    process_ = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, pid);
    if (!process_) Fail("OpenProcess " + std::to_string(pid));
}

Process::~Process() {
    // Needs the process handle, so it comes before the handle is closed. For a process that has
    // already ended it does nothing.
    Terminate();
    CloseHandle(process_);
    if (job_) CloseHandle(job_);  // kills what the process started and left running
}

bool Process::Running() const {
    // A process handle becomes signalled when the process ends. A wait of 0 ms only asks, and a
    // timeout means that it still runs.
    return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> Process::ExitCode(DWORD waitMs) const {
    // The wait comes first because GetExitCodeProcess also succeeds for a running process and then
    // reports STILL_ACTIVE (259). No value means that the process did not end within waitMs.
    if (WaitForSingleObject(process_, waitMs) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(process_, &code)) Fail("GetExitCodeProcess");
    return code;
}

void Process::Terminate() {
    if (!Running()) return;
    TerminateProcess(process_, 1);
    // TerminateProcess only starts the end of the process. Waiting for it lets callers go on to
    // delete the executable and its folder.
    WaitForSingleObject(process_, kCloseTimeoutMs);
}

// ---- ListView ----

int ListView::RowCount() const {
    return static_cast<int>(Send(list_, LVM_GETITEMCOUNT, 0, 0));
}

// Lays out one block in the program: the LVITEMW at offset 0 and the text buffer right behind it.
// pszText has to be the buffer's address in that process, since the list writes there. The answer
// is the length without the terminator: for "D:" it is 2, and 4 bytes are read back from offset
// sizeof(LVITEMW). A row or column without text gives an empty string.
std::wstring ListView::RowText(int row, int column) const {
    constexpr int kChars = 1024;
    RemoteMemory memory(list_, sizeof(LVITEMW) + kChars * sizeof(wchar_t));
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iSubItem = column;
    item.pszText = reinterpret_cast<LPWSTR>(memory.Address() + sizeof(LVITEMW));
    item.cchTextMax = kChars;
    memory.Write(&item, sizeof item);
    auto length = static_cast<int>(Send(list_, LVM_GETITEMTEXTW, row, memory.Param()));
    if (length <= 0) return {};
    std::wstring text(length, L'\0');
    memory.Read(text.data(), length * sizeof(wchar_t), sizeof(LVITEMW));
    return text;
}

std::wstring ListView::ColumnCaption(int column) const {
    constexpr int kChars = 256;
    RemoteMemory memory(list_, sizeof(LVCOLUMNW) + kChars * sizeof(wchar_t));
    LVCOLUMNW header{};
    header.mask = LVCF_TEXT;
    header.pszText = reinterpret_cast<LPWSTR>(memory.Address() + sizeof(LVCOLUMNW));
    header.cchTextMax = kChars;
    memory.Write(&header, sizeof header);
    // The answer says only whether the column exists, not how long its caption is. The whole
    // buffer is therefore read back and the text ends at its first null; the last character is set
    // to null so that there always is one.
    if (!Send(list_, LVM_GETCOLUMNW, column, memory.Param())) return {};
    wchar_t text[kChars] = L"";
    memory.Read(text, sizeof text, sizeof(LVCOLUMNW));
    text[kChars - 1] = L'\0';
    return text;
}

int ListView::ColumnCount() const {
    // The number of columns is asked of the header control, which has one item for each. A list
    // without a header counts as having none.
    auto header = reinterpret_cast<HWND>(Send(list_, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int>(Send(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

int ListView::ColumnWidth(int column) const {
    return static_cast<int>(Send(list_, LVM_GETCOLUMNWIDTH, column, 0));
}

// The header writes the rectangle into its own process, in its client coordinates. Nothing has to
// be written beforehand, since the column goes in wParam.
RECT ListView::ColumnScreenRect(int column) const {
    HWND header = reinterpret_cast<HWND>(Send(list_, LVM_GETHEADER, 0, 0));
    if (!header) throw std::runtime_error("the list has no header");
    RemoteMemory memory(header, sizeof(RECT));
    RECT rect{};
    if (!Send(header, HDM_GETITEMRECT, column, memory.Param()))
        throw std::runtime_error("no header item for column " + std::to_string(column));
    memory.Read(&rect, sizeof rect);
    // Two points are mapped at once: the top-left and the bottom-right corner of the rectangle.
    MapWindowPoints(header, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Compares the first character of each caption without regard to case, so 'd' finds a row that
// starts with "D:". Returns -1 when no row matches.
int ListView::FindDriveRow(wchar_t letter) const {
    for (int row = 0, n = RowCount(); row < n; ++row) {
        std::wstring caption = RowText(row, 0);
        if (!caption.empty() && towupper(caption[0]) == towupper(letter)) return row;
    }
    return -1;
}

// Gives one character for each row in list order, so a position in the string is a row index: rows
// "C:" and "D:" give "CD". A row without text becomes '?', which keeps the later positions right.
std::wstring ListView::RowLetters() const {
    std::wstring letters;
    for (int row = 0, n = RowCount(); row < n; ++row) {
        std::wstring caption = RowText(row, 0);
        letters += caption.empty() ? L'?' : caption[0];
    }
    return letters;
}

bool ListView::IsChecked(int row) const {
    auto state = static_cast<UINT>(Send(list_, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK));
    // The state image index starts at bit 12, and a list with check boxes uses image 1 for
    // unchecked and 2 for checked. A checked row answers 0x2000, and 0x2000 >> 12 is 2.
    return (state >> 12) == 2;
}

bool ListView::SetChecked(int row, bool checked) const {
    RemoteMemory memory(list_, sizeof(LVITEMW));
    LVITEMW item{};
    // The mask limits the change to the check box; selection and focus of the row stay as they
    // are.
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    memory.Write(&item, sizeof item);
    return Send(list_, LVM_SETITEMSTATE, row, memory.Param()) != 0;
}

int ListView::SelectedRow() const {
    // Starting from -1 searches from the first row, and the answer is -1 when nothing is selected.
    return static_cast<int>(Send(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

namespace {

RECT ItemRect(HWND list, int row, int part) {
    RemoteMemory memory(list, sizeof(RECT));
    RECT rect{};
    // The message reads from `left` which part of the row is wanted and then overwrites the
    // structure with the answer. The structure must therefore be written to the program before the
    // message and read back after it.
    rect.left = part;
    memory.Write(&rect, sizeof rect);
    if (!Send(list, LVM_GETITEMRECT, row, memory.Param()))
        throw std::runtime_error("no rectangle for list row " + std::to_string(row));
    memory.Read(&rect, sizeof rect);
    return rect;
}

// Takes client coordinates of the window. Posting leaves move, press and release in the queue in
// this order and returns without waiting for any of them, so the caller has to wait for the
// effect.
void PostLeftClick(HWND window, POINT at) {
    LPARAM position = MAKELPARAM(at.x, at.y);
    PostMessageW(window, WM_MOUSEMOVE, 0, position);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, position);
    PostMessageW(window, WM_LBUTTONUP, 0, position);
}

// The middle of the row's label in client coordinates: a label from x 20 to 120 gives 70. It holds
// only until the list scrolls.
POINT LabelCentre(HWND list, int row) {
    RECT label = ItemRect(list, row, LVIR_LABEL);
    return {(label.left + label.right) / 2, (label.top + label.bottom) / 2};
}

}  // namespace

void ListView::ClickRow(int row) const {
    // Scrolls first, because the label's position is measured afterwards and a row outside the
    // view could not be hit. FALSE asks for the entire row to be visible.
    Send(list_, LVM_ENSUREVISIBLE, row, FALSE);
    PostLeftClick(list_, LabelCentre(list_, row));
}

POINT ListView::RowScreenPoint(int row) const {
    Send(list_, LVM_ENSUREVISIBLE, row, FALSE);
    POINT at = LabelCentre(list_, row);
    // Real mouse input works in screen coordinates, while the list answers in its own client
    // coordinates.
    ClientToScreen(list_, &at);
    return at;
}

void ListView::RightClickRow(int row) const {
    Send(list_, LVM_ENSUREVISIBLE, row, FALSE);
    POINT at = LabelCentre(list_, row);
    LPARAM position = MAKELPARAM(at.x, at.y);
    // Posted and not sent: a popup menu runs its own message loop, so a sent message that opens
    // one would not be answered until the menu closes.
    PostMessageW(list_, WM_MOUSEMOVE, 0, position);
    PostMessageW(list_, WM_RBUTTONDOWN, MK_RBUTTON, position);
    PostMessageW(list_, WM_RBUTTONUP, 0, position);
}

POINT ListView::CheckBoxPoint(int row) const {
    // The state icon has no rectangle of its own: hit-test along the row's left edge.
    RECT bounds = ItemRect(list_, row, LVIR_BOUNDS);
    int y = (bounds.top + bounds.bottom) / 2;
    RemoteMemory memory(list_, sizeof(LVHITTESTINFO));
    int first = -1, last = -1;
    // Tries one pixel after another, up to 80 from the row's left edge, and remembers the first
    // and last that hit the box. If x 4 to 19 hit, the result is (4 + 19) / 2 = 11. Each step is a
    // round trip of its own to the program.
    for (int x = bounds.left; x < bounds.left + 80 && x < bounds.right; ++x) {
        LVHITTESTINFO hit{};
        hit.pt = {x, y};
        // Written anew for every point, because the list puts its answer into the same structure.
        memory.Write(&hit, sizeof hit);
        Send(list_, LVM_HITTEST, 0, memory.Param());
        memory.Read(&hit, sizeof hit);
        // The flag for the state icon has the same value as LVHT_ABOVE, so the row must match as
        // well.
        bool onBox = hit.iItem == row && (hit.flags & LVHT_ONITEMSTATEICON) == LVHT_ONITEMSTATEICON;
        if (onBox) {
            if (first < 0) first = x;
            last = x;
        } else if (first >= 0) {
            // The box is one unbroken run of pixels, so the first miss after a hit ends the
            // search.
            break;
        }
    }
    if (first < 0) throw std::runtime_error("list row " + std::to_string(row) + " shows no check box");
    return {(first + last) / 2, y};
}

void ListView::ClickCheckBox(int row) const {
    // Must come before CheckBoxPoint, which measures where the row is at that moment.
    Send(list_, LVM_ENSUREVISIBLE, row, FALSE);
    PostLeftClick(list_, CheckBoxPoint(row));
}

// ---- control texts and buttons ----

std::wstring WindowText(HWND window) {
    auto length = static_cast<size_t>(Send(window, WM_GETTEXTLENGTH, 0, 0));
    // One more character leaves room for the terminator. The system itself carries WM_GETTEXT
    // between processes, so a buffer in the test program will do.
    std::wstring text(length + 1, L'\0');
    auto copied = static_cast<size_t>(
        Send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    // The text may change between the two messages, so the smaller length counts: 5 announced and
    // 3 copied gives 3 characters.
    text.resize(copied < length ? copied : length);
    return text;
}

std::wstring StatusText(HWND statusBar, int part) {
    // The low word is the length; the high word says how the part is drawn and must not be
    // counted.
    auto length = LOWORD(Send(statusBar, SB_GETTEXTLENGTHW, part, 0));
    // SB_GETTEXTW is not told the size of the buffer, so the block is made to fit the announced
    // length and the terminator.
    RemoteMemory memory(statusBar, (length + 1) * sizeof(wchar_t));
    Send(statusBar, SB_GETTEXTW, part, memory.Param());
    std::wstring text(length, L'\0');
    memory.Read(text.data(), length * sizeof(wchar_t));
    return text;
}

std::wstring ClassName(HWND window) {
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    return name;
}

bool SetText(HWND window, const std::wstring& text) {
    // Like WM_GETTEXT, this message has its text carried across processes by the system.
    return Send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0;
}

// Returns once the program has handled the click, or false when that takes longer than timeoutMs.
// A click that opens a modal box is not answered until the box closes; PostClick suits that case.
bool ClickButton(HWND button, DWORD timeoutMs) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

void PostClick(HWND button) {
    PostMessageW(button, BM_CLICK, 0, 0);
}

// Builds lParam as the keyboard would: repeat count 1 in the low word, the scan code from bit 16,
// and for the release also bit 30 (the key was down) and bit 31 (it goes up). Escape, scan code 1,
// gives 0x00010001 and then 0xC0010001.
void PostKey(HWND control, UINT virtualKey) {
    UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    PostMessageW(control, WM_KEYDOWN, virtualKey, 1 | (static_cast<LPARAM>(scan) << 16));
    PostMessageW(control, WM_KEYUP, virtualKey, 1 | (static_cast<LPARAM>(scan) << 16) | (1LL << 30) | (1LL << 31));
}

// ---- combo boxes ----

std::vector<std::wstring> ComboBox::Items() const {
    std::vector<std::wstring> items;
    auto count = static_cast<int>(Send(combo_, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        LRESULT length = Send(combo_, CB_GETLBTEXTLEN, i, 0);
        // CB_ERR is -1 and would make a buffer of 0 characters in the next step, so it has to be
        // caught here.
        if (length == CB_ERR) Fail("CB_GETLBTEXTLEN " + std::to_string(i));
        // Wine copies the text across processes for a buffer in the caller.
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        LRESULT copied = Send(combo_, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        // An item that cannot be read is still added, as an empty string, so that positions in the
        // result stay equal to the indexes of the combo box.
        text.resize(copied == CB_ERR ? 0 : static_cast<size_t>(copied));
        items.push_back(text);
    }
    return items;
}

int ComboBox::Selected() const { return static_cast<int>(Send(combo_, CB_GETCURSEL, 0, 0)); }

std::wstring ComboBox::SelectedText() const {
    int index = Selected();
    std::vector<std::wstring> items = Items();
    // With nothing selected the index is -1 and the result is empty.
    return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<size_t>(index)] : std::wstring();
}

// CB_SETCURSEL changes the selection without telling the parent window. The CBN_SELCHANGE that a
// user's choice would cause is therefore sent separately; without it the program would not react.
void ComboBox::Select(int index) const {
    Send(combo_, CB_SETCURSEL, index, 0);
    Send(GetParent(combo_), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo_), CBN_SELCHANGE),
         reinterpret_cast<LPARAM>(combo_));
}

// Wants the exact text, case included. When no item matches it returns false, and neither
// selection nor notification takes place.
bool ComboBox::Select(const std::wstring& text) const {
    std::vector<std::wstring> items = Items();
    auto it = std::find(items.begin(), items.end(), text);
    if (it == items.end()) return false;
    Select(static_cast<int>(it - items.begin()));
    return true;
}

// ---- message boxes ----

HWND FindTopWindow(DWORD pid, const std::wstring& className, const std::wstring& caption, DWORD timeoutMs) {
    // Looks for a visible window of exactly this class. A pid of 0 accepts windows of any process
    // and an empty caption accepts any title; otherwise the whole title must match. Returns
    // nullptr when none appears in time.
    HWND found = nullptr;
    WaitFor(
        [&] {
            found = FirstTopWindow([&](HWND window) {
                if ((pid != 0 && WindowPid(window) != pid) || !IsWindowVisible(window) ||
                    ClassName(window) != className)
                    return false;
                wchar_t title[256] = L"";
                // For a window of another process this reads the stored caption and sends no
                // message, so a hung program cannot block the search.
                GetWindowTextW(window, title, 256);
                return caption.empty() || caption == title;
            });
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

// Collects matching windows at any depth, in the order of the enumeration. Unlike FindTopWindow it
// ignores the case of the class name.
std::vector<HWND> ChildrenOfClass(HWND parent, const std::wstring& className) {
    struct Search {
        const std::wstring* className;
        std::vector<HWND> found;
    } search{&className, {}};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM param) CALLBACK -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            if (_wcsicmp(ClassName(child).c_str(), s->className->c_str()) == 0) s->found.push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindMessageBox(DWORD pid, const std::wstring& caption, DWORD timeoutMs) {
    // "#32770" is the system's dialog class. Other dialogs have it too, so the caption has to tell
    // the message box apart.
    return FindTopWindow(pid, L"#32770", caption, timeoutMs);
}

// Finds a dialog by the window that owns it, for cases where its caption is not known. Neither
// process nor title is checked.
HWND FindOwnedDialog(HWND owner, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitFor(
        [&] {
            found = FirstTopWindow([&](HWND window) {
                return GetWindow(window, GW_OWNER) == owner && IsWindowVisible(window) &&
                       ClassName(window) == L"#32770";
            });
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

std::wstring MessageBoxText(HWND box) {
    struct Search {
        std::wstring text;
    } search;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM param) CALLBACK -> BOOL {
            if (ClassName(child) != L"Static") return TRUE;
            // The icon of a message box is a Static control as well. The type is only part of the
            // style, so it is masked out before the comparison.
            if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) return TRUE;
            std::wstring text = WindowText(child);
            if (text.empty()) return TRUE;
            reinterpret_cast<Search*>(param)->text = text;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.text;
}

// Returns false when the box has no such button. True means only that the click was posted; the
// caller waits for the box to close.
bool PressButton(HWND box, int buttonId) {
    HWND button = GetDlgItem(box, buttonId);
    if (!button) return false;
    PostClick(button);
    return true;
}

// Does nothing when the search path already has a timeout.exe. Otherwise it copies
// timeoutstandin.exe, expected beside the test program, into the system folder under that name,
// where later searches find it.
void EnsureTimeoutExe() {
    wchar_t found[MAX_PATH];
    if (SearchPathW(nullptr, L"timeout.exe", nullptr, MAX_PATH, found, nullptr)) return;
    wchar_t self[MAX_PATH];
    if (!GetModuleFileNameW(nullptr, self, MAX_PATH)) Fail("GetModuleFileName");
    std::wstring standIn = self;
    // Keeps everything up to and including the last backslash: in "Z:\t\a.exe" it is at index 4,
    // and 5 characters, "Z:\t\", remain.
    standIn.resize(standIn.find_last_of(L'\\') + 1);
    standIn += L"timeoutstandin.exe";
    wchar_t system[MAX_PATH];
    if (!GetSystemDirectoryW(system, MAX_PATH)) Fail("GetSystemDirectory");
    if (!CopyFileW(standIn.c_str(), (std::wstring(system) + L"\\timeout.exe").c_str(), FALSE))
        Fail("cannot copy " + Narrow(standIn));
}

// ---- AppProcess ----

HWND FindMainWindow(DWORD pid) {
    // Does not ask for visibility, so a main window that is still hidden, or hidden again, is
    // found too.
    return FirstTopWindow(
        [&](HWND window) { return WindowPid(window) == pid && ClassName(window) == dw::mainids::kClass; });
}

AppProcess::AppProcess() : AppProcess(Options{}) {}

// Prepares a unique folder under the temporary path and starts the program there, so that
// instances do not share settings or files. Only the executable must exist in the build folder;
// license.txt and Languages are copied when present.
AppProcess::AppProcess(const Options& options) {
    wchar_t temp[MAX_PATH];
    if (!GetTempPathW(MAX_PATH, temp)) Fail("GetTempPath");
    folder_ = support::CreateUniqueFolder(temp, options.folderPrefix.c_str());

    std::wstring source = ExeDir();
    if (!options.buildCopy.empty()) source += options.buildCopy + L"\\";
    if (!CopyFileW((source + L"dvwake.exe").c_str(), ExePath().c_str(), FALSE)) {
        // The destructor does not run when the constructor fails, so the folder is removed here.
        RemoveTree(folder_);
        Fail("copy dvwake.exe from " + Narrow(source));
    }
    if (FileExists(source + L"license.txt"))
        CopyFileW((source + L"license.txt").c_str(), (folder_ + L"license.txt").c_str(), FALSE);
    if (FileExists(source + L"Languages")) support::CopyTree(source + L"Languages", folder_ + L"Languages");
    try {
        Launch(options);
    } catch (...) {
        // The process has to end first: the executable of a running program cannot be deleted.
        process_.reset();
        RemoveTree(folder_);
        throw;
    }
}

// Writes what the options give, starts the program and waits as far as options.wait asks. The same
// steps serve the first start and Relaunch; without settingsIni an existing settings.ini stays as
// the program left it.
void AppProcess::Launch(const Options& options) {
    if (options.settingsIni && !WriteFileBytes(folder_ + L"settings.ini", *options.settingsIni))
        Fail("write settings.ini");
    for (const auto& [name, bytes] : options.files)
        if (!WriteFileBytes(folder_ + name, bytes)) Fail("write " + Narrow(name));
    // Runs when settings and files are in place and the program has not started, the last moment
    // to change the folder.
    if (options.beforeStart) options.beforeStart(ExePath());
    process_ = std::make_unique<Process>(ExePath(), options.arguments, folder_, options.environment);
    // main_ is not looked up in this case, so methods that need the main window find none.
    if (options.wait == Wait::Nothing) return;
    bool shown = WaitForMainWindow(options.windowTimeoutMs, options.wait == Wait::Shown);
    // Now and then, on a loaded machine, the 64-bit program under Wine ends with exit code 1 a
    // fifth of a second after it was started, before it has made a window (its start-up failure
    // path, whose error box did not appear either). 50 starts on their own did not show it again;
    // the program's start-up failure goes to its standard error stream too, for the next time.
    // It is started once more then, and said so; a second failure fails.
    if (!shown && process_->ExitCode(0) == std::optional<DWORD>(1)) {
        std::fprintf(stderr, "driver: dvwake.exe ended with exit code 1 during start-up; started once more\n");
        // Gives the second start the same settings as the first. The other files and beforeStart
        // are not repeated.
        if (options.settingsIni && !WriteFileBytes(folder_ + L"settings.ini", *options.settingsIni))
            Fail("write settings.ini");
        process_ = std::make_unique<Process>(ExePath(), options.arguments, folder_, options.environment);
        shown = WaitForMainWindow(options.windowTimeoutMs, options.wait == Wait::Shown);
    }
    if (!shown) {
        auto code = process_->ExitCode(0);
        // Tells three cases apart: the program has ended, its window exists but never became ready
        // (main_ is set), or no window was found at all.
        throw std::runtime_error(code ? "dvwake.exe ended with exit code " + std::to_string(*code)
                                 : main_ ? std::string("the main window of dvwake.exe was not shown")
                                         : std::string("dvwake.exe shows no main window"));
    }
}

// Closes the program in the ordinary way first, then releases the current and the earlier
// processes, whose jobs end whatever they left running. Only then can the folder go; removal is
// retried for up to 3 seconds because files may stay in use for a moment.
AppProcess::~AppProcess() {
    Close();
    process_.reset();
    earlier_.clear();
    WaitFor([&] { return RemoveTree(folder_); }, 3000);
}

// Returns true when the program ended by itself or was not running, and false when it had to be
// terminated after timeoutMs.
bool AppProcess::Close(DWORD timeoutMs) {
    if (!process_ || !process_->Running()) return true;
    // main_ is not set after a start that waited for nothing, so the window is looked up now.
    HWND main = main_ ? main_ : FindMainWindow(process_->Pid());
    if (main) PostMessageW(main, WM_CLOSE, 0, 0);
    if (process_->ExitCode(timeoutMs)) return true;
    process_->Terminate();
    return false;
}

void AppProcess::Relaunch() { Relaunch(Options{}); }

void AppProcess::Relaunch(const Options& options) {
    Close();
    // Kept and not destroyed: destroying the Process would close its job and so end whatever the
    // old program started and left running.
    if (process_) earlier_.push_back(std::move(process_));
    main_ = nullptr;
    Launch(options);
}

namespace {

// A process other than `except` with a main window whose executable is `exe`; 0 when none.
DWORD FindInstanceOf(const std::wstring& exe, DWORD except) {
    HWND found = FirstTopWindow([&](HWND window) {
        DWORD pid = WindowPid(window);
        // The cheap checks come first, so that only processes with a main window of this class are
        // opened.
        if (pid == except || ClassName(window) != dw::mainids::kClass) return false;
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        if (!process) return false;
        wchar_t image[MAX_PATH * 2] = L"";
        DWORD size = MAX_PATH * 2;
        bool same = QueryFullProcessImageNameW(process, 0, image, &size) &&
                    CompareStringOrdinal(image, -1, exe.c_str(), -1, TRUE) == CSTR_EQUAL;
        CloseHandle(process);
        return same;
    });
    return found ? WindowPid(found) : 0;
}

}  // namespace

// Takes over an instance that was started from the same executable by someone other than this
// object. Returns false when none appears, and the current process then stays in place.
bool AppProcess::AdoptNewInstance(DWORD timeoutMs) {
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    DWORD current = process_ ? process_->Pid() : 0;
    DWORD pid = 0;
    if (!WaitFor([&] { return (pid = FindInstanceOf(ExePath(), current)) != 0; }, timeoutMs)) return false;
    if (process_) earlier_.push_back(std::move(process_));
    main_ = nullptr;
    process_ = std::make_unique<Process>(pid);
    ULONGLONG now = GetTickCount64();
    // Both waits share one deadline: with 10000 ms in all and the instance found after 4000, 6000
    // remain for its window.
    return WaitForMainWindow(now < deadline ? static_cast<DWORD>(deadline - now) : 0, true) != nullptr;
}

std::wstring AppProcess::ExePath() const {
    return folder_ + L"dvwake.exe";
}

HWND AppProcess::WaitForMainWindow(DWORD timeoutMs, bool shown) {
    // Looks the window up again in every round. When it must be shown, it must also answer an
    // empty message within 500 ms, which proves that the program handles messages.
    auto ready = [&] {
        main_ = FindMainWindow(process_->Pid());
        if (!main_ || !shown) return main_ != nullptr;
        DWORD_PTR result = 0;
        return IsWindowVisible(main_) &&
               SendMessageTimeoutW(main_, WM_NULL, 0, 0, SMTO_NORMAL, 500, &result) != 0;
    };
    // Also stops when the program ends, so that a failed start does not use up the whole timeout.
    // Running is asked again afterwards to tell that case from success. main_ keeps a window that
    // was found but not ready, which Launch uses for its error text.
    bool ok = WaitFor([&] { return ready() || !process_->Running(); }, timeoutMs) && process_->Running();
    return ok ? main_ : nullptr;
}

HWND AppProcess::Control(int id) const {
    return main_ ? FindDescendant(main_, id) : nullptr;
}

ListView AppProcess::DriveList() const {
    HWND list = Control(dw::mainids::CheckListBox1);
    if (!list) throw std::runtime_error("the main window has no drive list");
    return ListView(list);
}

std::wstring AppProcess::Status() const {
    HWND bar = Control(dw::mainids::StatusBar1);
    if (!bar) throw std::runtime_error("the main window has no status bar");
    return StatusText(bar);
}

// Waits until the command has been carried out and returns false after timeoutMs. For a command
// that runs a modal box, PostCommand is the one to use, since it returns at once.
bool AppProcess::SendCommand(int commandId, DWORD timeoutMs) const {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(main_, WM_COMMAND, MAKEWPARAM(commandId, 0), 0, SMTO_NORMAL, timeoutMs,
                               &result) != 0;
}

void AppProcess::PostCommand(int commandId) const {
    PostMessageW(main_, WM_COMMAND, MAKEWPARAM(commandId, 0), 0);
}

// ---- menus by keyboard ----

namespace {

// How long a menu may take to close after Enter.
constexpr DWORD kMenuCloseMs = 2000;

// One key stroke (down and up) to the foreground window's thread.
void PressKey(WORD virtualKey) {
    INPUT input[2] = {};
    input[0].type = INPUT_KEYBOARD;
    input[0].ki.wVk = virtualKey;
    input[1] = input[0];
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    // Both halves go in with one call, so no other input can come between press and release.
    if (SendInput(2, input, sizeof(INPUT)) != 2) Fail("SendInput");
}

void PressKeys(WORD virtualKey, int times) {
    for (int i = 0; i < times; ++i) PressKey(virtualKey);
}

// A visible popup menu window (class "#32768") of the process, or nullptr.
HWND OpenMenuWindow(DWORD pid) {
    return FirstTopWindow([&](HWND window) {
        return WindowPid(window) == pid && IsWindowVisible(window) && ClassName(window) == L"#32768";
    });
}

// Asks the thread of the window for its menu state. This also covers a highlighted menu bar with
// no popup open, which OpenMenuWindow cannot see.
bool InMenuMode(HWND main) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info) && (info.flags & GUI_INMENUMODE);
}

bool MenuClosed(HWND main) { return !OpenMenuWindow(WindowPid(main)) && !InMenuMode(main); }

// Key strokes go to the foreground window. The pointer goes to a corner first: a menu that opens
// under the pointer selects what lies under it.
void FrontForMenuKeys(HWND main) {
    SetCursorPos(0, 0);
    // Windows may refuse to change the foreground window, so the request is repeated until the
    // window really is in front.
    if (!WaitFor([&] { return SetForegroundWindow(main) && GetForegroundWindow() == main; }, kSendTimeoutMs))
        throw std::runtime_error("the main window does not come to the front");
}

// Walks `steps` items down an open popup menu and presses Enter. Wine closes the menu also when the
// item is disabled; a menu that stays open is left with Escape, as a user would.
void ChooseInOpenMenu(HWND main, int steps) {
    PressKeys(VK_DOWN, steps);
    PressKey(VK_RETURN);
    // Waits 2000 ms after Enter, then presses Escape up to three times with 500 ms after each, so
    // it gives up after about 3.5 seconds. Several strokes can be needed because Escape may leave
    // only one menu level.
    for (int attempt = 0; !WaitFor([&] { return MenuClosed(main); }, attempt == 0 ? kMenuCloseMs : 500); ++attempt) {
        if (attempt == 3) throw std::runtime_error("the menu does not close");
        PressKey(VK_ESCAPE);
    }
}

}  // namespace

// ---- the mouse ----

bool BringToFront(HWND window, DWORD timeoutMs) {
    return WaitFor([&] { return SetForegroundWindow(window) && GetForegroundWindow() == window; }, timeoutMs);
}

bool MoveCursor(POINT at, DWORD timeoutMs) {
    // Counts consecutive polls that find the pointer in place. Three are required; one reading
    // elsewhere starts the count again.
    int still = 0;
    return SetCursorPos(at.x, at.y) && WaitFor(
                                           [&] {
                                               POINT now{};
                                               GetCursorPos(&now);
                                               still = now.x == at.x && now.y == at.y ? still + 1 : 0;
                                               return still >= 3;
                                           },
                                           timeoutMs);
}

// Sends button and move events in the given order, with no distance, so they take effect where the
// pointer already is. MoveCursor has to come first.
void MouseInput(std::initializer_list<DWORD> events) {
    std::vector<INPUT> inputs;
    for (DWORD flags : events) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = flags;
        inputs.push_back(input);
    }
    if (SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size()) Fail("SendInput");
}

RECT ScreenRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

POINT CentreOf(HWND window) {
    const RECT r = ScreenRect(window);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool ClickWithMouse(HWND window, int count) {
    if (!MoveCursor(CentreOf(window))) return false;
    std::vector<INPUT> inputs;
    // Even steps press and odd ones release: a count of 2 gives down, up, down, up. All go in with
    // one call, close enough together to be taken as a double click.
    for (int i = 0; i < 2 * count; ++i) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = i % 2 == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
        inputs.push_back(input);
    }
    if (SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size()) Fail("SendInput");
    return true;
}

// ---- the browser ----

namespace {
constexpr wchar_t kWineBrowserKey[] = L"Software\\Wine\\WineBrowser";
}  // namespace

// Makes Wine call recordbrowser.sh in place of a browser for as long as the object lives, by
// changing the Browsers value in the user's registry. The earlier value is kept in old_ for the
// destructor.
BrowserRecorder::BrowserRecorder() {
    const std::string folder = std::string(DW_TEST_EXE_DIR) + "/e2e-browser/";
    log_ = winebed::DosPathOf(folder + "browser-calls.txt");
    // Removes the log of an earlier run, so that Calls returns only what happens from now on.
    DeleteFileW(log_.c_str());
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kWineBrowserKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        Fail("RegCreateKeyEx WineBrowser");
    wchar_t old[1024] = {};
    DWORD size = sizeof old;
    if (RegGetValueW(key, nullptr, L"Browsers", RRF_RT_REG_SZ, nullptr, old, &size) == ERROR_SUCCESS) old_ = old;
    // The script stays a Unix path, unlike the log, which this program reads itself through its
    // Windows path.
    const std::wstring script = support::Widen(folder + "recordbrowser.sh");
    RegSetValueExW(key, L"Browsers", 0, REG_SZ, reinterpret_cast<const BYTE*>(script.c_str()),
                   static_cast<DWORD>((script.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

BrowserRecorder::~BrowserRecorder() {
    // An empty old_ means that there was no such value, so it is deleted instead of being left
    // behind as an empty one.
    if (old_)
        RegSetKeyValueW(HKEY_CURRENT_USER, kWineBrowserKey, L"Browsers", REG_SZ, old_->c_str(),
                        static_cast<DWORD>((old_->size() + 1) * sizeof(wchar_t)));
    else
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kWineBrowserKey, L"Browsers");
    DeleteFileW(log_.c_str());
}

// Without a log file the result is empty, which means that no call has been recorded.
std::string BrowserRecorder::Calls() const { return ReadFileBytes(log_).value_or(""); }

void AppProcess::Settle() const {
    // The drive list's hot item means nothing to the program (it does not track the pointer): a
    // value no row has is posted and read back, and the old one is put back.
    HWND list = Control(dw::mainids::CheckListBox1);
    if (!list) throw std::runtime_error("the main window has no drive list");
    constexpr LRESULT kMark = 0x5A5A;
    LRESULT old = Send(list, LVM_GETHOTITEM, 0, 0);
    // Has to be posted: posted messages are handled in order, while sent ones overtake them. Once
    // the mark can be read back, whatever was posted earlier to the same thread has been taken
    // from the queue.
    PostMessageW(list, LVM_SETHOTITEM, kMark, 0);
    bool handled = WaitFor([&] { return Send(list, LVM_GETHOTITEM, 0, 0) == kMark; }, kSendTimeoutMs);
    // Restored before the check, so that the mark does not stay behind when the wait fails.
    Send(list, LVM_SETHOTITEM, old, 0);
    if (!handled) throw std::runtime_error("the program does not handle its posted messages");
}

// Both parts of `place` count from 0. Menu 2, item 3 means F10, Right twice, Down to open the menu
// on its first item, Down three more times and Enter. Each stage is waited for, since keys sent
// too early would go to the wrong place.
void AppProcess::ChooseMenuItem(MenuPlace place) const {
    if (!main_) throw std::runtime_error("no main window");
    FrontForMenuKeys(main_);
    PressKey(VK_F10);  // the menu bar, its first menu highlighted
    if (!WaitFor([&] { return InMenuMode(main_); }, kSendTimeoutMs))
        throw std::runtime_error("F10 did not open the menu bar");
    PressKeys(VK_RIGHT, place.menu);
    PressKey(VK_DOWN);  // opens the menu with its first item highlighted
    if (!WaitFor([&] { return OpenMenuWindow(Pid()) != nullptr; }, kSendTimeoutMs))
        throw std::runtime_error("the menu did not open");
    ChooseInOpenMenu(main_, place.item);
    Settle();
}

// `item` counts from 0 as well, but takes one Down more than in the menu bar: item 0 needs one,
// item 2 needs three.
void AppProcess::ChooseListMenuItem(int row, int item) const {
    if (!main_) throw std::runtime_error("no main window");
    FrontForMenuKeys(main_);
    DriveList().RightClickRow(row);
    if (!WaitFor([&] { return OpenMenuWindow(Pid()) != nullptr; }, kSendTimeoutMs))
        throw std::runtime_error("the right click opened no context menu");
    ChooseInOpenMenu(main_, item + 1);  // the menu opens with nothing highlighted
    Settle();
}

// Starts a second instance from the same folder, with the same settings. The caller owns it, and
// nothing is waited for, so it may already have ended.
std::unique_ptr<Process> AppProcess::StartAnother(const std::wstring& arguments) const {
    return std::make_unique<Process>(ExePath(), arguments, folder_);
}

std::optional<std::string> AppProcess::ReadFolderFile(const std::wstring& name) const {
    return ReadFileBytes(folder_ + name);
}

// Reads settings.ini from disk, so it shows what the program has saved and not what it holds in
// memory. Without the file there is no value.
std::optional<std::string> AppProcess::Setting(std::string_view key) const {
    std::optional<std::string> ini = ReadFolderFile(L"settings.ini");
    return ini ? winebed::IniValue(*ini, "Settings", key) : std::nullopt;
}
}  // namespace dw::e2e
