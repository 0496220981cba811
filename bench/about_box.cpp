// Opens and closes the about box of a running dvwake.exe, for bench/about_cpu.sh.
//
//   about_box.exe open    runs About... of the main window and waits until the box is shown;
//                         prints the box's outer size: "box WIDTH HEIGHT"
//   about_box.exe close   closes the box and waits until it is gone
//   about_box.exe quit    closes the main window and waits until the program has ended
//
// Exit status 0 on success, 1 when the window did not appear or go within 15 s, 2 for usage.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string_view>

#include "about/aboutids.h"
#include "app/mainids.h"

namespace {

constexpr int kWaitMs = 15000;

template <typename Condition>
bool WaitFor(Condition condition) {
    for (int waited = 0; waited < kWaitMs; waited += 50) {
        if (condition()) return true;
        Sleep(50);
    }
    return condition();
}

HWND Main() { return FindWindowW(dw::mainids::kClass, nullptr); }
HWND Box() { return FindWindowW(dw::aboutids::kClass, nullptr); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    const std::wstring_view command = argv[1];
    if (command == L"open") {
        HWND main = nullptr;
        if (!WaitFor([&] { return (main = Main()) != nullptr && IsWindowVisible(main); })) return 1;
        // The box runs modally inside the handler: post, do not send.
        PostMessageW(main, WM_COMMAND, MAKEWPARAM(dw::mainids::About1, 0), 0);
        HWND box = nullptr;
        if (!WaitFor([&] { return (box = Box()) != nullptr && IsWindowVisible(box); })) return 1;
        RECT r{};
        GetWindowRect(box, &r);
        std::printf("box %ld %ld\n", r.right - r.left, r.bottom - r.top);
        return 0;
    }
    if (command == L"close") {
        HWND box = Box();
        if (!box) return 1;
        PostMessageW(box, WM_CLOSE, 0, 0);
        return WaitFor([&] { return !IsWindow(box); }) ? 0 : 1;
    }
    if (command == L"quit") {
        HWND main = Main();
        if (!main) return 1;
        DWORD pid = 0;
        GetWindowThreadProcessId(main, &pid);
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
        PostMessageW(main, WM_CLOSE, 0, 0);
        bool ended = process && WaitForSingleObject(process, kWaitMs) == WAIT_OBJECT_0;
        if (process) CloseHandle(process);
        return ended ? 0 : 1;
    }
    return 2;
}
