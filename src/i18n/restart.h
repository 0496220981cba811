// Restarting the program (after Reset to Defaults or a language change): the question asked
// first, and the restart itself.
#pragma once

#include <windows.h>

#include "settings/restart.h"

namespace dw {

// "Restart Application?" as a confirmation with translated caption and Yes / No captions; true
// when the user answered Yes.
bool ConfirmRestart(HWND owner);

// Writes start.bat (settings/restart.h), opens it hidden with `owner` as owner, and terminates
// the application. The new instance starts about a second later with `arguments` (see
// WriteStartBat). The caller
// has written everything that must survive. Throws when the batch file cannot be written or the
// shell cannot start it: nothing is launched then and this instance goes on. The failure's text
// is made of English sentences passed through `translate` (the text lookup), and the file's path.
void RestartApplication(HWND owner, const RestartTranslate& translate, std::string_view arguments = {});

}  // namespace dw
