/*
 * Fixes the text format of the settings store and how it treats imperfect input. IniStore::Parse
 * turns file bytes into ordered sections of keys and values, the Read and Write calls work on
 * those in memory, and Serialize gives the text back with a byte order mark and CR LF line ends.
 * Many checks compare the whole serialized text, which shows order, spelling and merging at once.
 * Bytes that are no acceptable text give an empty store and set the damaged flag, while odd but
 * readable lines are just skipped.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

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

TEST(IniStore, DamagedBytesGiveAnEmptyStore) {
    const std::string valid = "[Settings]\r\nDrive=C\r\n";
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The explicit lengths 23 and 8 are needed because a string built from a plain literal ends at
    // its first NUL, which would cut off the very bytes under test. The last row passes the limit
    // because the value alone already has kMaxIniFileBytes bytes.
    const Case cases[] = {
        {"NUL byte", std::string("[Settings]\r\nDrive=C\0D\r\n", 23)},
        {"UTF-16 with BOM", std::string("\xFF\xFE[\0S\0]\0", 8)},
        {"lone continuation byte", valid + "x=\x80\r\n"},
        {"truncated sequence at end", valid + "x=\xE2\x82"},
        {"overlong slash", valid + "x=\xC0\xAF\r\n"},
        {"UTF-16 surrogate", valid + "x=\xED\xA0\x80\r\n"},
        {"past U+10FFFF", valid + "x=\xF4\x90\x80\x80\r\n"},
        {"control character", valid + "x=\x1B[31m\r\n"},
        {"over the size limit", valid + "x=" + std::string(kMaxIniFileBytes, 'a') + "\r\n"},
    };
    for (const Case& c : cases) {
        bool damaged = false;
        IniStore ini = IniStore::Parse(c.bytes, &damaged);
        EXPECT_TRUE(damaged) << c.what;
        // Damage is all or nothing: the good [Settings] lines in front of a fault are dropped with
        // it, so no half-read settings come out.
        EXPECT_TRUE(ini.Empty()) << c.what;
    }
    // The same file without the fault loads, and UTF-8 names and values are fine.
    bool damaged = true;
    IniStore ini = IniStore::Parse(valid + "Yol=C:\\Belgeler\\\xC3\xA7\xC4\xB1kt\xC4\xB1.txt \xF0\x9F\x98\x80\r\n", &damaged);
    EXPECT_FALSE(damaged);
    EXPECT_EQ(ini.ReadString("Settings", "Drive", ""), "C");
    EXPECT_EQ(ini.ReadString("Settings", "Yol", ""), "C:\\Belgeler\\\xC3\xA7\xC4\xB1kt\xC4\xB1.txt \xF0\x9F\x98\x80");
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
