/*
 * Reads what one process holds, one kind at a time, and compares two such readings as numbers or
 * as text. ReadFigures drives the readers in turn and keeps the least of each count: KernelHandles
 * and ThreadCount filter system-wide lists by owner, WindowCount walks window trees, and
 * GuiObjectCounts runs a DLL inside the target and gets its answer back through a file. Growth and
 * NewHoldings take the earlier reading first; NewHoldings relies on the handle list and the
 * per-type counts that ReadFigures stores with the totals.
 */
#include "figures.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "base/handle.h"
#include "driver.h"
#include "support.h"

namespace dw::e2e {
namespace {

using support::Fail;

// The layout of NtQuerySystemInformation's SystemHandleInformation (class 16) answer.
struct SystemHandleEntry {
    ULONG ownerPid;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    // Not read here, but its place and size put `access` at the right offset.
    PVOID object;
    ACCESS_MASK access;
};
// Declared with one entry, but `count` entries follow in the buffer, so this is only used as a
// view onto a larger block.
struct SystemHandleList {
    ULONG count;
    SystemHandleEntry entries[1];
};
constexpr ULONG kSystemHandleInformation = 16;
constexpr LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004);

using QuerySystemInformation = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);

// The folder of this test program, where the build puts its helpers.
std::wstring OwnFolder() {
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    // A path that does not fit is cut and n comes back as MAX_PATH, so that counts as a failure
    // too.
    if (n == 0 || n >= MAX_PATH) Fail("GetModuleFileName");
    std::wstring folder(self, n);
    // The last backslash stays, so a file name can be appended directly: C:\t\a.exe gives C:\t\.
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// Memory inside another process, freed on scope exit.
struct RemoteBlock {
    // Borrowed, not closed here: the handle must stay open until this block is destroyed.
    HANDLE process;
    void* address;
    ~RemoteBlock() {
        // MEM_RELEASE demands size 0 and the address the allocation returned. Setting `address` to
        // null beforehand leaves the memory alone.
        if (address) VirtualFreeEx(process, address, 0, MEM_RELEASE);
    }
};

struct WindowTally {
    DWORD pid;
    long windows = 0;
};

// EnumChildWindows already visits descendants at every depth, so this only counts and must not
// recurse.
BOOL CALLBACK TallyChild(HWND, LPARAM tally) {
    ++reinterpret_cast<WindowTally*>(tally)->windows;
    return TRUE;
}

// A window of the process and all its child windows.
void TallyTree(HWND top, WindowTally& tally) {
    // Stays 0 if the window has vanished since it was listed, which then fails the comparison with
    // the wanted process.
    DWORD owner = 0;
    GetWindowThreadProcessId(top, &owner);
    if (owner != tally.pid) return;
    ++tally.windows;
    EnumChildWindows(top, TallyChild, reinterpret_cast<LPARAM>(&tally));
}

// Returns TRUE for windows of other processes as well, since FALSE would end the enumeration
// early.
BOOL CALLBACK TallyTop(HWND top, LPARAM tally) {
    TallyTree(top, *reinterpret_cast<WindowTally*>(tally));
    return TRUE;
}

}  // namespace

std::vector<KernelHandle> KernelHandles(DWORD pid) {
    static auto query = reinterpret_cast<QuerySystemInformation>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) Fail("no NtQuerySystemInformation");
    std::vector<unsigned char> buffer(256 * 1024);
    for (;;) {
        ULONG needed = 0;
        LONG status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == kStatusInfoLengthMismatch) {
            // The list can grow between two calls, so the buffer at least doubles and gets some
            // room beyond the reported need. From 262144 bytes, a need of 300000 gives 524288, and
            // a need of 600000 gives 604096.
            buffer.resize(std::max<size_t>(buffer.size() * 2, needed + 4096));
            continue;
        }
        // Negative statuses are failures. The length mismatch is negative too, so it has to be
        // handled before this check.
        if (status < 0) throw std::runtime_error("NtQuerySystemInformation: status " + std::to_string(status));
        break;
    }
    const auto* list = reinterpret_cast<const SystemHandleList*>(buffer.data());
    std::vector<KernelHandle> handles;
    for (ULONG i = 0; i < list->count; ++i) {
        const SystemHandleEntry& entry = list->entries[i];
        if (entry.ownerPid == pid) handles.push_back(KernelHandle{entry.value, entry.objectType, entry.access});
    }
    return handles;
}

