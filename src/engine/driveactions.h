// What the drive list's context menu opens for a row's keep-awake file: the file in Notepad, or
// Explorer at the file or its folder.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

#include "engine/driveworker.h"

namespace dw {

// Opens the file in Notepad (by its full path), owned by `owner`; false when the file is missing.
bool OpenInNotepad(HWND owner, const std::string& path);

// Shows the file selected in Explorer, or its folder when the file is missing; false when neither
// exists.
bool ShowInExplorer(HWND owner, const std::string& path);

// Open File or Open Folder Location as a job of its own (DriveWorker::RunAlone): the look at the
// drive and the shell call, which may both wait for a drive that does not answer, run apart from
// the window.
struct OpenAction : DriveJob {
    enum class Kind { Notepad, Explorer };

    OpenAction(Kind kind, HWND owner, std::string path) : kind(kind), owner(owner), path(std::move(path)) {}

    // Given.
    Kind kind;
    HWND owner;
    std::string path;
    // Found: the file (for Explorer, the file or its folder) was there and the shell was asked.
    bool opened = false;

    void Run() override;
};

}  // namespace dw
