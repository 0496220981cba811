// The about box's rules: version-block numbers and the drop-down re-click.
#include "about/aboutrules.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(VersionFormat, AppVersionIsMajorDotMinorUnsigned) {
    struct AppCase {
        uint32_t fixedMs;
        const char* expected;
    };
    const AppCase appCases[] = {
        {0x00050001u, "5.1"},          // 5.1.0.0
        {0x000A0000u, "10.0"},         // 10.0.3.7: build and revision are not part of it
        {0xFFFFFFFFu, "65535.65535"},  // unreadable: both halves unsigned, not -1
        {0x80008000u, "32768.32768"},  // top bit of each half set: still unsigned
        {0x00000000u, "0.0"},
        {0x00010000u, "1.0"},  // halves not swapped
        {0x0000000Cu, "0.12"},
    };
    for (const AppCase& c : appCases) {
        EXPECT_EQ(dw::FormatAppVersion(c.fixedMs), c.expected) << std::hex << c.fixedMs;
    }
}

TEST(VersionFormat, StringTableKeyIsLanguageThenCodePage) {
    struct KeyCase {
        uint16_t lang;
        uint16_t codepage;
        const char* expected;
    };
    const KeyCase keyCases[] = {
        {0x0409, 0x04E4, "040904e4"},  // language first, four lower-case digits each
        {0x0407, 1252, "040704e4"},
        {0x0000, 0x04B0, "000004b0"},  // zero-padded
        {0xFFFF, 0xFFFF, "ffffffff"},
        {0x0C0A, 0x0000, "0c0a0000"},
    };
    for (const KeyCase& c : keyCases) {
        EXPECT_EQ(dw::VersionStringKey(c.lang, c.codepage), c.expected) << std::hex << c.lang << ' ' << c.codepage;
    }
}

TEST(PopupMenuClick, ReclickWithin100msOfTheSameMenuOnlyClosesIt) {
    int button = 0, other = 0, menu = 0, otherMenu = 0;
    struct Case {
        const char* what;
        const void* button;
        const void* menu;
        uint32_t closed, now;
        bool reclick;
    };
    const Case cases[] = {
        {"same button, 99 ms", &button, &menu, 1000, 1099, true},
        {"same button, at once", &button, &menu, 1000, 1000, true},
        {"same button, 100 ms", &button, &menu, 1000, 1100, false},
        {"another button", &other, &menu, 1000, 1010, false},
        {"another menu", &button, &otherMenu, 1000, 1010, false},
        {"across the tick wrap", &button, &menu, 0xFFFFFFF0u, 0x00000010u, true},
        {"tick from before the close", &button, &menu, 1000, 990, false},
    };
    for (const Case& c : cases) {
        dw::TPopupMemory memory;
        dw::PopupClosed(memory, &button, &menu, c.closed);
        EXPECT_EQ(dw::PopupReclick(memory, c.button, c.menu, c.now), c.reclick) << c.what;
    }

    // Click, click, click: open, close (swallowed), open again.
    dw::TPopupMemory memory;
    EXPECT_FALSE(dw::PopupReclick(memory, &button, &menu, 5000));
    dw::PopupClosed(memory, &button, &menu, 5400);  // the second click closes the menu
    EXPECT_TRUE(dw::PopupReclick(memory, &button, &menu, 5401));
    EXPECT_FALSE(dw::PopupReclick(memory, &button, &menu, 5450));
}

}  // namespace
