// What a running program holds, read from another process: kernel handles, windows, threads,
// GDI objects, menus and memory. Under Wine 8 GetProcessHandleCount, GetGuiResources and
// PrivateUsage answer 0 whatever a program holds, so each figure comes from where Wine keeps it:
//  - kernel handles: the system's handle list (NtQuerySystemInformation), entries of that process;
//  - windows: the process's top-level and message-only windows and all their child windows;
//  - threads: the system's thread list (a Toolhelp snapshot);
//  - GDI objects and menus: counted inside the program by guicount.dll
//    (tests/e2e/fixtures/guicount.cpp), loaded into it for a moment;
//  - memory: the working set and the pagefile usage (the program's anonymous resident memory
//    under Wine) from GetProcessMemoryInfo.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <vector>

namespace dw::e2e {

// One entry of the system's handle list: the handle's value in its process, the number of its
// object type and the access it was opened with.
struct KernelHandle {
    USHORT value = 0;
    BYTE type = 0;
    ACCESS_MASK access = 0;
    bool operator==(const KernelHandle&) const = default;
};

// GDI objects: the total, then by the type GetObjectType tells (OBJ_PEN = 1 to OBJ_COLORSPACE = 14),
// then how many of the DCs are window DCs that Wine keeps for reuse (see guicount.cpp).
using GdiCounts = std::array<long, 16>;
inline constexpr size_t kCachedWindowDcs = 15;

// What guicount.dll counts inside the program.
struct GuiCounts {
    GdiCounts gdi{};
    long menus = 0;
};

struct ProcessFigures {
    long kernelHandles = 0;
    long windows = 0;
    long threads = 0;
    long gdiObjects = 0;
    long menus = 0;
    long long workingSet = 0;     // bytes
    long long pagefileUsage = 0;  // bytes
    // What the counts were made of, to say what grew.
    std::vector<KernelHandle> handles;
    GdiCounts gdiByType{};
};

std::vector<KernelHandle> KernelHandles(DWORD pid);
long WindowCount(DWORD pid);
long ThreadCount(DWORD pid);
// Throws when the counts could not be taken.
GuiCounts GuiObjectCounts(DWORD pid);
void ReadMemory(DWORD pid, ProcessFigures& figures);

// All figures. Handles, windows, threads and GDI objects that a program holds for a moment (a
// file being written, a DC being painted with) only ever add to a count, so each count is the
// least of `samples` readings taken in turn.
ProcessFigures ReadFigures(DWORD pid, int samples = 3);

// "handles 41, windows 38, threads 5, GDI 212 (50 window DCs kept for reuse), menus 9, working
// set 24.10 MB, pagefile 9.80 MB"
std::string Describe(const ProcessFigures& figures);
// The difference after - before as signed figures (the handle list is left empty).
ProcessFigures Growth(const ProcessFigures& before, const ProcessFigures& after);
// What `after` holds beyond `before`: the kernel handles that are new and the kinds of GDI object
// that grew, e.g. "new kernel handles: 0x94 (type 10, access 0x1f0003); GDI: +2 regions"; empty
// when nothing is new.
std::string NewHoldings(const ProcessFigures& before, const ProcessFigures& after);

}  // namespace dw::e2e
