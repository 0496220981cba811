/*
 * Turns the bytes of language files and of the language code table into lines and pairs, and
 * answers questions about them without keeping state between calls. Both text lookups go through
 * FindEntry and differ only in how they treat a missing or empty entry. The pairs from
 * ParseLanguageCodes feed both the choice of a file and the test for its reading direction.
 */
#include "i18n/langfile.h"

#include "base/text.h"
#include "base/utf.h"

namespace dw {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The text after the first "}" of the first line that begins with "{" + key + "}".
std::optional<std::string> FindEntry(std::string_view key, const std::vector<std::string>& table) {
    // The closing brace is part of the prefix, so the key "File" does not match a line that begins
    // "{File Location}".
    std::string prefix;
    prefix.reserve(key.size() + 2);
    prefix += '{';
    prefix += key;
    prefix += '}';
    for (const auto& line : table) {
        if (!line.starts_with(prefix)) continue;
        // The prefix holds a "}", so find always succeeds here. For "{Yes}Ja" it gives 4, and the
        // text from 5 on is "Ja".
        return line.substr(line.find('}') + 1);
    }
    return std::nullopt;
}

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // A lone byte at the end is no character and is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Without the unsigned cast, a byte from 0x80 up could be sign-extended and spoil the
        // other half of the unit.
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        // The bytes 41 00 give 0x0041 in little-endian order and 0x4100 in big-endian order.
        text += static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
    }
    return text;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view utf8) {
    // A mark left in place would stand before the "{" of the first line, and that entry would
    // never be found.
    if (utf8.starts_with(kUtf8Bom)) utf8.remove_prefix(kUtf8Bom.size());
    return TextLines(utf8, FinalBreak::EndsLastLine);
}

std::string TranslateWith(const std::vector<std::string>& table, bool loaded, std::string_view english) {
    if (!loaded) return std::string(english);
    auto entry = FindEntry(english, table);
    // An entry without text counts as untranslated here, so a bare "{Save}" line shows "Save" and
    // not a blank label.
    if (!entry || entry->empty()) return std::string(english);
    return *entry;
}

std::string LookupEntry(std::string_view key, const std::vector<std::string>& table) {
    auto entry = FindEntry(key, table);
    return entry ? *entry : std::string(key);
}

LanguageCodes ParseLanguageCodes(std::string_view bytes,
                                 const std::function<std::string(std::string_view)>& ansiToUtf8) {
    std::string text;
    if (bytes.starts_with(kUtf8Bom)) {
        text = bytes.substr(kUtf8Bom.size());
    } else if (bytes.starts_with("\xFF\xFE")) {
        text = Utf16ToUtf8(DecodeUtf16(bytes.substr(2), false));
    } else if (bytes.starts_with("\xFE\xFF")) {
        text = Utf16ToUtf8(DecodeUtf16(bytes.substr(2), true));
    } else {
        text = ansiToUtf8(bytes);
    }
    LanguageCodes codes;
    for (const auto& line : SplitLines(text)) {
        const auto comma = line.find(',');
        if (comma == std::string::npos) continue;
        std::string_view view(line);
        // "1031, German.lang.txt" has its comma at 4 and becomes the pair "1031" and
        // "German.lang.txt".
        codes.emplace_back(TrimSpacesAndControls(view.substr(0, comma)),
                           TrimSpacesAndControls(view.substr(comma + 1)));
    }
    return codes;
}

std::string ChooseLanguageFile(const std::string& setting, const std::vector<std::string>& languageFiles,
                               unsigned uiLangId, const std::optional<LanguageCodes>& codes) {
    if (!TrimSpacesAndControls(setting).empty() || !codes) return setting;
    // The code is compared as text, so a left side of "01031" does not match 1031 here, although
    // ParseLangId would accept it.
    const std::string code = std::to_string(uiLangId);
    std::string target;
    for (const auto& [left, right] : *codes) {
        if (left == code) {
            target = right;
            // Only the first line for the code counts: if its file is not in the list, later lines
            // with the same code are not tried.
            break;
        }
    }
    for (const auto& file : languageFiles)
        if (EqualsAsciiNoCase(file, target)) return file;
    return setting;
}

namespace {

// Primary language identifiers (LANG_* of the Windows headers) of the languages written right to
// left, and their English names for files that the table of language codes does not name.
constexpr unsigned kRightToLeftPrimaryLanguages[] = {
    0x01,  // Arabic
    0x0D,  // Hebrew
    0x20,  // Urdu
    0x29,  // Persian
    0x3D,  // Yiddish
    0x5A,  // Syriac
    0x63,  // Pashto
    0x65,  // Divehi
    0x80,  // Uyghur
    0x8C,  // Dari
    0x92,  // Central Kurdish
};
constexpr std::string_view kRightToLeftNames[] = {"Arabic", "Hebrew", "Persian", "Farsi",   "Urdu",    "Pashto",
                                                  "Uyghur", "Syriac", "Divehi",  "Yiddish", "Kurdish", "Dari"};

// The LANGID written in decimal on the left of a table line, or nothing for anything else.
std::optional<unsigned> ParseLangId(std::string_view text) {
    // Five digits are enough for 65535, and the largest value they can form, 99999, cannot
    // overflow the sum below; the range is checked at the end.
    if (text.empty() || text.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value <= 0xFFFF ? std::optional<unsigned>(value) : std::nullopt;
}

}  // namespace

bool IsRightToLeftLanguage(const std::string& fileName, const std::optional<LanguageCodes>& codes) {
    bool named = false;
    if (codes) {
        for (const auto& [left, right] : *codes) {
            if (!EqualsAsciiNoCase(right, fileName)) continue;
            const std::optional<unsigned> id = ParseLangId(left);
            // A line whose left side is no LANGID does not count as naming the file, so the
            // display name can still decide.
            if (!id) continue;
            named = true;
            // 1025 is 0x0401, and its low 10 bits are 0x01, Arabic. One such line is enough,
            // whatever the file's other lines say.
            for (unsigned primary : kRightToLeftPrimaryLanguages)
                if ((*id & 0x3FF) == primary) return true;
        }
    }
    if (named) return false;
    const std::string name = DisplayNameOf(fileName);
    for (std::string_view rtl : kRightToLeftNames)
        if (EqualsAsciiNoCase(name, rtl)) return true;
    return false;
}

std::string DisplayNameOf(const std::string& name) {
    const auto pos = name.find(kLangFileSuffix);
    return pos == std::string::npos ? std::string() : name.substr(0, pos);
}

bool MatchesLangPattern(const std::string& fileName) {
    constexpr std::string_view suffix = "lang.txt";
    // The length test must come first, or the subtraction would wrap around for names shorter than
    // the suffix.
    return fileName.size() >= suffix.size() &&
           EqualsAsciiNoCase(std::string_view(fileName).substr(fileName.size() - suffix.size()), suffix);
}

}  // namespace dw
