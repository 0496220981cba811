// One keep-awake write cycle over the ticked drives of a list, and the list's Open actions.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/driverows.h"

namespace dw {

// What a cycle needs from the window that runs it. Rows and options are asked anew at every step:
// the cycle serves pending messages after each write, and a tick, a click or a refresh of the
// list may run in between.
struct CycleHost {
    std::function<int()> rowCount;
    std::function<bool(int row)> ticked;
    std::function<std::string(int row)> fileLocation;
    std::function<bool()> autoDelete;
    std::function<bool()> autoHide;
    std::function<bool()> showErrors;
    std::function<void()> processMessages;
    // Shows one of the cycle's error messages (already translated) and returns when it is closed.
    std::function<void(const std::string& text)> showError;
};

// Writes `stamp` + CR LF (ANSI code page) to every ticked row's file, then deletes, hides or
// leaves it as the options say. Only the drive's default folder X:\<company> is created. A failure
// stays with its drive and is reported only with Show Errors on.
void RunWriteCycle(const std::string& stamp, const std::string& company, const CycleHost& host);

// The rows for the drives that are ready now, or nothing when the ready letters equal the rows'
// letters (the rows stay as they are then, and no label is read).
std::optional<std::vector<DriveRow>> RefreshDriveRows(const std::vector<DriveRow>& rows, const std::string& company);

// Opens the file in Notepad (by its full path), owned by `owner`; false when the file is missing.
bool OpenInNotepad(HWND owner, const std::string& path);

// Shows the file selected in Explorer, or its folder when the file is missing; false when neither
// exists.
bool ShowInExplorer(HWND owner, const std::string& path);

}  // namespace dw
