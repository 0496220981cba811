/*
 * Checks a seeded text scrambler that writes its result as hex digits. ScrambleText turns each
 * byte into two upper-case digits, and UnscrambleText with the same seed brings the text back. The
 * other cases feed the way back with a wrong seed, lower-case digits, broken digits and bytes that
 * form no valid text.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "online/scramble.h"

namespace dw {
namespace {

TEST(Scrambler, RoundTripsAnyText) {
    const std::string texts[] = {"", "a", "https://www.example.com/download/drivewake-5.2.zip", "Größe ✓ 日本語 🙂",
                                 std::string(1000, 'x')};
    const std::uint16_t seeds[] = {0, 1, 0xFFFF, kCheckSeed};
    for (const std::string& text : texts) {
        for (std::uint16_t seed : seeds) {
            SCOPED_TRACE(text.substr(0, 40) + " seed " + std::to_string(seed));
            const std::string hex = ScrambleText(text, seed);
            // Length counts bytes, not letters: "ß" is two UTF-8 bytes and so gives four digits.
            EXPECT_EQ(hex.size(), 2 * text.size());
            EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
            EXPECT_EQ(UnscrambleText(hex, seed), text);
        }
    }
}

TEST(Scrambler, HidesTheTextAndDependsOnTheSeed) {
    const std::string text = "https://www.example.com/";
    const std::string a = ScrambleText(text, 1);
    const std::string b = ScrambleText(text, 2);
    EXPECT_NE(a, b);
    // Not a fixed byte substitution: the same letter scrambles differently further on.
    EXPECT_NE(ScrambleText("ww", 1).substr(0, 2), ScrambleText("ww", 1).substr(2, 2));
    EXPECT_NE(UnscrambleText(a, 2), text);
}

TEST(Scrambler, ReadsHexLeniently) {
    const std::string hex = ScrambleText("Drivewake", kCheckSeed);
    std::string lower = hex;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(UnscrambleText(lower, kCheckSeed), "Drivewake");
    EXPECT_EQ(UnscrambleText(hex + "A", kCheckSeed), "Drivewake");  // a last odd character is ignored
    EXPECT_EQ(UnscrambleText("", kCheckSeed), "");
}

TEST(Scrambler, BadHexGivesEmptyText) {
    const std::string hex = ScrambleText("Drivewake", kCheckSeed);
    // One bad pair at the start, in the middle or at the end must empty the whole result, not just
    // cut it short. The blank, "0x" and the minus sign are forms that strtol-style readers accept,
    // so digits have to be checked one by one.
    for (const std::string& bad : {"ZZ" + hex, hex.substr(0, 4) + "G1" + hex.substr(6), hex.substr(0, 2) + " 1",
                                   std::string("0x12"), hex + "-1"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(UnscrambleText(bad, kCheckSeed), "");
    }
}

TEST(Scrambler, WrongBytesComeBackAsReplacementCharacters) {
    // Bytes that unscramble to no valid UTF-8 still give valid UTF-8 text.
    const std::string text = UnscrambleText("FFFFFFFF", 0);
    EXPECT_FALSE(text.empty());
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character.
    EXPECT_NE(text.find("\xEF\xBF\xBD"), std::string::npos);
}

}  // namespace
}  // namespace dw
