/*
 * Pins down the rules behind the feedback form: which email addresses pass, how a press changes
 * the like/dislike choice, how the feedback text is put together, which form fields it travels in
 * and which reply counts as success. The steps chain: FeedbackMarker and FeedbackMessage feed
 * FeedbackValue, and text of that shape is the third argument of FeedbackFields. The tests share
 * no state and only compare returned values, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "online/emailcheck.h"
#include "online/feedbackrules.h"

namespace dw {
namespace {

TEST(EmailCheck, MatchesTheWholeAddress) {
    struct Case {
        std::string address;
        bool valid;
    };
    const Case cases[] = {
        {"john@example.com", true},
        {"john+news@example.com", true},
        {"john.doe@example.com", true},
        {"john@mail.example.co.uk", true},
        {"A_b-9@x-y.z9", true},
        {"", false},
        {"john.example.com", false},       // no "@"
        {"john@example", false},           // no "." after the "@"
        {"john@example.com.", false},      // ends in "."
        {"john@example.com-", false},      // ends in "-"
        {"john doe@example.com", false},   // a space inside
        {"john@example.com ", false},      // the caller trims; the check does not
        {"j\xC3\xBCrgen@example.com", false},  // a letter outside A to Z (u umlaut in UTF-8)
        {"@example.com", false},
        {"john@.com", false},
        {"a@b@example.com", false},
        {std::string(5000, 'a') + "@example.com", true},
        // Long enough that PCRE2 gives up (match limit) instead of answering: still invalid.
        {"a@b." + std::string(10000, 'c') + "!", false},
    };
    for (const Case& c : cases) {
        // The two generated addresses are 5012 and 10005 characters long; cutting the trace at 60
        // keeps a failure report readable.
        SCOPED_TRACE(c.address.size() > 60 ? c.address.substr(0, 60) + "..." : c.address);
        EXPECT_EQ(IsValidEmail(c.address), c.valid);
    }
}

// Pressing the choice already held clears it to None, and pressing the other one replaces it in a
// single step. The six cases are the three states times the two buttons; None is a state but never
// something pressed.
TEST(FeedbackChoice, PressTogglesAndMoves) {
    using C = FeedbackChoice;
    struct Case {
        C current, pressed, next;
    };
    const Case cases[] = {
        {C::None, C::Like, C::Like},       {C::Like, C::Like, C::None},         {C::Like, C::Dislike, C::Dislike},
        {C::Dislike, C::Like, C::Like},    {C::Dislike, C::Dislike, C::None},   {C::None, C::Dislike, C::Dislike},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PressChoice(c.current, c.pressed), c.next)
            << static_cast<int>(c.current) << " pressed " << static_cast<int>(c.pressed);
}

TEST(FeedbackValue, MarkerLineThenTrimmedMessage) {
    using C = FeedbackChoice;
    struct Case {
        const char* what;
        C choice;
        const char* likeShown;
        const char* dislikeShown;
        const char* typed;
        const char* value;
    };
    const Case cases[] = {
        {"like, English", C::Like, "I like it!", "I dislike it!", "Great tool", "I like it!\rGreat tool"},
        {"like, German", C::Like, "Gef\xC3\xA4llt mir!", "Gef\xC3\xA4llt mir nicht!", "Great tool",
         "I like it! (Gef\xC3\xA4llt mir!)\rGreat tool"},
        {"dislike, English", C::Dislike, "I like it!", "I dislike it!", "Slow", "I dislike it!\rSlow"},
        {"dislike, German", C::Dislike, "Gef\xC3\xA4llt mir!", "Gef\xC3\xA4llt mir nicht!", "Slow",
         "I dislike it! (Gef\xC3\xA4llt mir nicht!)\rSlow"},
        {"no choice", C::None, "Gef\xC3\xA4llt mir!", "Gef\xC3\xA4llt mir nicht!", "Hi", "Hi"},
        {"trimmed at both ends, inner breaks kept", C::Like, "I like it!", "I dislike it!",
         " \r\n\tline one\r\n\r\nline two \r\n\x01", "I like it!\rline one\r\n\r\nline two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both markers are built for each case, but only the chosen one may appear in the value. A
        // single CR joins it to the message; with no choice the message stands alone, without a
        // leading CR.
        EXPECT_EQ(FeedbackValue(c.choice, FeedbackMarker(kLikeMarker, c.likeShown),
                                FeedbackMarker(kDislikeMarker, c.dislikeShown), FeedbackMessage(c.typed)),
                  c.value);
    }
    // Spaces and line breaks only: no message, whatever the choice (the dialog then sends nothing).
    EXPECT_EQ(FeedbackMessage("  \r\n \t\r\n "), "");
}

TEST(FeedbackFields, InOrderWithEmailOnlyWhenGiven) {
    EXPECT_EQ(FeedbackFields("QUARVEL - Drivewake", "5.1", "I like it!\rGreat", "a@b.com"),
              (FormFields{"cmd=feedback", "appname=QUARVEL - Drivewake", "version=5.1", "feedback=I like it!\rGreat",
                          "email=a@b.com"}));
    // An empty address drops the field altogether instead of giving "email=".
    EXPECT_EQ(FeedbackFields("QUARVEL - Drivewake", "5.1", "Hi", ""),
              (FormFields{"cmd=feedback", "appname=QUARVEL - Drivewake", "version=5.1", "feedback=Hi"}));
}

TEST(FeedbackAccepted, OnlyOkAfterTheLineHandling) {
    struct Case {
        std::optional<std::string> body;
        bool accepted;
    };
    // Line ends and spaces around the reply are ignored, but what remains must be exactly "OK":
    // lower case, a full stop or a second line fails.
    const Case cases[] = {
        {"OK", true},           {"OK\r\n", true},   {"OK\n", true},     {"\r\n OK \r\n", true},
        {"ok", false},          {"OK.", false},     {"", false},        {"OK\r\nOK", false},
        {"ERROR: no\r\n", false}, {std::nullopt, false},
    };
    for (const Case& c : cases) EXPECT_EQ(FeedbackAccepted(c.body), c.accepted) << (c.body ? *c.body : "<none>");
}

}  // namespace
}  // namespace dw
