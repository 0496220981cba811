// UTF-8 <-> UTF-16 at the Win32 edge, and the ANSI code page.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace dw {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// Text in the system's ANSI code page (CP_ACP) and back.
std::string ToAnsi(std::string_view utf8);
std::string FromAnsi(std::string_view ansi);

}  // namespace dw
