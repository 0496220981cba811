// Standard dialogs: message dialogs with replaced captions, and the save-file dialog.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ui {

enum class DialogType { Warning, Error, Information, Confirmation, Custom };

// Buttons of a message dialog, as a MessageBox button set (MB_OK, MB_YESNO, MB_OKCANCEL, ...).
using DialogButtons = UINT;

// The standard message dialog with its window caption and the captions of its push buttons
// replaced in order (the k-th button gets the k-th caption while the list has one). Returns the
// code of the pressed button (IDYES, IDNO, ...).
int MessageDialogWithCaptions(HWND owner, const std::string& message, DialogType type, DialogButtons buttons,
                              const std::string& caption, const std::vector<std::string>& buttonCaptions);

struct SaveDialogOptions {
    std::string initialFolder;
    std::string fileName;
    std::string filter;            // "Text File (*.txt)|*.txt"
    std::string defaultExtension;  // "txt"
    bool overwritePrompt = false;
};

// The standard save-file dialog; returns the chosen path, or an empty string when cancelled.
std::string SaveFileDialog(HWND owner, const SaveDialogOptions& options);

}  // namespace ui
