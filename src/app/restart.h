// Ending this instance and starting a fresh one through start.bat.
#pragma once

#include <windows.h>

#include <string>

namespace dw {

// True when the Windows major version is 6 (Vista) or higher.
bool IsVistaOrLater();

// Writes SettingsDir + "start.bat", opens it hidden through the shell with `owner` as owner, and
// terminates the application. The new instance starts about a second later without arguments.
// The caller has written everything that must survive. Throws when the batch file cannot be
// written (nothing is launched then and this instance goes on).
void RestartApplication(HWND owner);

// The confirmation both restarting dialogs ask: "Restart Application?" with translated texts.
// True when the user answered Yes.
bool ConfirmRestart(HWND owner);

}  // namespace dw
