/*
 * Opens a row's file in Notepad, or shows it in Explorer, through ShellExecuteW. Both functions
 * check the disk first, and their result tells whether there was something to open, not whether
 * the program started: ShellExecuteW's own result isn't read.
 */
#include "engine/driveactions.h"

#include <shellapi.h>

#include "base/files.h"
#include "base/winstr.h"
#include "engine/writecycle.h"

namespace dw {

bool OpenInNotepad(HWND owner, const std::string& path) {
    if (!FileExists(path)) return false;
    // The path is handed over as it is, without quotes: Notepad takes the whole parameter string.
    ShellExecuteW(owner, nullptr, SystemProgramPath(L"notepad.exe").c_str(), Widen(path).c_str(), nullptr,
                  SW_SHOWNORMAL);
    return true;
}

bool ShowInExplorer(HWND owner, const std::string& path) {
    if (FileExists(path)) {
        std::wstring parameters = L"/select, \"" + Widen(path) + L"\"";
        ShellExecuteW(owner, L"OPEN", SystemProgramPath(L"explorer.exe").c_str(), parameters.c_str(), nullptr,
                      SW_SHOWNORMAL);
        return true;
    }
    // Reached only without the file; its folder is then opened with nothing selected.
    if (FolderExists(FolderPart(path))) {
        ShellExecuteW(owner, L"explore", Widen(FolderPart(path)).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return true;
    }
    return false;
}

}  // namespace dw
