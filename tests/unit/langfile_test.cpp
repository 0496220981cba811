/*
 * Checks the text handling behind the translated user interface, then the language files shipped
 * with the program. The earlier tests run tables of cases through the UTF conversions, line
 * splitting, key lookup, parsing of the language code table and the choice of a file, with each
 * expected result beside its input. The tests at the end apply the same functions to the real
 * files in dist/Languages, which ties that data to the keys in kTextKeys. They find the files by
 * folder listing, so a new file is checked at once, but its LANGIDs must also be added to the
 * required table below.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/utf.h"
#include "i18n/langfile.h"
#include "i18n/textkeys.h"
#include "i18n/translationrules.h"

namespace dw {
namespace {

using Lines = std::vector<std::string>;

// ---- UTF-8 / UTF-16 ----

TEST(Utf, WellFormedTextConvertsBothWays) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"Drive D:", u"Drive D:"},
        {"\xC3\xBC" "ber", u"\u00FCber"},                 // 2 bytes
        {"\xE2\x82\xAC" "5", u"\u20AC" "5"},               // 3 bytes
        {"\xEF\xBF\xBD", u"\uFFFD"},                        // a real U+FFFD is well-formed
        {"a\xF0\x9F\x98\x80z", u"a\xD83D\xDE00z"},          // 4 bytes <-> surrogate pair
        {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},              // U+10FFFF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_TRUE(IsValidUtf8(c.utf8));
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
        // These inputs are well-formed, so the way back must reproduce the bytes exactly. The
        // ill-formed cases below are checked in one direction only, because a replacement
        // character no longer tells which bytes it stood for.
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    }
}

// A maximal subpart is the longest start of a sequence that could still have become valid. E2 82
// before "A" is such a start, so its two bytes give one U+FFFD. In E0 80 AF the second byte is
// already impossible after E0, so E0 stands alone and each of the two trail bytes is a stray:
// three replacements.
TEST(Utf, IllFormedUtf8BecomesOneReplacementPerMaximalSubpart) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"a\xFF" "b", u"a\uFFFDb"},                          // never a lead byte
        {"\x80", u"\uFFFD"},                                 // stray trail byte
        {"\xE2\x82" "A", u"\uFFFDA"},                        // truncated, next char survives
        {"\xE2\x82", u"\uFFFD"},                             // truncated at the end
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                       // overlong '/'
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},             // overlong 3-byte form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},             // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},   // above U+10FFFF
        {"\xF0\x9F\x98" "x", u"\uFFFDx"},                    // 4-byte sequence cut short
    };
    for (const auto& c : cases) {
        // The raw bytes are not valid text, so the trace prints them through PrintToString, which
        // escapes them.
        SCOPED_TRACE(testing::PrintToString(c.utf8));
        EXPECT_FALSE(IsValidUtf8(c.utf8));
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    }
}

TEST(Utf, UnpairedSurrogatesBecomeReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(Utf16ToUtf8(std::u16string(u"x") + char16_t(0xD83D)), "x" + fffd);
    // The unit after an unpaired high surrogate must not be swallowed with it: "x" has to survive.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD83D)) + u"x"), fffd + "x");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDE00))), fffd);
    // A low surrogate followed by a high one is the wrong order for a pair, so each is replaced by
    // itself.
    EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDE00), char16_t(0xD83D)}), fffd + fffd);
}

// ---- lines and lookup ----

TEST(LangFile, SplitLinesSkipsBomAndAcceptsEveryLineEnd) {
    // CR LF, a lone LF and a lone CR each end one line. In "a\r\r\nb" the first CR ends "a" and
    // the CR LF after it ends an empty line, hence three lines. A line end at the very end of the
    // text opens no further line, so "\n" is one empty line while "" is none.
    struct Case {
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"\xEF\xBB\xBF{Exit}Beenden\r\n", {"{Exit}Beenden"}},
        {"a\r\n\r\nb\n", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"a\n\xEF\xBB\xBF" "b", {"a", "\xEF\xBB\xBF" "b"}},  // only a leading mark is skipped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(SplitLines(c.text), c.lines);
    }
}

// The two functions differ only when the key's line exists but has no text: TranslateWith falls
// back to the key, while LookupEntry returns an empty string. For a key without a line both return
// the key. A line counts only if it begins with the brace and the key matches exactly, including
// letter case, and everything after the closing brace is kept, spaces too.
TEST(LangFile, TranslateAndLookupEntryFindTheFirstLineOfTheKey) {
    struct Case {
        Lines table;
        std::string key;
        std::string translated;  // TranslateWith, a language loaded
        std::string entry;       // LookupEntry
    };
    const Case cases[] = {
        {{"{Exit}Beenden", "{Exit}Schliessen"}, "Exit", "Beenden", "Beenden"},
        {{"{Exit}"}, "Exit", "Exit", ""},
        {{"{Exit}", "{Exit}Beenden"}, "Exit", "Exit", ""},  // the first line counts even when empty
        {{"{exit}Beenden"}, "Exit", "Exit", "Exit"},
        {{"{Exit} Beenden "}, "Exit", " Beenden ", " Beenden "},
        {{"{Save}Spei}chern"}, "Save", "Spei}chern", "Spei}chern"},
        {{" {Exit}Beenden", "; {Exit}Beenden", "{Exit all}Alle"}, "Exit", "Exit", "Exit"},
        {{"{File}Datei", "{File Location}Speicherort"}, "File Location", "Speicherort", "Speicherort"},
        {{"{About %s}Info \xC3\xBC" "ber %s"}, "About %s", "Info \xC3\xBC" "ber %s", "Info \xC3\xBC" "ber %s"},
        {{"{Exit}Beenden"}, "INFO:Translated By", "INFO:Translated By", "INFO:Translated By"},
        {{"{INFO:Translated By}"}, "INFO:Translated By", "INFO:Translated By", ""},
        {{}, "Exit", "Exit", "Exit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " in " + testing::PrintToString(c.table));
        EXPECT_EQ(TranslateWith(c.table, true, c.key), c.translated);
        EXPECT_EQ(LookupEntry(c.key, c.table), c.entry);
        EXPECT_EQ(TranslateWith(c.table, false, c.key), c.key);  // nothing loaded: English
    }
}

// ---- table of language codes ----

std::string Utf16Bytes(std::u16string_view text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
        // For U+00FC the high byte is 00 and the low byte FC, so big-endian text gets 00 FC and
        // little-endian text FC 00.
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        bytes += bigEndian ? hi : lo;
        bytes += bigEndian ? lo : hi;
    }
    return bytes;
}

// Stands in for the ANSI code page (Windows-1252 for the bytes used here).
std::string Latin1ToUtf8(std::string_view bytes) {
    std::u16string text;
    // The step through unsigned char keeps bytes from 80 up in range: where char is signed, E7
    // would otherwise widen to FFE7 instead of U+00E7.
    for (char c : bytes) text += static_cast<char16_t>(static_cast<unsigned char>(c));
    return Utf16ToUtf8(text);
}

// A leading byte-order mark selects UTF-8 or UTF-16; bytes without one go to the ANSI converter,
// even when they are empty or plain ASCII. Lines without a comma are dropped, but a line holding
// only a comma stays as a pair of empty strings. Spaces and tabs around both parts are trimmed,
// and any later comma remains in the second part.
TEST(LanguageCodesFile, ParsesEveryEncodingAndSplitsAtTheFirstComma) {
    // The last line has no line end, so the tests also cover a table that stops right after a file
    // name.
    const std::u16string wide = u"LANGID,File\r\n1031 , German.lang.txt\r\n1055,T\u00FCrk\u00E7e.lang.txt";
    const LanguageCodes wideExpected = {
        {"LANGID", "File"}, {"1031", "German.lang.txt"}, {"1055", "T\xC3\xBCrk\xC3\xA7" "e.lang.txt"}};
    struct Case {
        const char* what;
        std::string bytes;
        LanguageCodes codes;
        bool ansi;  // whether the ANSI converter must be used
    };
    const Case cases[] = {
        {"utf-8 bom", "\xEF\xBB\xBF" "LANGID,File\r\n1036,Fran\xC3\xA7" "ais.lang.txt\r\n",
         {{"LANGID", "File"}, {"1036", "Fran\xC3\xA7" "ais.lang.txt"}}, false},
        {"utf-16 le", Utf16Bytes(wide, false), wideExpected, false},
        {"utf-16 be", Utf16Bytes(wide, true), wideExpected, false},
        {"ansi", "1036,Fran\xE7" "ais.lang.txt\n", {{"1036", "Fran\xC3\xA7" "ais.lang.txt"}}, true},
        {"trimming, skipped lines, third column",
         "no comma here\r \t1031\t,\tGerman.lang.txt \r\r,\n2055,German.lang.txt,de\n",
         {{"1031", "German.lang.txt"}, {"", ""}, {"2055", "German.lang.txt,de"}}, true},
        {"empty", "", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The converter passed in records that it was called, so a case fails if the right text
        // was reached by the wrong decoding route.
        bool ansiUsed = false;
        const auto codes = ParseLanguageCodes(c.bytes, [&](std::string_view bytes) {
            ansiUsed = true;
            return Latin1ToUtf8(bytes);
        });
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(ansiUsed, c.ansi);
    }
}

// ---- choosing the language file ----

TEST(LanguageChoice, SettingFirstThenUiLanguageThroughTheCodes) {
    // The table below has no byte-order mark and therefore passes through this converter. Handing
    // the bytes back unchanged keeps the UTF-8 in its file names intact.
    const auto noAnsi = [](std::string_view b) { return std::string(b); };
    const Lines files = {"French.lang.txt", "German.lang.txt", "TR.lang.txt"};
    // The irregular lines each serve a case: 1036 appears twice to show that the first line wins,
    // 01034 must not match LANGID 1034 because codes are compared as text, and 3079 names a file
    // that is not in the list.
    const LanguageCodes codes = ParseLanguageCodes(
        "LANGID,File\r\n1031 , german.lang.txt\r\n1036,FRENCH.LANG.TXT\r\n1036,German.lang.txt\r\n"
        "2055,German.lang.txt,de\r\n01034,French.lang.txt\r\n1055,tR.LaNg.TxT\r\n"
        "3079,Fran\xC3\xA7" "ais.lang.txt\r\n",
        noAnsi);
    struct Case {
        const char* what;
        std::string setting;
        unsigned langId;
        // No value means that there is no table file, which is distinct from a table without
        // lines. Both leave the setting as the result.
        std::optional<LanguageCodes> codes;
        std::string expected;
    };
    const Case cases[] = {
        {"setting wins over the codes", "French.lang.txt", 1031, codes, "French.lang.txt"},
        {"setting of a missing file is kept", "Dutch.lang.txt", 1031, codes, "Dutch.lang.txt"},
        {"setting used untrimmed", " German.lang.txt", 1036, codes, " German.lang.txt"},
        {"empty setting, spaces around the comma, file's case kept", "", 1031, codes, "German.lang.txt"},
        {"first line of a code wins", "", 1036, codes, "French.lang.txt"},
        {"ascii letters folded", "", 1055, codes, "TR.lang.txt"},
        {"blank setting chooses too", " \t", 1031, codes, "German.lang.txt"},
        {"blank setting kept without a match", " \t", 1049, codes, " \t"},
        {"third column never matches", "", 2055, codes, ""},
        {"code compared as written", "", 1034, codes, ""},
        {"name not among the files", "", 3079, codes, ""},
        {"header line is no code", "", 0, codes, ""},
        {"no table file", "", 1031, std::nullopt, ""},
        {"empty table", "", 1031, LanguageCodes{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A setting with any visible character is returned as it stands, without a look at the
        // files or the codes. A blank one gives way to the table, and the result is then the name
        // as spelled in the file list, not in the table: "german.lang.txt" yields
        // "German.lang.txt". Without a match the blank setting itself comes back.
        EXPECT_EQ(ChooseLanguageFile(c.setting, files, c.langId, c.codes), c.expected);
    }
    // Non-ASCII letters are compared as they are.
    const LanguageCodes turkish = {{"1055", "t\xC3\xBCrk\xC3\xA7" "e.lang.txt"}};
    // Only ASCII letters are folded, so the capital and small forms of the accented letters stay
    // different and nothing matches. In the next check just the first letter differs in case,
    // which does match.
    EXPECT_EQ(ChooseLanguageFile("", {"T\xC3\x9CRK\xC3\x87" "E.lang.txt"}, 1055, turkish), "");
    EXPECT_EQ(ChooseLanguageFile("", {"T\xC3\xBCrk\xC3\xA7" "e.lang.txt"}, 1055, turkish),
              "T\xC3\xBCrk\xC3\xA7" "e.lang.txt");
}

// A usable LANGID on the file's line decides by its low ten bits: 14337 is 0x3801, and 0x3801 &
// 0x3FF is 1, the primary language of Arabic. The name is consulted only when the table has no
// usable line for the file, which is why "Ivrit" is right-to-left with the table and not without
// it.
TEST(LanguageChoice, RightToLeftFromThePrimaryLanguageOrTheName) {
    const LanguageCodes codes = {
        {"LANGID", "File"},
        {"1025", "Arabic.lang.txt"},   // 0x0401 Arabic (Saudi Arabia)
        {"14337", "arabic.LANG.txt"},  // 0x3801 Arabic (U.A.E.), letter case of its own
        {"1037", "Ivrit.lang.txt"},    // 0x040D Hebrew, under a name of its own
        {"1065", "Persian.lang.txt"},  // 0x0429
        {"1056", "Urdu.lang.txt"},     // 0x0420
        {"1031", "German.lang.txt"},
        {"1033", "Farsi.lang.txt"},    // English, whatever the name says
        {"x", "Hebrew.lang.txt"},      // not a LANGID: names no language
        {"70000", "Yiddish.lang.txt"}, // no LANGID either
    };
    struct Case {
        const char* file;
        std::optional<LanguageCodes> codes;
        bool rightToLeft;
    };
    const Case cases[] = {
        {"Arabic.lang.txt", codes, true},
        {"ARABIC.lang.txt", codes, true},
        {"Ivrit.lang.txt", codes, true},
        {"Persian.lang.txt", codes, true},
        {"Urdu.lang.txt", codes, true},
        {"German.lang.txt", codes, false},
        {"Farsi.lang.txt", codes, false},   // the table's LANGID decides over the name
        {"Hebrew.lang.txt", codes, true},   // only an unusable line: the name decides
        {"Yiddish.lang.txt", codes, true},
        {"Esperanto.lang.txt", codes, false},
        {"Hebrew.lang.txt", std::nullopt, true},
        {"pashto.lang.txt", std::nullopt, true},
        {"Ivrit.lang.txt", std::nullopt, false},
        {"Turkish.lang.txt", LanguageCodes{}, false},
        {"Arabic", std::nullopt, false},  // no language file name
    };
    for (const auto& c : cases) EXPECT_EQ(IsRightToLeftLanguage(c.file, c.codes), c.rightToLeft) << c.file;
}

// The two functions are not equally strict. DisplayNameOf cuts at the first ".lang.txt" in exactly
// that letter case and returns an empty string when there is none. MatchesLangPattern ignores
// ASCII case and asks only that the name end in "lang.txt", so "Germanlang.txt" matches the
// pattern but has no display name.
TEST(LanguageChoice, DisplayNameAndFolderPattern) {
    const std::pair<std::string, std::string> names[] = {
        {"German.lang.txt", "German"},
        {"ChineseSimplified.lang.txt", "ChineseSimplified"},
        {"a.lang.txt.lang.txt", "a"},
        {".lang.txt", ""},
        {"German.LANG.TXT", ""},
        {"Germanlang.txt", ""},
        {"LanguageCodes.csv", ""},
    };
    for (const auto& [name, display] : names) EXPECT_EQ(DisplayNameOf(name), display) << name;

    const std::pair<std::string, bool> entries[] = {
        {"German.lang.txt", true}, {"GERMAN.LANG.TXT", true}, {"Germanlang.txt", true},
        {"lang.txt", true},        {"ang.txt", false},        {"German.lang.txt.bak", false},
        {"German.lang.tx", false}, {"LanguageCodes.csv", false}, {"German.lang.txt ", false},
    };
    for (const auto& [name, matches] : entries) EXPECT_EQ(MatchesLangPattern(name), matches) << name;
}

// ---- the files shipped beside the program ----

const std::filesystem::path kShippedFolder =
    std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "dist" / "Languages";

// Binary mode matters because the line ends are tested: text mode on Windows would turn CR LF into
// LF before the check sees it. A file that cannot be opened gives an empty string, not an error.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns bare file names, without the folder. A missing folder makes the directory iterator
// throw, while a folder without matches gives an empty list.
std::vector<std::string> ShippedLanguageFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kShippedFolder))
        if (entry.is_regular_file() && MatchesLangPattern(entry.path().filename().string()))
            names.push_back(entry.path().filename().string());
    // Directory order is unspecified. The binary search in the code table test and the ordered
    // list expected by the right-to-left test both depend on this sort.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ShippedLanguages, KeyListHasNoDuplicates) {
    std::set<std::string_view> seen;
    for (auto key : kTextKeys) {
        // insert reports false in its second member when an equal key is already in the set, so
        // the message names the repeated key.
        EXPECT_TRUE(seen.insert(key).second) << key;
        EXPECT_EQ(key.find('}'), std::string_view::npos) << key;  // could never be translated
    }
}

// Checks both directions: a key in a file must be in kTextKeys, and a key in kTextKeys must occur
// exactly once in the file. Adding, renaming or removing a key therefore means editing every
// language file along with the list.
TEST(ShippedLanguages, EveryFileTranslatesEveryKeyOnce) {
    const auto files = ShippedLanguageFiles();
    ASSERT_FALSE(files.empty()) << kShippedFolder;
    const std::set<std::string_view> known(std::begin(kTextKeys), std::end(kTextKeys));
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        const std::string bytes = ReadBytes(kShippedFolder / file);
        EXPECT_TRUE(IsValidUtf8(bytes));
        EXPECT_FALSE(bytes.starts_with("\xEF\xBB\xBF"));
        // Both halves are needed: the first branch catches a CR without an LF after it, the second
        // an LF without a CR before it. The bounds are tested first so that a CR at the end or an
        // LF at the start fails without reading outside the string.
        for (std::size_t i = 0; i < bytes.size(); ++i) {  // CR LF line ends only
            if (bytes[i] == '\r') {
                EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "offset " << i;
            } else if (bytes[i] == '\n') {
                EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "offset " << i;
            }
        }
        const Lines lines = SplitLines(bytes);
        ASSERT_FALSE(lines.empty());
        // The first line is a heading, not an entry. For German.lang.txt it must contain "German".
        EXPECT_FALSE(lines[0].starts_with("{"));
        EXPECT_NE(lines[0].find(DisplayNameOf(file)), std::string::npos) << "first line names the language";

        std::map<std::string, int> count;
        for (const auto& line : lines) {
            // Lines that do not start with a brace can never match a key in the lookup, so they
            // are free for headings and remarks.
            if (!line.starts_with("{")) continue;
            const auto close = line.find('}');
            ASSERT_NE(close, std::string::npos) << line;
            // The key lies between the opening brace at position 0 and the first closing one: in
            // "{Exit}Beenden" that brace is at 5, so four characters are taken from position 1.
            const std::string key = line.substr(1, close - 1);
            EXPECT_TRUE(known.contains(key)) << "unknown key: " << line;
            ++count[key];
        }
        for (auto key : kTextKeys) {
            const std::string k(key);
            // Indexing the map creates a zero for a key that no line had, so a missing key shows
            // as 0 and a repeated one as 2 or more. This check is what finds missing keys, since
            // LookupEntry returns the key itself for them and the checks below would pass on the
            // English text.
            EXPECT_EQ(count[k], 1) << k;
            const std::string value = LookupEntry(k, lines);
            EXPECT_FALSE(value.empty()) << k;
            // The lookup does not trim, so a stray space in the file would appear in the user
            // interface.
            EXPECT_EQ(value, TrimSpacesAndControls(value)) << k;
            EXPECT_EQ(value.find('&'), std::string::npos) << k;  // no accelerator marks
            // A "%" reaches the formatter: a translation has exactly the key's "%s" placeholders
            // (each value in its place) and no other "%".
            auto placeholders = [](const std::string& text) {
                std::size_t n = 0;
                // The search resumes two characters on, past the placeholder just found. "%s: %s"
                // is found at 0 and 4, which gives 2.
                for (std::size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2)) ++n;
                return n;
            };
            const std::size_t percents = std::count(value.begin(), value.end(), '%');
            EXPECT_EQ(placeholders(value), placeholders(k)) << k << " -> " << value;
            // Together with the line above this rules out any other percent sign: "100 % %s" has
            // one placeholder but two percent signs and fails.
            EXPECT_EQ(percents, placeholders(value)) << k << " -> " << value;
            // Menus append "..." to "Language", "Send Feedback" and "About" themselves.
            EXPECT_EQ(value.ends_with("..."), k.ends_with("...")) << k << " -> " << value;
            // A label's colon stays, and a text that has none gets none (the cycle's message puts
            // the path right after "Cannot create file"). A full-width colon counts as one.
            const bool colon = value.ends_with(":") || value.ends_with("\xEF\xBC\x9A");
            EXPECT_EQ(colon, k.ends_with(":")) << k << " -> " << value;
        }
    }
}

// The picture is looked up by display name, not by file name or LANGID, so a new language needs an
// entry under the part of its name before ".lang.txt".
TEST(ShippedLanguages, EveryFileHasAFlagOfItsOwn) {
    const auto files = ShippedLanguageFiles();
    ASSERT_FALSE(files.empty()) << kShippedFolder;
    for (const auto& file : files) EXPECT_NE(FlagPictureOf(DisplayNameOf(file)), kUnknownFlag) << file;
}

// Works in two passes. The first takes each line of the shipped table and checks that its code is
// well-formed and unique and that its file exists and is of the right language. The second takes
// each shipped file and checks that all its required LANGIDs lead to it. A table may list more
// LANGIDs than required, as long as the primary language agrees.
TEST(ShippedLanguages, CodesNameShippedFilesOfTheirLanguage) {
    // The LANGIDs that must pick each shipped file; the first one's primary language (low 10 bits)
    // is the file's, and every other line for the file must have that primary language too.
    // Chinese and Portuguese share a primary language between two files: their countries decide.
    const std::map<std::string, std::vector<unsigned>> required = {
        {"Albanian.lang.txt", {0x041C}},
        {"Arabic.lang.txt", {0x0401, 0x0801, 0x0C01, 0x1001, 0x1401, 0x1801, 0x1C01, 0x2001, 0x2401, 0x2801,
                             0x2C01, 0x3001, 0x3401, 0x3801, 0x3C01, 0x4001}},
        {"Bulgarian.lang.txt", {0x0402}},
        {"ChineseSimplified.lang.txt", {0x0804, 0x1004}},
        {"ChineseTraditional.lang.txt", {0x0404, 0x0C04, 0x1404}},
        {"Czech.lang.txt", {0x0405}},
        {"Dutch.lang.txt", {0x0413, 0x0813}},
        {"Finnish.lang.txt", {0x040B}},
        {"French.lang.txt", {0x040C, 0x080C, 0x0C0C, 0x100C}},
        {"German.lang.txt", {0x0407, 0x0807, 0x0C07}},
        {"Greek.lang.txt", {0x0408}},
        {"Hebrew.lang.txt", {0x040D}},
        {"Hungarian.lang.txt", {0x040E}},
        {"Italian.lang.txt", {0x0410, 0x0810}},
        {"Japanese.lang.txt", {0x0411}},
        {"Korean.lang.txt", {0x0412}},
        {"Persian.lang.txt", {0x0429}},
        {"Polish.lang.txt", {0x0415}},
        {"PortugueseBrazil.lang.txt", {0x0416}},
        {"PortuguesePortugal.lang.txt", {0x0816}},
        {"Romanian.lang.txt", {0x0418, 0x0818}},
        {"Russian.lang.txt", {0x0419}},
        {"Slovak.lang.txt", {0x041B}},
        {"Slovenian.lang.txt", {0x0424}},
        {"Spanish.lang.txt", {0x040A, 0x080A, 0x0C0A}},
        {"Swedish.lang.txt", {0x041D, 0x081D}},
        {"Turkish.lang.txt", {0x041F}},
        {"Ukrainian.lang.txt", {0x0422}},
        {"Vietnamese.lang.txt", {0x042A}},
    };
    const auto files = ShippedLanguageFiles();
    const std::string bytes = ReadBytes(kShippedFolder / std::string(kLanguageCodesFileName));
    ASSERT_FALSE(bytes.empty());
    const auto codes = ParseLanguageCodes(bytes, [](std::string_view b) { return std::string(b); });
    // Guards the access to codes[0] below and makes sure that at least one line follows the
    // header.
    ASSERT_GE(codes.size(), 2u);
    // A heading with a digit in it could be mistaken for a code; the loop below skips this line.
    EXPECT_TRUE(std::none_of(codes[0].first.begin(), codes[0].first.end(), ::isdigit)) << "header line";

    std::map<unsigned, std::string> byId;
    for (std::size_t i = 1; i < codes.size(); ++i) {
        const auto& [left, right] = codes[i];
        SCOPED_TRACE(left + "," + right);
        // The order of these checks counts: all_of accepts an empty string, left[0] needs a
        // character, and stoul throws on text that does not start with a number. A leading zero is
        // refused because codes are compared as text, so "01031" would never match LANGID 1031.
        ASSERT_FALSE(left.empty());
        ASSERT_TRUE(std::all_of(left.begin(), left.end(), ::isdigit));
        ASSERT_NE(left[0], '0');
        const unsigned id = std::stoul(left);
        EXPECT_LE(id, 0xFFFFu);
        // emplace keeps the earlier entry and reports false for a repeat. The choice of a language
        // takes the first line too, so a second line for the same code would have no effect.
        EXPECT_TRUE(byId.emplace(id, right).second) << "LANGID listed twice";
        // This comparison is exact, stricter than the choice of a language, which folds ASCII
        // case.
        EXPECT_TRUE(std::binary_search(files.begin(), files.end(), right)) << "no such file";
        ASSERT_TRUE(required.contains(right)) << "add the file's LANGIDs above";
        // For German, 0x0C07 & 0x3FF and 0x0407 & 0x3FF are both 7. The two Chinese files both
        // give 4, so this check cannot tell them apart; the loop over the required LANGIDs does.
        EXPECT_EQ(id & 0x3FF, required.at(right).front() & 0x3FF);
    }
    for (const auto& file : files) {
        ASSERT_TRUE(required.contains(file)) << "add the file's LANGIDs above: " << file;
        // A required LANGID that the table lacks gets an empty name from the map's operator[],
        // which differs from the file name and so fails here.
        for (unsigned id : required.at(file)) EXPECT_EQ(byId[id], file) << "LANGID " << id;
    }
}

TEST(ShippedLanguages, RightToLeftAreArabicHebrewAndPersian) {
    const auto bytes = ReadBytes(kShippedFolder / std::string(kLanguageCodesFileName));
    const auto codes = ParseLanguageCodes(bytes, [](std::string_view b) { return std::string(b); });
    std::vector<std::string> rightToLeft;
    for (const auto& file : ShippedLanguageFiles())
        if (IsRightToLeftLanguage(file, codes)) rightToLeft.push_back(file);
    // The whole list is compared, so a left-to-right file wrongly reported fails as well as a
    // missing one. Shipping another right-to-left language means adding it here in sorted
    // position.
    EXPECT_EQ(rightToLeft, (std::vector<std::string>{"Arabic.lang.txt", "Hebrew.lang.txt", "Persian.lang.txt"}));
}

}  // namespace
}  // namespace dw
