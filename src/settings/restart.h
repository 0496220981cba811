// Starting a fresh instance through start.bat. Ending this one is the window layer's part
// (RestartApplication in i18n/restart.h).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace dw {

// The failures below have a text made of English sentences passed through `translate` (the text
// lookup), and the file's path.
using RestartTranslate = std::function<std::string(std::string_view)>;

// Writes SettingsDir + "start.bat", which starts the running executable about a second later
// with `arguments` (none when empty: a fixed switch of the program, never text from outside) and
// ends as soon as it has started it, so that nothing of it is left running
// and holding the file when the new instance restarts in turn. Returns the file's path. Throws
// when the file cannot be written.
std::wstring WriteStartBat(const RestartTranslate& translate, std::string_view arguments = {});

// Opens the batch file at `path` hidden through the shell with `owner` as owner. Throws when the
// shell cannot start it: nothing is launched then.
void OpenStartBat(HWND owner, const std::wstring& path, const RestartTranslate& translate);

}  // namespace dw
