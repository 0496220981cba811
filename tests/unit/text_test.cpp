// Filling a translated pattern with its one argument; splitting a text into its lines.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace dw