long WindowCount(DWORD pid) {
    WindowTally tally{pid};
    EnumWindows(TallyTop, reinterpret_cast<LPARAM>(&tally));
    // Message-only windows are not top-level windows: EnumWindows does not see them.
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
         window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr))
        TallyTree(window, tally);
    return tally.windows;
}

long ThreadCount(DWORD pid) {
    // A thread snapshot covers the whole system whatever process id is passed, hence the owner
    // check in the loop.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) Fail("CreateToolhelp32Snapshot");
    long count = 0;
    THREADENTRY32 entry{};
    // Thread32First fails unless the size is filled in first.
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == pid) ++count;
    CloseHandle(snapshot);
    return count;
}

GuiCounts GuiObjectCounts(DWORD pid) {
    const std::wstring dll = OwnFolder() + L"guicount.dll";
    const std::wstring result = dll + L"." + std::to_wstring(pid) + L".count";
    // An answer left by an earlier call for the same process id would otherwise pass for this one
    // if the DLL wrote nothing.
    DeleteFileW(result.c_str());

    UniqueHandleObj process(OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                                   PROCESS_VM_READ | PROCESS_VM_WRITE | SYNCHRONIZE,
                               FALSE, pid));
    if (!process.get()) Fail("OpenProcess " + std::to_string(pid));
    const size_t bytes = (dll.size() + 1) * sizeof(wchar_t);
    // Declared after `process`, so it is destroyed first and frees the memory while the handle is
    // still open. The size includes the terminating null that LoadLibraryW needs.
    RemoteBlock remote{process.get(), VirtualAllocEx(process.get(), nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)};
    if (!remote.address) Fail("VirtualAllocEx");
    if (!WriteProcessMemory(process.get(), remote.address, dll.c_str(), bytes, nullptr)) Fail("WriteProcessMemory");

    // kernel32 lies at the same address in every process of the session: the program's own
    // LoadLibraryW is this one.
    auto loadLibrary = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW")));
    // The new thread runs LoadLibraryW with the remote path as its argument, so its end means that
    // the load attempt is over. A failed load shows up below as missing counts.
    UniqueHandleObj thread(CreateRemoteThread(process.get(), nullptr, 0, loadLibrary, remote.address, 0, nullptr));
    if (!thread.get()) Fail("CreateRemoteThread");
    if (WaitForSingleObject(thread.get(), 20000) != WAIT_OBJECT_0) {
        remote.address = nullptr;  // the thread may still read the path
        throw std::runtime_error("the count did not finish in the program within 20 s");
    }

    std::optional<std::string> text = ReadFileBytes(result);
    DeleteFileW(result.c_str());
    GuiCounts counts;
    // A missing file becomes empty text, so the first extraction fails and throws instead of
    // reporting zeros.
    std::istringstream numbers(text.value_or(""));
    // The order is fixed: sixteen GDI numbers as laid out in GdiCounts, then the menus as the
    // seventeenth.
    for (long& count : counts.gdi)
        if (!(numbers >> count)) throw std::runtime_error("guicount.dll left no counts");
    if (!(numbers >> counts.menus)) throw std::runtime_error("guicount.dll left no count of menus");
    return counts;
}

void ReadMemory(DWORD pid, ProcessFigures& figures) {
    UniqueHandleObj process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
    if (!process.get()) Fail("OpenProcess " + std::to_string(pid));
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process.get(), &counters, sizeof counters)) Fail("GetProcessMemoryInfo");
    figures.workingSet = static_cast<long long>(counters.WorkingSetSize);
    figures.pagefileUsage = static_cast<long long>(counters.PagefileUsage);
}

