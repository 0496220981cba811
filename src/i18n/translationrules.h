// Rules of the language dialog that need no window: the translator lines, the flag of a language
// and where each of the dialog's pictures sits in the picture strips. Pure.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace dw {

// The translator box's lines for the text of a language file's "INFO:Translated By" entry: the
// text split at every ",", each piece trimmed of spaces and control characters at both ends.
// Empty pieces stay as empty lines; an empty text gives no lines at all.
std::vector<std::string> TranslatorLines(std::string_view translators);

// The dialog's pictures, in the order in which they sit in the picture strips: the flags, the
// neutral flag "xx", then the OK button's "tick_button" and the Copy item's "copy".
// res/flags/make_flags.py reads this list to lay out the strips; keep one name per line.
inline constexpr std::array<std::string_view, 34> kLanguagePictures = {
    "english",
    "de",
    "fr",
    "tr",
    "al",
    "sa",
    "bg",
    "cn",
    "tw",
    "cz",
    "nl",
    "fi",
    "gr",
    "il",
    "hu",
    "it",
    "jp",
    "kr",
    "ir",
    "pl",
    "br",
    "pt",
    "ro",
    "ru",
    "si",
    "es",
    "se",
    "ua",
    "vi",
    "sk",
    "ab",
    "xx",
    "tick_button",
    "copy",
};

inline constexpr std::string_view kUnknownFlag = "xx";
inline constexpr std::string_view kTickButtonPicture = "tick_button";
inline constexpr std::string_view kCopyPicture = "copy";

// The flag picture of a language's display name (the file name before ".lang.txt"). The name is
// compared exactly, letter case included; a name without a flag of its own gets "xx".
std::string_view FlagPictureOf(std::string_view displayName);

// The position of a picture in the strips (cell i covers x = i * px .. (i + 1) * px - 1), or -1
// when there is no picture of that name.
int PictureIndex(std::string_view pictureName);

// The strips: one RCDATA resource per pixel size, a PNG of kLanguagePictures.size() square cells
// of that size side by side, 32-bit with alpha. 16 px serves 96 DPI, 20 px 120 DPI, 24 px 144 DPI
// and 32 px 192 DPI.
inline constexpr std::array<int, 4> kPictureStripSizes = {16, 20, 24, 32};

// Resource name of the strip of a pixel size: "LANGPICS16" and so on.
std::string PictureStripName(int px);

// The strip to draw a picture of `px` pixels from: the strip of that size when there is one,
// else the smallest larger one (to be scaled down), else the largest.
int PictureStripSizeFor(int px);

}  // namespace dw
