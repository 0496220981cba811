// Ending this instance and starting a fresh one through start.bat.
#pragma once

#include <windows.h>

namespace dw {

// Writes SettingsDir + "start.bat", opens it hidden through the shell with `owner` as owner, and
// terminates the application. The new instance starts about a second later without arguments.
// The caller has written everything that must survive. Throws when the batch file cannot be
// written or the shell cannot start it: nothing is launched then and this instance goes on.
void RestartApplication(HWND owner);

}  // namespace dw