// With `samples` below 1 the loop is skipped and every figure is zero.
ProcessFigures ReadFigures(DWORD pid, int samples) {
    ProcessFigures least;
    for (int i = 0; i < samples; ++i) {
        ProcessFigures now;
        // Handles, windows and threads are read before GuiObjectCounts starts its thread in the
        // target, so a round does not count the thread it adds itself.
        now.handles = KernelHandles(pid);
        now.kernelHandles = static_cast<long>(now.handles.size());
        now.windows = WindowCount(pid);
        now.threads = ThreadCount(pid);
        const GuiCounts gui = GuiObjectCounts(pid);
        now.gdiByType = gui.gdi;
        now.gdiObjects = gui.gdi[0];
        now.menus = gui.menus;
        ReadMemory(pid, now);
        // The first round is taken whole: against the initial zeros, every minimum would stay 0.
        if (i == 0) {
            least = now;
            continue;
        }
        // The list moves together with its count. Readings of 52, 50 and 51 handles keep 50 and
        // the second round's list, so NewHoldings names entries that belong to the total.
        if (now.kernelHandles < least.kernelHandles) {
            least.kernelHandles = now.kernelHandles;
            least.handles = now.handles;
        }
        // The breakdown comes from the round with the least total, not from a minimum per type,
        // which could mix rounds and no longer match that total.
        if (now.gdiObjects < least.gdiObjects) {
            least.gdiObjects = now.gdiObjects;
            least.gdiByType = now.gdiByType;
        }
        least.menus = std::min(least.menus, now.menus);
        least.windows = std::min(least.windows, now.windows);
        least.threads = std::min(least.threads, now.threads);
        least.workingSet = std::min(least.workingSet, now.workingSet);
        least.pagefileUsage = std::min(least.pagefileUsage, now.pagefileUsage);
    }
    return least;
}

std::string Describe(const ProcessFigures& f) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "handles %ld, windows %ld, threads %ld, GDI %ld (%ld window DCs kept for reuse), menus %ld, "
                  "working set %.2f MB, pagefile %.2f MB",
                  f.kernelHandles, f.windows, f.threads, f.gdiObjects, f.gdiByType[kCachedWindowDcs], f.menus,
                  static_cast<double>(f.workingSet) / 1048576.0,
                  static_cast<double>(f.pagefileUsage) / 1048576.0);
    return text;
}

// A negative figure means that the program holds less than before.
ProcessFigures Growth(const ProcessFigures& before, const ProcessFigures& after) {
    ProcessFigures g;
    g.kernelHandles = after.kernelHandles - before.kernelHandles;
    g.windows = after.windows - before.windows;
    g.threads = after.threads - before.threads;
    g.gdiObjects = after.gdiObjects - before.gdiObjects;
    g.menus = after.menus - before.menus;
    g.workingSet = after.workingSet - before.workingSet;
    g.pagefileUsage = after.pagefileUsage - before.pagefileUsage;
    for (size_t i = 0; i < g.gdiByType.size(); ++i) g.gdiByType[i] = after.gdiByType[i] - before.gdiByType[i];
    return g;
}

std::string NewHoldings(const ProcessFigures& before, const ProcessFigures& after) {
    // By GetObjectType's answer (OBJ_PEN = 1 ... OBJ_COLORSPACE = 14), then the cached window DCs.
    static const char* const kGdiKinds[] = {
        "", "pens", "brushes", "DCs", "metafile DCs", "palettes", "fonts", "bitmaps", "regions", "metafiles",
        "memory DCs", "extended pens", "enhanced metafile DCs", "enhanced metafiles", "colour spaces",
        "of them window DCs kept for reuse"};
    // The index into the names is the index into the counts. This catches a change in size but not
    // in order, so both must be edited together.
    static_assert(std::size(kGdiKinds) == std::tuple_size_v<GdiCounts>);
    std::string text;
    // A working copy, from which each match is removed. A handle counts as known only if value,
    // type and access all agree: 0x94 reused for another object type is listed as new.
    std::vector<KernelHandle> old = before.handles;
    for (const KernelHandle& h : after.handles) {
        auto found = std::find(old.begin(), old.end(), h);
        if (found != old.end()) {
            old.erase(found);
            continue;
        }
        char entry[96];
        std::snprintf(entry, sizeof entry, "%s0x%x (type %u, access 0x%lx)", text.empty() ? "new kernel handles: " : ", ",
                      static_cast<unsigned>(h.value), static_cast<unsigned>(h.type), static_cast<unsigned long>(h.access));
        text += entry;
    }
    std::string gdi;
    // Starts at 1 because slot 0 is the total. Kinds that shrank or stayed level are left out, so
    // regions going from 3 to 5 give "+2 regions" even if pens fell.
    for (size_t type = 1; type < after.gdiByType.size(); ++type) {
        const long growth = after.gdiByType[type] - before.gdiByType[type];
        if (growth <= 0) continue;
        gdi += (gdi.empty() ? "GDI: +" : ", +") + std::to_string(growth) + " " + kGdiKinds[type];
    }
    if (!gdi.empty()) text += (text.empty() ? "" : "; ") + gdi;
    return text;
}

}  // namespace dw::e2e
