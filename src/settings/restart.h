// Ending this instance and starting a fresh one through start.bat.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace dw {

// Writes SettingsDir + "start.bat", opens it hidden through the shell with `owner` as owner, and
// terminates the application. The new instance starts about a second later with `arguments`
// (none when empty: a fixed switch of the program, never text from outside);
// the batch file ends as soon as it has started it, so that nothing of it is left running and
// holding the file when the new instance restarts in turn. The caller has written everything
// that must survive. Throws when the batch file cannot be written or the shell cannot start it:
// nothing is launched then and this instance goes on. The failure's text is made of English
// sentences passed through `translate` (the text lookup), and the file's path.
void RestartApplication(HWND owner, const std::function<std::string(std::string_view)>& translate,
                        std::string_view arguments = {});

}  // namespace dw
