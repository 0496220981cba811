// The question asked before the program restarts (after Reset to Defaults or a language change).
#pragma once

#include <windows.h>

namespace dw {

// "Restart Application?" as a confirmation with translated caption and Yes / No captions; true
// when the user answered Yes.
bool ConfirmRestart(HWND owner);

}  // namespace dw
