/*
 * Checks how translator credits are split into lines and how a language name leads to a flag
 * picture and then to a cell in a picture strip. The name gives a picture name, its position in
 * kLanguagePictures gives the cell, and a wanted pixel size selects the strip. The last test
 * compares that table with the PNG files and the resource script in the source tree. It finds them
 * through __FILE__, so the tree must still lie where it was when the test was compiled.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "i18n/translationrules.h"

namespace dw {
namespace {

using Lines = std::vector<std::string>;

TEST(TranslatorLines, SplitAtEveryCommaAndTrimEachPiece) {
    struct Case {
        std::string text;
        Lines lines;
    };
    // Empty text gives no lines at all, but a lone blank gives one empty line, because trimming
    // happens after the split. Each comma adds a piece, so "," gives two empty ones. The trimmed
    // characters include control characters such as \x01 and \x7F, not just blanks.
    const Case cases[] = {
        {"", {}},
        {"Drivewake team", {"Drivewake team"}},
        {"Anna Berg, Ben Cole", {"Anna Berg", "Ben Cole"}},
        {" \tAnna\r\n ,\x01 Ben Cole \x7F", {"Anna", "Ben Cole"}},
        {"Anna,,Ben", {"Anna", "", "Ben"}},
        {",", {"", ""}},
        {"Anna,", {"Anna", ""}},
        {" ", {""}},
        {"INFO:Translated By", {"INFO:Translated By"}},
        // Bytes of multi-byte characters are no control characters, at either end.
        {"\xC3\x89lodie, \xE5\xBC\xA0\xE4\xBC\x9F", {"\xC3\x89lodie", "\xE5\xBC\xA0\xE4\xBC\x9F"}},
        {"\xC5\x81ukasz\xC5\x81 ,Zo\xC3\xAB", {"\xC5\x81ukasz\xC5\x81", "Zo\xC3\xAB"}},
    };
    for (const auto& c : cases) {
        // PrintToString escapes control characters, which would otherwise garble the trace.
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(TranslatorLines(c.text), c.lines);
    }
}

TEST(LanguagePictures, FlagOfEveryDisplayNameExactly) {
    const std::pair<const char*, const char*> flags[] = {
        {"English", "english"},           {"German", "de"},
        {"French", "fr"},                 {"Turkish", "tr"},
        {"Albanian", "al"},               {"Arabic", "sa"},
        {"Bulgarian", "bg"},              {"ChineseSimplified", "cn"},
        {"ChineseTraditional", "tw"},     {"Czech", "cz"},
        {"Dutch", "nl"},                  {"Finnish", "fi"},
        {"Greek", "gr"},                  {"Hebrew", "il"},
        {"Hungarian", "hu"},              {"Italian", "it"},
        {"Japanese", "jp"},               {"Korean", "kr"},
        {"Persian", "ir"},                {"Polish", "pl"},
        {"PortugueseBrazil", "br"},       {"PortuguesePortugal", "pt"},
        {"Romanian", "ro"},               {"Russian", "ru"},
        {"Slovenian", "si"},              {"Spanish", "es"},
        {"Swedish", "se"},                {"Ukrainian", "ua"},
        {"Vietnamese", "vi"},             {"Slovak", "sk"},
        {"Abkhazian", "ab"},
        // Anything else, near misses included, gets the neutral flag.
        {"Esperanto", "xx"},              {"", "xx"},
        {"german", "xx"},                 {"GERMAN", "xx"},
        {"German ", "xx"},                {" German", "xx"},
        {"Chinese Simplified", "xx"},     {"de", "xx"},
        {"German.lang.txt", "xx"},        {"Portuguese", "xx"},
    };
    // Near misses share the "xx" cell, so together they add just one entry to this set.
    std::set<int> flagCells;
    for (const auto& [name, picture] : flags) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FlagPictureOf(name), picture);
        const int index = PictureIndex(FlagPictureOf(name));
        EXPECT_GE(index, 0) << "the strips have no picture for it";
        // An unknown picture would come in as -1 and still count as an entry, which is why the
        // index is checked just before.
        flagCells.insert(index);
    }
    // 31 flags of their own and the neutral one, each in a cell of its own.
    EXPECT_EQ(flagCells.size(), 32u);
}

TEST(LanguagePictures, IndexIsThePositionInTheStrips) {
    for (std::size_t i = 0; i < kLanguagePictures.size(); ++i)
        EXPECT_EQ(PictureIndex(kLanguagePictures[i]), static_cast<int>(i)) << kLanguagePictures[i];  // no duplicates
    EXPECT_EQ(PictureIndex("english"), 0);
    EXPECT_GE(PictureIndex(kTickButtonPicture), 0);
    EXPECT_GE(PictureIndex(kCopyPicture), 0);
    // Lookup is exact and by picture name, not by language: Vietnamese uses "vi", so "vn" is
    // unknown, and so is "German".
    for (const char* unknown : {"", "XX", "vn", "gb", "German", "tick"}) EXPECT_EQ(PictureIndex(unknown), -1) << unknown;
}

TEST(LanguagePictures, StripForAPixelSize) {
    // A size between two strips takes the next larger one, so 17 gives 20 and 28 gives 32. Above
    // the largest strip the answer stays at 32.
    const std::pair<int, int> cases[] = {
        {16, 16}, {1, 16}, {17, 20}, {20, 20}, {21, 24}, {24, 24}, {28, 32}, {32, 32}, {40, 32}, {64, 32},
    };
    for (const auto& [px, strip] : cases) EXPECT_EQ(PictureStripSizeFor(px), strip) << px;
    EXPECT_EQ(PictureStripName(16), "LANGPICS16");
    EXPECT_EQ(PictureStripName(32), "LANGPICS32");
}

// ---- the rendered strips kept in the repository ----

const std::filesystem::path kResFolder = std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "res";

// A file that cannot be opened gives an empty string and no error, so callers check the size
// first. Binary mode keeps line-end bytes from being translated.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    // The cast keeps bytes from 0x80 up from being sign-extended where char is signed. The bytes
    // 00 00 01 40 give 0x140, which is 320. The caller must make sure that four bytes exist from
    // this offset.
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

TEST(LanguagePictures, EveryStripHoldsOneCellPerPictureAndIsAResource) {
    const std::string rc = ReadAll(kResFolder / "flags" / "langpics.rc");
    ASSERT_FALSE(rc.empty());
    for (int px : kPictureStripSizes) {
        SCOPED_TRACE(px);
        const std::string file = "langpics" + std::to_string(px) + ".png";
        const std::string png = ReadAll(kResFolder / "flags" / file);
        // 33 bytes are the 8-byte PNG signature plus the whole IHDR chunk: length 4, type 4, data
        // 13 and checksum 4. The fixed offsets below, up to 25, rely on it, so this must be an
        // ASSERT.
        ASSERT_GE(png.size(), 33u);
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
        EXPECT_EQ(png.substr(12, 4), "IHDR");
        // A picture added to the table without rendering the strips again fails here, since the
        // width no longer matches the number of cells.
        EXPECT_EQ(BigEndian32(png, 16), kLanguagePictures.size() * px) << "width: one cell per picture";
        EXPECT_EQ(BigEndian32(png, 20), static_cast<std::uint32_t>(px)) << "height";
        EXPECT_EQ(png[24], 8) << "bit depth";
        EXPECT_EQ(png[25], 6) << "colour type RGBA";
        // The resource name, the type and the quoted path must appear in the script with exactly
        // this spacing.
        EXPECT_NE(rc.find(PictureStripName(px) + " RCDATA \"flags/" + file + "\""), std::string::npos);
    }
}

}  // namespace
}  // namespace dw
