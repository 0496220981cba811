#include "ui/app.h"

#include "base/winstr.h"

namespace ui {
namespace {
std::string gTitle;
bool gTerminated = false;
const wchar_t* gCursor = nullptr;
bool gRightToLeft = false;

bool DispatchOne(MSG& msg) {
    if (msg.message == WM_QUIT) {
        gTerminated = true;
        return false;
    }
    // The dialog keys (Tab, Enter, Escape, arrows, mnemonics) of the active window. Only a
    // keyboard message can be one, and any other would only be dispatched by IsDialogMessage as it
    // is below; asking for the active window costs a wineserver request under Wine, which every
    // posted message, timer and paint would pay.
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
        HWND active = GetActiveWindow();
        if (active && IsDialogMessageW(active, &msg)) return true;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}
}  // namespace

HINSTANCE Application::Instance() { return GetModuleHandleW(nullptr); }
void Application::SetTitle(const std::string& title) { gTitle = title; }
const std::string& Application::Title() { return gTitle; }
bool Application::Terminated() { return gTerminated; }

int Application::Run() {
    MSG msg;
    while (!gTerminated) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW answers 0 for WM_QUIT and -1 for an error, when msg must not be used.
        if (got == 0 || got == -1) {
            gTerminated = true;
            break;
        }
        DispatchOne(msg);
    }
    return 0;
}

void Application::Terminate() {
    // Leaves the flag alone, so messages already queued are still served before the quit.
    if (!gTerminated) PostQuitMessage(0);
}

void Application::ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!DispatchOne(msg)) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // keep the quit for the main loop
            break;
        }
    }
}

void Application::SetCursor(const wchar_t* systemCursor) {
    // Stored before the WM_SETCURSOR below, so that a handler reading Cursor() sees the new value.
    gCursor = systemCursor;
    // Windows asks for a cursor only when the mouse moves: ask the window under it now, the way
    // a move would, when it is one of this thread's.
    POINT pt{};
    if (!GetCursorPos(&pt)) return;
    HWND under = WindowFromPoint(pt);
    if (!under || GetWindowThreadProcessId(under, nullptr) != GetCurrentThreadId()) return;
    LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    // WM_SETCURSOR carries the hit-test code in the low word and the mouse message in the high
    // word.
    SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(LOWORD(hit), WM_MOUSEMOVE));
}

const wchar_t* Application::Cursor() { return gCursor; }

void Application::SetRightToLeft(bool rightToLeft) { gRightToLeft = rightToLeft; }
bool Application::RightToLeft() { return gRightToLeft; }

void Application::ShowException(const std::exception& e) {
    MessageBox(GetActiveWindow(), e.what(), gTitle, MB_OK | MB_ICONERROR);
}

void Application::ShowUnknownException() {
    MessageBox(GetActiveWindow(), "Unknown error.", gTitle, MB_OK | MB_ICONERROR);
}

UINT MessageBoxDirection() { return gRightToLeft ? MB_RTLREADING | MB_RIGHT : 0u; }

int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) {
    return MessageBoxW(owner, dw::Widen(text).c_str(), dw::Widen(caption).c_str(), flags | MessageBoxDirection());
}

}  // namespace ui
