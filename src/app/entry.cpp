// Process entry: one instance per user session, then the main window and the message loop.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <string>

#include "app/main.h"
#include "online/clientinfo.h"
#include "ui/app.h"
#include "ui/dpi.h"

namespace {

// DLLs come from the system folder only, never from the program's own folder: a portable copy may
// sit in a Downloads folder beside whatever a web page dropped there. At load time the program
// imports only the system's KnownDLLs (and comctl32 through its manifest), which the system never
// takes from elsewhere; every other DLL loads later, by name (delay-imported, or asked for by a
// system DLL), and this makes that name mean the system's copy. Windows 7 has the call only with
// its KB2533623 update; without it the current folder at least drops out of the search.
void RestrictDllSearchToSystem() {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (!setDefault || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryW(L"");
}

// A start-up failure also goes to the standard error stream where the program has one (started
// from a console or a script): its box may not show when the desktop itself is what failed.
void ReportStartupFailure(const char* what) {
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (!err || err == INVALID_HANDLE_VALUE) return;
    std::string line = std::string("dvwake: start-up failed: ") + what + "\n";
    DWORD written = 0;
    WriteFile(err, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    RestrictDllSearchToSystem();  // before anything loads a DLL
    dw::CaptureStartupLocale();  // the locale the update check reports, before anything changes it
    // Held for the life of the process; the system releases it when the process ends.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, L"QUARVEL_Drivewake");
    if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) {
        MessageBoxW(nullptr, L"Application is already running!", L"Warning", MB_OK | MB_ICONWARNING);
        ExitProcess(0);
    }

    // No system box asking for a disk, whatever touches a removable drive whose medium is gone
    // (the write cycle, Open File, Open Folder Location, the drive list).
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS);
    ui::EnablePerMonitorDpi();
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS |
                                              ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_LINK_CLASS};
    InitCommonControlsEx(&icc);
    ui::Application::SetTitle("Drivewake");

    // The main window lives until the process ends: nothing destroys it.
    TAppForm* form = nullptr;
    try {
        form = new TAppForm();
        form->Create();
        form->Show(SW_SHOWNORMAL);
        UpdateWindow(form->Handle());
    } catch (const std::exception& e) {
        ReportStartupFailure(e.what());
        ui::Application::ShowException(e);
        ExitProcess(1);
    }
    // The shell calls (web pages, Notepad, Explorer, the restart), the save-file dialog and the
    // picture decoder want COM on this thread. Start-up makes none of them, so COM (and ole32,
    // which loads at its first call) waits until the window has painted; no handler has run yet.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    ui::Application::Run();
    // Every way out (Exit, closing the window, a restart) leaves no icon behind in the tray.
    form->TrayIcon1.SetVisible(false);
    ExitProcess(0);
}
