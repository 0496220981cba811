/*
 * Turns text into hex and back with an XOR key stream that feeds on its own output: both
 * directions pass the scrambled byte, not the plain one, to Advance, so equal seeds keep their
 * states in step.
 */
#include "online/scramble.h"

#include "base/utf.h"

namespace dw {

namespace {

// The built-in constants of the key stream; a text reads back only with the same ones.
constexpr std::uint16_t kMultiplier = 52845;
constexpr std::uint16_t kAddend = 22719;

std::uint16_t Advance(std::uint16_t state, std::uint8_t scrambled) {
    // The largest value, (65535 + 255) * 52845 + 22719, fits in 32 unsigned bits but would
    // overflow an int; the outer cast keeps the low 16 bits.
    return static_cast<std::uint16_t>((static_cast<std::uint32_t>(state) + scrambled) * kMultiplier + kAddend);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string ScrambleText(std::string_view text, std::uint16_t seed) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 2);
    std::uint16_t state = seed;
    for (char ch : text) {
        // With state 0x3A7D, 'A' (0x41) XOR 0x3A gives 0x7B, written as "7B".
        const auto c = static_cast<std::uint8_t>(static_cast<std::uint8_t>(ch) ^ (state >> 8));
        state = Advance(state, c);
        out += kHex[c >> 4];
        out += kHex[c & 0x0F];
    }
    return out;
}

std::string UnscrambleText(std::string_view hex, std::uint16_t seed) {
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    std::uint16_t state = seed;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return {};
        const auto c = static_cast<std::uint8_t>(high * 16 + low);
        bytes += static_cast<char>(c ^ (state >> 8));
        state = Advance(state, c);
    }
    // Only invalid bytes take the UTF-16 round trip, which replaces them.
    return IsValidUtf8(bytes) ? bytes : Utf16ToUtf8(Utf8ToUtf16(bytes));
}

}  // namespace dw
