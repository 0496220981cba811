// Filling a translated pattern with its one argument; splitting a text into its lines; trimming.
#include <gtest/gtest.h>

#include <stdexcept>
#include <typeinfo>

#include "base/text.h"

namespace dw {
namespace {

TEST(FormatText, FillsTheFirstPlaceholderOnly) {
    struct Case {
        const char* pattern;
        const char* expected;
    };
    for (const Case& c : {
             Case{"About %s", "About Drivewake"},
             Case{"Info über %s", "Info über Drivewake"},
             Case{"%s", "Drivewake"},
             Case{"About", "About"},                       // a translation without the placeholder
             Case{"%s and %s", "Drivewake and %s"},        // one argument, one placeholder filled
             Case{"100%% %s", "100% Drivewake"},
             Case{"%d %n %", "%d %n %"},                   // no other conversion is read
             Case{"%%s", "%s"},
         }) {
        EXPECT_EQ(FormatText(c.pattern, "Drivewake"), c.expected) << c.pattern;
    }
}

// Translations of a pattern with two placeholders may lose one or add one: each argument fills at
// most one "%s", in order, and nothing else is read.
TEST(FormatText, FillsThePlaceholdersInOrderAndNoMore) {
    struct Case {
        const char* pattern;
        const char* expected;
    };
    for (const Case& c : {
             Case{"%s: woke up (%s)", "D: woke up (2.4 s)"},
             Case{"(%s) %s", "(D) 2.4 s"},
             Case{"%s woke up", "D woke up"},            // the second argument has no place
             Case{"woke up", "woke up"},                 // neither has
             Case{"%s %s %s", "D 2.4 s %s"},             // a third placeholder stays
             Case{"%s %d %% %s %", "D %d % 2.4 s %"},
         }) {
        EXPECT_EQ(FormatText(c.pattern, {"D", "2.4 s"}), c.expected) << c.pattern;
    }
}

TEST(TextLines, EachLineEndEndsOneLineAndAFinalBreakLeavesAnEmptyLine) {
    using Lines = std::vector<std::string>;
    const std::pair<const char*, Lines> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\r\n", {"a", ""}},
        {"\r\n\r\n", {"", "", ""}},
        {"a\n\rb", {"a", "", "b"}},  // LF then CR: two breaks
    };
    for (const auto& [text, lines] : cases) EXPECT_EQ(TextLines(text), lines) << '"' << text << '"';
}

// Files and the service's answers: a final break only ends the last line.
TEST(TextLines, AsFilesAndAnswersAreReadAFinalBreakOpensNoLine) {
    using Lines = std::vector<std::string>;
    const auto lines = [](std::string_view text) { return TextLines(text, FinalBreak::EndsLastLine); };
    EXPECT_EQ(lines(""), Lines{});
    EXPECT_EQ(lines("a"), Lines{"a"});
    EXPECT_EQ(lines("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(lines("a\r\n"), Lines{"a"});
    EXPECT_EQ(lines("a\n\n"), (Lines{"a", ""}));
    EXPECT_EQ(lines("\r\n\r\nx"), (Lines{"", "", "x"}));
    EXPECT_EQ(lines("a\n\rb"), (Lines{"a", "", "b"}));  // LF CR is two breaks
}

TEST(TrimSpacesAndControls, TrimsOnlyAsciiSpacesAndControlsAtTheEnds) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {" \t\r\n ", ""},
        {"\x7F", ""},
        {" a b\r\n", "a b"},
        {"\x01x\x1F", "x"},
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // a no-break space is no ASCII space
        {"\xC3\xA4 ", "\xC3\xA4"},
    };
    for (const auto& [text, trimmed] : cases) EXPECT_EQ(TrimSpacesAndControls(text), trimmed) << '"' << text << '"';
}

TEST(ReadableTypeName, NamesTheClassesOfFailures) {
    const std::pair<const char*, const char*> cases[] = {
        {"N2dw15WebRequestErrorE", "dw::WebRequestError"},
        {"N2dw10Win32ErrorE", "dw::Win32Error"},
        {"St9bad_alloc", "std::bad_alloc"},
        {"St12out_of_range", "std::out_of_range"},
        {"NSt8ios_base7failureB5cxx11E", "std::ios_base::failure"},
        {"9Exception", "Exception"},
        {"N2dw5OuterE", "dw::Outer"},
        // Not a plain or nested class name: left as it is.
        {"", ""},
        {"N2dwE3foo", "N2dwE3foo"},
        {"N2dw15WebRequestError", "N2dw15WebRequestError"},
        {"St99x", "St99x"},
        {"i", "i"},
    };
    for (const auto& [mangled, readable] : cases) EXPECT_EQ(ReadableTypeName(mangled), readable) << mangled;
    // What this compiler gives for a standard class.
    EXPECT_EQ(ReadableTypeName(typeid(std::runtime_error).name()), "std::runtime_error");
}

}  // namespace
}  // namespace dw
