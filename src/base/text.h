// Small text rules shared by every layer: ASCII case folding, lines, trimming and decimal numbers.
// Pure.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dw {

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The text with the ASCII letters A to Z folded to lower case; other bytes unchanged.
inline std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

// Equal when compared with the ASCII letters folded to lower case.
inline bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// What a line break at the very end of a text does.
enum class FinalBreak {
    OpensEmptyLine,  // as a text box shows it: "a\r\n" is "a" and an empty line
    EndsLastLine,    // as files and answers are read: "a\r\n" is the one line "a"
};

// The lines of a text whose lines end with CR LF, CR or LF (LF CR is two breaks); an empty text
// has no line. Bytes are kept as they are.
std::vector<std::string> TextLines(std::string_view text, FinalBreak finalBreak = FinalBreak::OpensEmptyLine);

// The text without the spaces and control characters (U+0000..U+001F and U+007F) at both ends.
std::string TrimSpacesAndControls(std::string_view text);

// A class name as the compiler's type information spells it (the Itanium C++ ABI:
// "N2dw15WebRequestErrorE", "St9bad_alloc") written the usual way ("dw::WebRequestError",
// "std::bad_alloc"); a name of another form comes back as it is. Only plain and nested class names
// are read (no templates), which is what exception classes are.
std::string ReadableTypeName(std::string_view mangled);

// Decimal integer text with an optional sign, blanks (space, tab) around it allowed. No hex forms.
// Values beyond the range of long long are saturated to its bounds. Anything else: nullopt.
std::optional<long long> ParseDecimal(std::string_view text);

// A text pattern with its "%s" filled in: the first "%s" becomes the first argument, the second
// the second and so on, "%%" becomes "%", and every other character, a "%s" beyond the arguments
// or any other "%" included, stays as it is; an argument without its "%s" is left out. Patterns
// come from language files, so no pattern can make this read anything but the arguments.
std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> arguments);
inline std::string FormatText(std::string_view pattern, std::string_view argument) {
    return FormatText(pattern, {argument});
}

// A decimal number (as ParseDecimal reads it) brought into [minValue, maxValue]; any other text
// counts as minValue.
int ParseClamped(std::string_view text, int minValue, int maxValue);

}  // namespace dw
