/*
 * Parses and formats short texts without locale or shared state. Malformed input is answered by a
 * value, not an exception: ParseDecimal gives nullopt, ParseClamped turns that into its lower
 * bound, and ReadableTypeName hands its input back. ParseDecimal and ReadableTypeName shorten
 * their own view as they go, so what is left in it is still to be read.
 */
#include "base/text.h"

#include <algorithm>
#include <climits>

namespace dw {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::optional<long long> ParseDecimal(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulate as a negative number so that LLONG_MIN is reachable; saturate on overflow.
    long long value = 0;
    bool saturated = false;
    for (char c : text) {
        // Checked even after saturation, so that a long number with a stray character at its end
        // is still nullopt.
        if (c < '0' || c > '9') return std::nullopt;
        int digit = c - '0';
        // Tests before multiplying, which could overflow. Division truncates toward zero: for
        // digit 8 the bound is -922337203685477580, for digit 9 it is -922337203685477579, so
        // -9223372036854775808 still fits and -9223372036854775809 saturates.
        if (!saturated && value < (LLONG_MIN + digit) / 10) saturated = true;
        if (!saturated) value = value * 10 - digit;
    }
    if (saturated) return negative ? LLONG_MIN : LLONG_MAX;
    if (negative) return value;
    // 9223372036854775808 fits as a negative but has no positive counterpart; negating it would
    // overflow.
    return value == LLONG_MIN ? LLONG_MAX : -value;
}

std::vector<std::string> TextLines(std::string_view text, FinalBreak finalBreak) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // CR LF is one break; without the skip its LF would add an empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // What follows the last break: a last line, or after a final break perhaps an empty one.
    if (start < text.size() || (!text.empty() && finalBreak == FinalBreak::OpensEmptyLine))
        lines.emplace_back(text.substr(start));
    return lines;
}

std::string TrimSpacesAndControls(std::string_view text) {
    auto isSpaceOrControl = [](char c) {
        // Without the cast, a signed char would make UTF-8 bytes from 0x80 up negative, and they
        // would be trimmed as controls.
        const auto b = static_cast<unsigned char>(c);
        return b <= 0x20 || b == 0x7F;
    };
    std::size_t begin = 0, end = text.size();
    while (begin < end && isSpaceOrControl(text[begin])) ++begin;
    while (end > begin && isSpaceOrControl(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

std::string ReadableTypeName(std::string_view mangled) {
    std::string_view rest = mangled;
    const bool nested = rest.starts_with('N');
    if (nested) rest.remove_prefix(1);
    std::string name;
    auto part = [&name](std::string_view text) {
        if (!name.empty()) name += "::";
        name += text;
    };
    // Each round takes one part: "N2dw1AB5cxx11E" yields dw, then A, then drops the tag and stops
    // at the E, giving "dw::A".
    while (!rest.empty() && !(nested && rest == "E")) {
        if (rest.starts_with("St")) {
            part("std");
            rest.remove_prefix(2);
            continue;
        }
        const bool abiTag = rest.starts_with('B');  // "B5cxx11": an ABI tag, not part of the name
        if (abiTag) rest.remove_prefix(1);
        size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
        // At most four digits keep the length below 10000, so the sum can't overflow.
        if (digits == 0 || digits > 4) return std::string(mangled);
        size_t length = 0;
        for (size_t i = 0; i < digits; ++i) length = length * 10 + static_cast<size_t>(rest[i] - '0');
        rest.remove_prefix(digits);
        if (length == 0 || length > rest.size()) return std::string(mangled);
        if (!abiTag) part(rest.substr(0, length));
        rest.remove_prefix(length);
    }
    if (name.empty() || (nested && rest != "E")) return std::string(mangled);
    return name;
}

int ParseClamped(std::string_view text, int minValue, int maxValue) {
    std::optional<long long> value = ParseDecimal(text);
    if (!value) return minValue;
    // Clamped before the cast, so 4294967301 gives maxValue and doesn't wrap to 5. minValue must
    // not exceed maxValue, as std::clamp requires.
    return static_cast<int>(std::clamp<long long>(*value, minValue, maxValue));
}

std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
    std::string out;
    out.reserve(pattern.size() + 16);
    auto next = arguments.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            if (pattern[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (pattern[i + 1] == 's' && next != arguments.end()) {
                // The argument is not scanned itself, so a "%s" inside it stays text.
                out += *next++;
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

}  // namespace dw
