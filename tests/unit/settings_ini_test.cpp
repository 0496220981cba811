#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "base/utf.h"
#include "settings/inifile.h"

namespace dw {
namespace {

const std::string kBom = "\xEF\xBB\xBF";

TEST(IniStore, SerializeWritesBomCrLfAndBlankLineAfterEachSection) {
    IniStore ini;
    ini.WriteString("Settings", "Interval", "45");
    ini.WriteString("FileLocations", "D", "D:\\My Files\\keep.txt");
    // This goes back to the section that already exists, so Drive lands below Interval and not
    // after FileLocations.
    ini.WriteString("Settings", "Drive", "CD");
    EXPECT_EQ(ini.Serialize(), kBom +
                                   "[Settings]\r\nInterval=45\r\nDrive=CD\r\n\r\n"
                                   "[FileLocations]\r\nD=D:\\My Files\\keep.txt\r\n\r\n");
    EXPECT_EQ(IniStore().Serialize(), kBom);
}

TEST(IniStore, RoundTripKeepsOrderSpellingAndValuesVerbatim) {
    const std::string text = kBom +
                             "[Zeta]\r\nb=2\r\na=1\r\n\r\n"
                             "[Alpha]\r\nExpr=x=1;y=2\r\nPadded=  two blanks each side  \r\nEmpty=\r\n\r\n"
                             "[NoKeys]\r\n\r\n";
    // The flag starts at the opposite of the expected value, so the check also proves that Parse
    // clears it for a good file.
    bool damaged = true;
    IniStore ini = IniStore::Parse(text, &damaged);
    EXPECT_FALSE(damaged);
    EXPECT_EQ(ini.Serialize(), text);
    // The first "=" splits name from value, so "Expr=x=1;y=2" keeps "x=1;y=2", and a ";" inside a
    // value starts no comment.
    EXPECT_EQ(ini.ReadString("alpha", "expr", "?"), "x=1;y=2");
    EXPECT_EQ(ini.ReadString("Alpha", "Padded", "?"), "  two blanks each side  ");
    EXPECT_EQ(ini.ReadString("Alpha", "Empty", "?"), "");
    EXPECT_TRUE(ini.ValueExists("ALPHA", "EMPTY"));
    EXPECT_FALSE(ini.ValueExists("Alpha", "Missing"));
    EXPECT_FALSE(ini.ValueExists("Missing", "a"));
}

TEST(IniStore, ParseAcceptsEveryLineEndAndNoBom) {
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        const std::string text = std::string("[S]") + eol + "a=1" + eol + "b=2" + eol + "[T]" + eol + "c=3";
        bool damaged = true;
        IniStore ini = IniStore::Parse(text, &damaged);
        // Prints the line end as an escape, since a raw CR or LF could not be told apart in a
        // failure message.
        SCOPED_TRACE(testing::PrintToString(eol));
        EXPECT_FALSE(damaged);
        EXPECT_EQ(ini.Serialize(), kBom + "[S]\r\na=1\r\nb=2\r\n\r\n[T]\r\nc=3\r\n\r\n");
    }
}

TEST(IniStore, NamesAreTrimmedAndComparedWithoutCase) {
    // Blanks around section and key names go, but those in values stay: "  Drive =CE " is key
    // "Drive" with value "CE ". ReadInteger allows for them itself, so " 45" still reads as 45.
    IniStore ini = IniStore::Parse("  [ Settings ]  \n  Drive =CE \n\tInterval\t= 45\n");
    ASSERT_EQ(ini.Sections().size(), 1u);
    EXPECT_EQ(ini.Sections()[0].name, "Settings");
    EXPECT_EQ(ini.ReadString("SETTINGS", "drive", "?"), "CE ");
    EXPECT_EQ(ini.ReadString("settings", "INTERVAL", "?"), " 45");
    EXPECT_EQ(ini.ReadInteger("Settings", "Interval", 0), 45);
}

TEST(IniStore, SkippedLinesAndDuplicates) {
    // A key before any section and a line without "=" are dropped. The first value of a repeated
    // key wins, even across a repeated section: "key=third" loses to "Key=first", while "late" is
    // new and joins the first [S].
    IniStore ini = IniStore::Parse(
        "orphan=before any section\n"
        "[S]\n"
        "; a comment\n"
        "no equals sign\n"
        "\n"
        "Key=first\n"
        "KEY=second\n"
        "[Other]\n"
        "x=1\n"
        "[s]\n"
        "key=third\n"
        "late=merged\n");
    EXPECT_EQ(ini.Serialize(), kBom + "[S]\r\nKey=first\r\nlate=merged\r\n\r\n[Other]\r\nx=1\r\n\r\n");
}

TEST(IniStore, WriteKeepsPlaceAndFirstSpelling) {
    IniStore ini = IniStore::Parse("[settings]\ndrive=C\ninterval=30\n");
    ini.WriteString("Settings", "Drive", "CDE");
    ini.WriteInteger("SETTINGS", "Interval", -12);
    ini.WriteString("Settings", "Hidden", "ON");
    // A value ends at its first line break. Written whole, the rest would come back as a section
    // of its own at the next Parse.
    ini.WriteString("FileLocations", "D", "D:\\a.txt\r\n[Injected]\r\nx=1");
    EXPECT_EQ(ini.Serialize(), kBom +
                                   "[settings]\r\ndrive=CDE\r\ninterval=-12\r\nHidden=ON\r\n\r\n"
                                   "[FileLocations]\r\nD=D:\\a.txt\r\n\r\n");
}

TEST(IniStore, ReadIntegerTakesSignedDecimalOnly) {
    struct Case {
        const char* value;
        int expected;  // default is 7
    };
    // Blanks and tabs around the number and leading zeros are allowed; otherwise the whole value
    // must be one signed decimal that fits an int. 2147483648 is one past INT_MAX and gives the
    // default, not the nearest limit.
    const Case cases[] = {
        {"42", 42},          {"-42", -42},      {"+42", 42},     {" 42\t", 42},
        {"007", 7},          {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
        {"2147483648", 7},   {"99999999999999999999999", 7},
        {"", 7},             {" ", 7},          {"-", 7},        {"4 2", 7},
        {"42abc", 7},        {"$FF", 7},        {"0x10", 7},     {"1e3", 7},
        {"4.2", 7},          {"\xD9\xA3", 7},   // an Arabic-Indic digit
    };
    for (const Case& c : cases) {
        IniStore ini;
        ini.WriteString("S", "k", c.value);
        EXPECT_EQ(ini.ReadInteger("S", "k", 7), c.expected) << '"' << c.value << '"';
    }
    EXPECT_EQ(IniStore().ReadInteger("S", "k", 7), 7);
}

TEST(ParseDecimal, SaturatesInsteadOfWrapping) {
    // 9223372036854775807 is LLONG_MAX, and one more stays there instead of turning negative. A
    // sign without digits gives nullopt, which keeps it apart from a real 0.
    EXPECT_EQ(ParseDecimal("9223372036854775807"), LLONG_MAX);
    EXPECT_EQ(ParseDecimal("9223372036854775808"), LLONG_MAX);
    EXPECT_EQ(ParseDecimal("-9223372036854775808"), LLONG_MIN);
    EXPECT_EQ(ParseDecimal("-99999999999999999999999"), LLONG_MIN);
    EXPECT_EQ(ParseDecimal("-0"), 0);
    EXPECT_EQ(ParseDecimal("+"), std::nullopt);
}

// One stray byte loses nothing: a line that is not UTF-8 (a path typed in an editor that saves in
// the ANSI code page) is decoded from that code page, and control characters other than tab are
// dropped, in names and values alike. The rest of the file is read as it is.
TEST(IniStore, ForeignBytesInALineAreReadNotRefused) {
    // A stand-in for the system's code page (Windows-1252 has ISO 8859-1's letters), which counts
    // the lines it decodes.
    int decoded = 0;
    const IniStore::AnsiDecoder ansi = [&](std::string_view bytes) {
        ++decoded;
        return Latin1ToUtf8(bytes);
    };
    struct Case {
        const char* what;
        std::string line;      // after "[Settings]\r\nDrive=C\r\n"
        const char* key;
        std::string expected;  // the value read
        int decodedLines;
    };
    const Case cases[] = {
        {"ANSI path", "Yol=D:\\M\xFCller\\x.txt\r\n", "Yol", "D:\\M\xC3\xBCller\\x.txt", 1},
        {"lone continuation byte", "x=\x80\r\n", "x", "", 1},  // U+0080 is a C1 control: dropped
        {"truncated sequence", "x=\xE2\x82\r\n", "x", "\xC3\xA2", 1},  // U+0082 dropped
        {"overlong slash", "x=\xC0\xAF\r\n", "x", "\xC3\x80\xC2\xAF", 1},
        {"UTF-16 surrogate", "x=\xED\xA0\x80\r\n", "x", "\xC3\xAD\xC2\xA0", 1},
        {"escape sequence", "x=\x1B[31mred\r\n", "x", "[31mred", 0},
        {"NUL bytes inside", std::string("x=C\0D\r\n", 7), "x", "CD", 0},
        {"tab kept, DEL and C1 dropped", "x=a\tb\x7F\xC2\x85" "c\r\n", "x", "a\tbc", 0},
        {"control character in the name", "\x01Interval\x02=45\r\n", "Interval", "45", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool damaged = true;
        decoded = 0;
        IniStore ini = IniStore::Parse("[Settings]\r\nDrive=C\r\n" + c.line + "ShowErrors=ON\r\n", &damaged, ansi);
        EXPECT_FALSE(damaged);
        EXPECT_EQ(decoded, c.decodedLines);
        EXPECT_EQ(ini.ReadString("Settings", "Drive", ""), "C");
        EXPECT_EQ(ini.ReadString("Settings", c.key, "?"), c.expected);
        EXPECT_EQ(ini.ReadString("Settings", "ShowErrors", ""), "ON");
        // What is written back is UTF-8 without control characters, and reads back the same.
        EXPECT_EQ(IniStore::Parse(ini.Serialize()), ini);
    }
    // Without a decoder, bytes are taken as ISO 8859-1.
    EXPECT_EQ(IniStore::Parse("[S]\r\nx=M\xFCller\r\n").ReadString("S", "x", ""), "M\xC3\xBCller");
}

// Only bytes in which no line is a settings line are no settings file: they give an empty store.
TEST(IniStore, BytesWithoutOneSettingsLineAreDamaged) {
    const std::string valid = "[Settings]\r\nDrive=C\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        bool damaged;
    };
    const Case cases[] = {
        {"filled with NUL bytes after a power loss", std::string(4096, '\0'), true},
        {"binary", std::string("\x7F" "ELF\x02\x01\x01\x00\x00\xFF\xFE\x01", 12), true},
        {"UTF-16 with BOM", std::string("\xFF\xFE[\0S\0]\0\r\0\n\0D\0=\0C\0\r\0\n\0", 22), true},
        {"text without a section", "Drive=C\r\nInterval=45\r\n", true},
        {"over the size limit", valid + "x=" + std::string(kMaxIniFileBytes, 'a') + "\r\n", true},
        {"a settings file cut short by NUL bytes", valid + std::string(512, '\0'), false},
        {"only a comment", "; nothing set yet\r\n", false},
        {"only blanks and line ends", " \t\r\n\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool damaged = !c.damaged;
        IniStore ini = IniStore::Parse(c.bytes, &damaged);
        EXPECT_EQ(damaged, c.damaged);
        if (c.damaged) {
            EXPECT_TRUE(ini.Empty());
        }
    }
    // UTF-8 names and values are read as they are.
    bool damaged = true;
    IniStore ini = IniStore::Parse(valid + "Yol=C:\\Belgeler\\\xC3\xA7\xC4\xB1kt\xC4\xB1.txt \xF0\x9F\x98\x80\r\n", &damaged);
    EXPECT_FALSE(damaged);
    EXPECT_EQ(ini.ReadString("Settings", "Drive", ""), "C");
    EXPECT_EQ(ini.ReadString("Settings", "Yol", ""), "C:\\Belgeler\\\xC3\xA7\xC4\xB1kt\xC4\xB1.txt \xF0\x9F\x98\x80");
    ini = IniStore::Parse(valid + std::string(512, '\0'));
    EXPECT_EQ(ini.ReadString("Settings", "Drive", ""), "C");
}

// An empty file (a Scoop install links one in before the first start) holds no settings, and is no
// damaged file: every value reads as its default.
TEST(IniStore, EmptyFileIsAnUndamagedEmptyStore) {
    bool damaged = true;
    IniStore ini = IniStore::Parse("", &damaged);
    EXPECT_FALSE(damaged);
    EXPECT_TRUE(ini.Empty());
    EXPECT_EQ(ini.ReadInteger("Settings", "Interval", 30), 30);
}

}  // namespace
}  // namespace dw
