// The shipped web service as the program meets it: what it accepts, what it refuses, and what the
// feedback endpoint stores.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "online/postform.h"
#include "testservice.h"

namespace dw {
namespace {

using test::Address;
using test::Port;

// The tests send form fields to the PHP pages of the running test service through Post and judge
// the text that comes back. No status code reaches them on this path, so a leading "ERROR" is what
// tells a refusal from an acceptance. The feedback test goes one step further: after each post it
// fetches the service's record over plain http, and that read has to follow its own post before
// another message is sent.
std::string Post(const char* path, const FormFields& fields) {
    // Over HTTPS the body comes back whatever the status, so refusals can be read too.
    return PostForm(Address("https", Port::Both, path), fields, 5000);
}

// Each refused case has a single fault beside otherwise acceptable fields, so a wrong acceptance
// points to one rule. Keep it that way when adding cases: with two faults, one rule could stop
// working unnoticed.
TEST(WebService, RefusesBadInputWithoutRepeatingIt) {
    struct Case {
        const char* what;
        const char* path;
        FormFields fields;
        bool accepted;
    };
    // The table shows only that 101 characters are refused; the longest appname accepted here has
    // 19.
    const std::string longText(101, 'x');
    const Case cases[] = {
        {"check", "/php/check2.php", {"cmd=check", "appname=QUARVEL - Drivewake", "version=5.1", "os=Windows 11 (Version 10.0, Build 22631, 64-bit Edition)", "local=de-DE", "guid=92879f61-d64f-43a5-b3a3-bbd60575d154", "howmany=7"}, true},
        {"check, optional fields left out", "/php/check2.php", {"cmd=check", "appname=QUARVEL - Drivewake", "version=5.1"}, true},
        {"check without version", "/php/check2.php", {"cmd=check", "appname=QUARVEL - Drivewake"}, false},
        {"check, other command", "/php/check2.php", {"cmd=feedback", "appname=A", "version=5.1"}, false},
        {"check, version with letters", "/php/check2.php", {"cmd=check", "appname=A", "version=5.1<script>"}, false},
        {"check, appname too long", "/php/check2.php", {"cmd=check", "appname=" + longText, "version=5.1"}, false},
        {"check, line break in os", "/php/check2.php", {"cmd=check", "appname=A", "version=5.1", "os=a\r\n<result>1</result>"}, false},
        {"check, howmany not a number", "/php/check2.php", {"cmd=check", "appname=A", "version=5.1", "howmany=1 OR 1=1"}, false},
        {"feedback", "/php/feedback.php", {"cmd=feedback", "appname=A", "version=5.1", "feedback=fine"}, true},
        {"feedback, empty message", "/php/feedback.php", {"cmd=feedback", "appname=A", "version=5.1", "feedback= \r\n"}, false},
        {"feedback, not UTF-8", "/php/feedback.php", {"cmd=feedback", "appname=A", "version=5.1", "feedback=\xC3\x28"}, false},
        {"feedback, bad address", "/php/feedback.php", {"cmd=feedback", "appname=A", "version=5.1", "feedback=x", "email=no address"}, false},
        {"feedback, no command", "/php/feedback.php", {"appname=A", "version=5.1", "feedback=x"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string answer = Post(c.path, c.fields);
        if (c.accepted) {
            EXPECT_FALSE(answer.starts_with("ERROR")) << answer;
        } else {
            EXPECT_TRUE(answer.starts_with("ERROR")) << answer;
            for (const std::string& field : c.fields) {
                // The cut is at the first '=', so "howmany=1 OR 1=1" is searched for as "1 OR
                // 1=1".
                const std::string value = field.substr(field.find('=') + 1);
                // Values of three bytes or fewer, such as "5.1" or " \r\n", could stand in an
                // honest error text by chance. Longer ones count even when harmless: a refusal of
                // cmd=check must not contain the word "check".
                if (value.size() > 3) {
                    EXPECT_EQ(answer.find(value), std::string::npos) << answer;
                }
            }
        }
    }
}

TEST(WebService, CheckAnswerNamesTheConfiguredRelease) {
    const std::string answer = Post("/php/check2.php", {"cmd=check", "appname=A", "version=5.1"});
    // The whole answer is compared, so the order of the elements and each CRLF are fixed too. A
    // version left behind by SetServiceAnswer would fail this.
    EXPECT_EQ(answer,
              "<version>5.2</version>\r\n<url>https://www.example.com/download/drivewake/</url>\r\n"
              "<notes>test service</notes>\r\n<result>1</result>\r\n");
    EXPECT_TRUE(Post("/php/check2.php", {"cmd=check", "appname=A", "version=5.2"}).ends_with("<result>0</result>\r\n"));
}

TEST(WebService, FeedbackIsStoredAsSent) {
    struct Case {
        FormFields fields;
        const char* email;
    };
    // Unique to the run: a repeat of a message stored minutes ago is not stored again.
    const std::string message = "I like it! (Gefällt mir)\rLine one\r\nLine two ✓ & 100% = fine #" +
                                std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
    // Both cases carry the same message and differ only in the address, so the service has to
    // store the second as a new message for its empty email to be read back.
    const Case cases[] = {
        {{"cmd=feedback", "appname=QUARVEL - Drivewake", "version=5.1", "feedback=" + message, "email=a.b+c@example.co.uk"},
         "a.b+c@example.co.uk"},
        {{"cmd=feedback", "appname=QUARVEL - Drivewake", "version=5.1", "feedback=" + message}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        EXPECT_EQ(Post("/php/feedback.php", c.fields), "OK\r\n");
        // The record carries names and values in hex, which ParseReceived decodes; line breaks
        // inside the message therefore cannot split its lines.
        const test::Received stored =
            test::ParseReceived(PostForm(Address("http", Port::Both, "/test/feedback"), {}, 5000));
        // Five fields are expected even when no email was sent. The assertion stops the test
        // before the indexes below could run past the end.
        ASSERT_EQ(stored.fields.size(), 5u);
        EXPECT_EQ(stored.fields[0], "appname=QUARVEL - Drivewake");
        EXPECT_EQ(stored.fields[1], "version=5.1");
        // The lone CR and the CRLF must both survive unchanged, as must the characters that form
        // encoding escapes.
        EXPECT_EQ(stored.fields[2], "feedback=" + message);
        EXPECT_EQ(stored.fields[3], std::string("email=") + c.email);
        EXPECT_TRUE(stored.fields[4].starts_with("received=20")) << stored.fields[4];
    }
}

}  // namespace
}  // namespace dw
