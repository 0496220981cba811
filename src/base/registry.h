// Reading and writing registry string values (REG_SZ) at the Win32 edge.
#pragma once

#include <windows.h>

#include <string>

namespace dw {

struct RegistryString {
    enum class Kind { Missing, String, OtherType };
    Kind kind = Kind::Missing;
    std::string text;  // UTF-8, for Kind::String
};

// A value of an open key. REG_SZ and REG_EXPAND_SZ (unexpanded) are strings; a value that is not
// there is Missing; any other type is OtherType. Other failures throw Win32Error.
RegistryString ReadRegistryString(HKEY key, const std::wstring& name);

// Writes a REG_SZ value; throws Win32Error.
void WriteRegistryString(HKEY key, const std::wstring& name, const std::string& text);

}  // namespace dw
