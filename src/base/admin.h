// Whether the user runs the program as an administrator, at the Win32 edge.
#pragma once

namespace dw {

// True when the process token counts as a member of the built-in Administrators group: the
// answer of shell32's IsUserAnAdmin, which is this very test, without loading shell32 for it.
bool IsAdministrator();

}  // namespace dw
