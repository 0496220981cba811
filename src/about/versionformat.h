// Text forms of version-block numbers: the "major.minor" application version and the
// name of a string table. No Win32 here, so this builds and is tested natively.
#pragma once

#include <cstdint>
#include <string>

namespace dw {

// "major.minor" from the most significant 32 bits of a fixed file version: the high and the
// low 16-bit half as unsigned numbers (0x00050001 -> "5.1", 0xFFFFFFFF -> "65535.65535").
std::string FormatAppVersion(uint32_t fixedMs);

// Name of the string table for one translation pair: language then code page, each as four
// lower-case hex digits (0x0409, 0x04E4 -> "040904e4"). The version API matches it case-insensitively.
std::string VersionStringKey(uint16_t lang, uint16_t codepage);

}  // namespace dw
