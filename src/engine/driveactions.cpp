#include "engine/driveactions.h"

#include <objbase.h>
#include <shellapi.h>

#include "base/files.h"
#include "base/winstr.h"
#include "engine/writecycle.h"

namespace dw {
namespace {

// Asks the shell and returns at once; on a thread that ends right after, the shell's work must
// not be left to it (no asynchronous start), and no box of its own shows.
void ShellOpen(HWND owner, const wchar_t* verb, const std::wstring& file, const wchar_t* parameters) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.hwnd = owner;
    info.lpVerb = verb;
    info.lpFile = file.c_str();
    info.lpParameters = parameters;
    info.nShow = SW_SHOWNORMAL;
    ShellExecuteExW(&info);  // failures ignored
}

}  // namespace

bool OpenInNotepad(HWND owner, const std::string& path) {
    if (!FileExists(path)) return false;
    // The path is handed over as it is, without quotes: Notepad takes the whole parameter string.
    ShellOpen(owner, nullptr, SystemProgramPath(L"notepad.exe"), Widen(path).c_str());
    return true;
}

bool ShowInExplorer(HWND owner, const std::string& path) {
    if (FileExists(path)) {
        std::wstring parameters = L"/select, \"" + Widen(path) + L"\"";
        ShellOpen(owner, L"OPEN", SystemProgramPath(L"explorer.exe"), parameters.c_str());
        return true;
    }
    if (FolderExists(FolderPart(path))) {
        ShellOpen(owner, L"explore", Widen(FolderPart(path)), nullptr);
        return true;
    }
    return false;
}

void OpenAction::Run() {
    // The shell wants COM on the thread that asks it.
    struct Com {
        HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        ~Com() {
            if (SUCCEEDED(result)) CoUninitialize();
        }
    } com;
    opened = kind == Kind::Notepad ? OpenInNotepad(owner, path) : ShowInExplorer(owner, path);
}

}  // namespace dw
