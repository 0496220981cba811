// UTF-8 <-> UTF-16 without the Win32 API, for text read from files as bytes.
#pragma once

#include <string>
#include <string_view>

namespace dw {

// Invalid input never throws: an unpaired surrogate (UTF-16) or an ill-formed sequence (UTF-8)
// becomes U+FFFD. For UTF-8, each maximal ill-formed subpart gives one U+FFFD, the practice the
// Unicode standard recommends (so "\xE2\x82" then "A" gives U+FFFD then "A").
std::string Utf16ToUtf8(std::u16string_view utf16);
std::u16string Utf8ToUtf16(std::string_view utf8);

// Well-formed UTF-8: no overlong forms, no encoded surrogates, nothing above U+10FFFF,
// no truncated sequence.
bool IsValidUtf8(std::string_view bytes);

// Each byte as the code point of the same number (ISO 8859-1), in UTF-8.
std::string Latin1ToUtf8(std::string_view bytes);

}  // namespace dw
