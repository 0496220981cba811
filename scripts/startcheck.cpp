// startcheck: starts a dvwake.exe once and says whether it comes up and goes down cleanly.
//
//   startcheck.exe PATH\dvwake.exe
//
// The program is started without arguments, in its own folder. Its main window must show and be
// painted within 60 s; for 3 s after that the process must stay alive and answer messages (the
// window's work after the first paint and the start of the update check fall into that time);
// then it is asked to close (WM_CLOSE) and must end within 20 s with exit code 0. Exit status 0
// when all of that held; otherwise 1, with one line on stderr saying what went wrong. The
// release script runs it on each architecture's program before packing it.
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/mainids.h"

namespace {

struct Search {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindMainWindow(HWND window, LPARAM param) {
    auto& search = *reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t cls[64] = {};
    if (pid == search.pid && GetClassNameW(window, cls, 64) && std::wstring(cls) == dw::mainids::kClass &&
        IsWindowVisible(window)) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

bool Responds(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0;
}

int Fail(const wchar_t* exe, const std::wstring& what) {
    fwprintf(stderr, L"startcheck: %ls: %ls\n", exe, what.c_str());
    return 1;
}

std::wstring Hex(DWORD code) {
    wchar_t text[16];
    swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(code));
    return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fwprintf(stderr, L"usage: startcheck PATH\\dvwake.exe\n");
        return 2;
    }
    const wchar_t* exe = argv[1];
    std::wstring folder = exe;
    folder.erase(folder.find_last_of(L"\\/") == std::wstring::npos ? 0 : folder.find_last_of(L"\\/"));
    std::wstring commandLine = L"\"" + std::wstring(exe) + L"\"";

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(exe, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        return Fail(exe, L"could not be started (error " + std::to_wstring(GetLastError()) + L")");
    CloseHandle(process.hThread);

    auto endedWith = [&](DWORD& code) {
        if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) return false;
        GetExitCodeProcess(process.hProcess, &code);
        return true;
    };
    auto giveUp = [&](const std::wstring& what) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
        CloseHandle(process.hProcess);
        return Fail(exe, what);
    };

    // The painted main window: visible, answering, and with nothing left to paint.
    Search search{process.dwProcessId, nullptr};
    DWORD code = 0;
    const ULONGLONG shown = GetTickCount64() + 60000;
    for (;;) {
        if (endedWith(code))
            return giveUp(L"ended before its main window was painted (exit code " + Hex(code) + L")");
        search.found = nullptr;
        EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found && Responds(search.found) && !GetUpdateRect(search.found, nullptr, FALSE)) break;
        if (GetTickCount64() > shown) return giveUp(L"showed no painted main window within 60 s");
        Sleep(100);
    }

    // Alive and answering for a while after the first paint.
    // (A window that stops answering may belong to a process that is ending: it gets a moment.)
    const ULONGLONG settled = GetTickCount64() + 3000;
    while (GetTickCount64() < settled) {
        const bool answered = Responds(search.found);
        if (!answered) WaitForSingleObject(process.hProcess, 2000);
        if (endedWith(code))
            return giveUp(L"ended by itself after its first paint (exit code " + Hex(code) + L")");
        if (!answered) return giveUp(L"stopped answering after its first paint");
        Sleep(100);
    }

    PostMessageW(search.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0)
        return giveUp(L"did not end within 20 s of being closed");
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    if (code != 0) return Fail(exe, L"ended with exit code " + Hex(code) + L" when closed");
    fwprintf(stdout, L"startcheck: %ls started, painted its window and ended cleanly\n", exe);
    return 0;
}
