/*
 * Answers DPI questions with the newer user32 calls where the system has them and with older calls
 * otherwise. Each function looks up its call once, on first use, and keeps the pointer in a
 * static.
 */
#include "ui/dpi.h"

#include "base/handle.h"

namespace ui {
namespace {

// Yields null when the export does not exist, so callers must test the pointer. Fn must match the
// real signature, calling convention included.
template <typename Fn>
Fn Lookup(const char* name) {
    HMODULE user = GetModuleHandleW(L"user32.dll");
    return user ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user, name))) : nullptr;
}

}  // namespace

int ScreenDpi() {
    dw::WindowDC screen(nullptr);
    int dpi = GetDeviceCaps(screen.get(), LOGPIXELSY);
    return dpi > 0 ? dpi : 96;
}

int WindowDpi(HWND hwnd) {
    static auto getDpiForWindow = Lookup<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    if (getDpiForWindow && hwnd) {
        UINT dpi = getDpiForWindow(hwnd);
        if (dpi) return static_cast<int>(dpi);
    }
    // Reached without the newer call, for a null window, or when the call answers 0 for an invalid
    // one.
    return ScreenDpi();
}

void AdjustRectForDpi(RECT& rect, DWORD style, DWORD exStyle, bool hasMenu, int dpi) {
    static auto adjust = Lookup<BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
    if (adjust && adjust(&rect, style, hasMenu, exStyle, static_cast<UINT>(dpi))) return;
    AdjustWindowRectEx(&rect, style, hasMenu, exStyle);
}

void EnablePerMonitorDpi() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    static auto setContext = Lookup<SetContext>("SetProcessDpiAwarenessContext");
    if (setContext) {
        // PER_MONITOR_AWARE_V2, then V1; both fail harmlessly when the manifest already decided.
        if (setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)))) return;
        if (setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3)))) return;
    }
}

}  // namespace ui
