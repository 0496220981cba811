/*
 * Runs the write cycle over a list's ticked rows, works out fresh rows when the ready drives
 * change, and opens a row's file or folder. RunWriteCycle reaches the window only through
 * CycleHost and carries no row or option over from one row to the next, because processMessages
 * can change them in the middle of the loop.
 */
#include "engine/cycle.h"

#include <shellapi.h>

#include "base/files.h"
#include "base/winstr.h"
#include "engine/drives.h"
#include "engine/keepawake.h"
#include "engine/writecycle.h"
#include "i18n/language.h"

namespace dw {

void RunWriteCycle(const std::string& stamp, const std::string& company, const CycleHost& host) {
    const std::string content = ToAnsi(stamp + "\r\n");
    auto translate = [](std::string_view text) { return Translate(text); };
    for (int i = 0; i < host.rowCount(); ++i) {
        if (!host.ticked(i)) continue;
        // Declared outside the try so that the catch can name the file; it is still empty when
        // fileLocation itself threw.
        std::string path;
        try {
            path = host.fileLocation(i);
            // The result isn't checked: the call also fails when the folder already exists.
            if (IsDefaultFolder(path, company)) CreateDirectoryW(Widen(FolderPart(path)).c_str(), nullptr);
            // An earlier cycle may have left the file hidden and system, attributes that can make
            // Windows refuse to overwrite it.
            SetFileNormal(path);
            WriteKeepAwakeFile(path, content);
            host.processMessages();
            // The file may have vanished while messages were served. The options are read only now
            // too, so a change made meanwhile already counts.
            if (FileExists(path)) {
                switch (AfterWriteAction(host.autoDelete(), host.autoHide())) {
                case AfterWrite::Delete: DeleteFileW(Widen(path).c_str()); break;
                case AfterWrite::HideSystem: SetFileHiddenSystem(path); break;
                case AfterWrite::Normal: SetFileNormal(path); break;
                }
            } else if (host.showErrors()) {
                host.showError(CycleMessage(CycleFailure::FileMissing, path, HasAdminRights(), translate));
            }
        } catch (const std::exception&) {
            if (host.showErrors())
                host.showError(CycleMessage(CycleFailure::WriteFailed, path, HasAdminRights(), translate));
        }
    }
}

std::optional<std::vector<DriveRow>> RefreshDriveRows(const std::vector<DriveRow>& rows, const std::string& company) {
    const std::string roots = LogicalDriveLetters();
    std::string readyLetters;
    for (char letter : roots)
        if (IsDriveReady(letter)) readyLetters += letter;
    // Rows are rebuilt only when the ready letters differ; the drives are asked again then.
    return ReconcileRows(rows, readyLetters, [&] {
        // Runs only if the letters differ, say rows "CD" against ready "CDE". A drive lost since
        // the first query is left out here.
        std::vector<ReadyDrive> ready;
        for (char letter : roots)
            if (IsDriveReady(letter)) ready.push_back(ReadyDrive{letter, ReadVolumeLabel(letter)});
        return ready;
    }, company);
}

bool OpenInNotepad(HWND owner, const std::string& path) {
    if (!FileExists(path)) return false;
    // The path is handed over as it is, without quotes: Notepad takes the whole parameter string.
    ShellExecuteW(owner, nullptr, SystemProgramPath(L"notepad.exe").c_str(), Widen(path).c_str(), nullptr,
                  SW_SHOWNORMAL);
    return true;
}

bool ShowInExplorer(HWND owner, const std::string& path) {
    if (FileExists(path)) {
        // The quotes keep a path with spaces in one piece.
        std::wstring parameters = L"/select, \"" + Widen(path) + L"\"";
        ShellExecuteW(owner, L"OPEN", SystemProgramPath(L"explorer.exe").c_str(), parameters.c_str(), nullptr,
                      SW_SHOWNORMAL);
        return true;
    }
    if (FolderExists(FolderPart(path))) {
        ShellExecuteW(owner, L"explore", Widen(FolderPart(path)).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return true;
    }
    return false;
}

}  // namespace dw
