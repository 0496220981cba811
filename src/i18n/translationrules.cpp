/*
 * Turns the language dialog's names and sizes into text lines, flag names and strip positions,
 * without touching a window or keeping state. A display name goes through FlagPictureOf to a
 * picture name, and PictureIndex turns that into a cell number, so a flag added to the table also
 * needs its entry in kLanguagePictures.
 */
#include "i18n/translationrules.h"

#include <algorithm>
#include <utility>

#include "base/text.h"

namespace dw {

namespace {

// Display name of a language file -> its flag picture.
constexpr std::pair<std::string_view, std::string_view> kFlags[] = {
    {"English", "english"},
    {"German", "de"},
    {"French", "fr"},
    {"Turkish", "tr"},
    {"Albanian", "al"},
    {"Arabic", "sa"},
    {"Bulgarian", "bg"},
    {"ChineseSimplified", "cn"},
    {"ChineseTraditional", "tw"},
    {"Czech", "cz"},
    {"Dutch", "nl"},
    {"Finnish", "fi"},
    {"Greek", "gr"},
    {"Hebrew", "il"},
    {"Hungarian", "hu"},
    {"Italian", "it"},
    {"Japanese", "jp"},
    {"Korean", "kr"},
    {"Persian", "ir"},
    {"Polish", "pl"},
    {"PortugueseBrazil", "br"},
    {"PortuguesePortugal", "pt"},
    {"Romanian", "ro"},
    {"Russian", "ru"},
    {"Slovenian", "si"},
    {"Spanish", "es"},
    {"Swedish", "se"},
    {"Ukrainian", "ua"},
    {"Vietnamese", "vi"},
    {"Slovak", "sk"},
    {"Abkhazian", "ab"},
};

}  // namespace

std::vector<std::string> TranslatorLines(std::string_view translators) {
    std::vector<std::string> lines;
    if (translators.empty()) return lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = translators.find(',', start);
        // For the last piece comma is npos; the unsigned difference is still huge and substr cuts
        // it at the end of the text. "A, B," gives "A", "B" and an empty line.
        lines.push_back(TrimSpacesAndControls(translators.substr(start, comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return lines;
}

std::string_view FlagPictureOf(std::string_view displayName) {
    for (const auto& [name, picture] : kFlags)
        if (name == displayName) return picture;
    return kUnknownFlag;
}

int PictureIndex(std::string_view pictureName) {
    const auto it = std::find(kLanguagePictures.begin(), kLanguagePictures.end(), pictureName);
    return it == kLanguagePictures.end() ? -1 : static_cast<int>(it - kLanguagePictures.begin());
}

std::string PictureStripName(int px) { return "LANGPICS" + std::to_string(px); }

int PictureStripSizeFor(int px) {
    // Returns the first size that fits, which is the smallest only while the array stays
    // ascending: 18 gives 20, and 40 falls through to 32.
    for (int size : kPictureStripSizes)
        if (size >= px) return size;
    return kPictureStripSizes.back();
}

}  // namespace dw
