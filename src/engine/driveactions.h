// What the drive list's context menu opens for a row's keep-awake file: the file in Notepad, or
// Explorer at the file or its folder.
#pragma once

#include <windows.h>

#include <string>

namespace dw {

// Opens the file in Notepad (by its full path), owned by `owner`; false when the file is missing.
bool OpenInNotepad(HWND owner, const std::string& path);

// Shows the file selected in Explorer, or its folder when the file is missing; false when neither
// exists.
bool ShowInExplorer(HWND owner, const std::string& path);

}  // namespace dw
