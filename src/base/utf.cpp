/*
 * Converts text between UTF-8, UTF-16 and Latin-1 in memory. Utf8ToUtf16 and IsValidUtf8 both walk
 * their input through DecodeUtf8, which advances the position they hand it, so the two agree on
 * what is ill-formed: the first carries on after a replacement, the second stops at the first
 * error. In the other direction Utf16ToUtf8 joins surrogate pairs itself and leaves the byte
 * layout to AppendUtf8. No state outlives a call.
 */
#include "base/utf.h"

namespace dw {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point at `pos` and moves `pos` past it. On an ill-formed sequence it moves
// past the maximal subpart (at least one byte), returns U+FFFD and clears `ok`.
char32_t DecodeUtf8(std::string_view s, std::size_t& pos, bool& ok) {
    // Needs pos < s.size(); both calling loops test it first. The cast keeps bytes from 0x80 up
    // from turning negative where char is signed.
    const auto b0 = static_cast<unsigned char>(s[pos]);
    ok = true;
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int trail = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the first trail byte
    char32_t cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        trail = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        trail = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;   // no overlong forms
        if (b0 == 0xED) hi = 0x9F;   // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        trail = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;   // no overlong forms
        if (b0 == 0xF4) hi = 0x8F;   // nothing above U+10FFFF
    } else {
        ++pos;  // stray trail byte, C0, C1 or F5..FF
        ok = false;
        return kReplacement;
    }
    std::size_t next = pos + 1;
    // Each trail byte adds six bits: E2 82 AC starts with cp 0x2, which becomes 0x82 and then
    // 0x20AC.
    for (int i = 0; i < trail; ++i, ++next) {
        if (next >= s.size()) {
            // The input ended inside the sequence: pos is now s.size(), so the caller's loop ends
            // after this one replacement.
            pos = next;
            ok = false;
            return kReplacement;
        }
        const auto b = static_cast<unsigned char>(s[next]);
        if (b < lo || b > hi) {
            pos = next;  // the offending byte starts the next sequence
            ok = false;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
        // The narrowed range applies to the first trail byte alone; later ones may be anything
        // from 80 to BF.
        lo = 0x80;
        hi = 0xBF;
    }
    pos = next;
    return cp;
}

// Picks the shortest form by range. Surrogates and values above U+10FFFF are not checked here, so
// callers must filter them.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t c = utf16[i];
        if (IsHighSurrogate(c) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // UTF-16 never needs more units than the UTF-8 has bytes, so this reservation is enough.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    bool ok = true;
    while (pos < utf8.size()) {
        const char32_t cp = DecodeUtf8(utf8, pos, ok);
        if (cp >= 0x10000) {
            // The reverse split: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D
            // and lower ten bits 0x200 give DE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    std::size_t pos = 0;
    bool ok = true;
    while (pos < bytes.size()) {
        DecodeUtf8(bytes, pos, ok);
        // The flag decides, not the returned value: a correctly encoded U+FFFD in the input is
        // valid.
        if (!ok) return false;
    }
    return true;
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            // Values 80 to FF take two bytes: E9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

}  // namespace dw
