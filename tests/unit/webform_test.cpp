/*
 * Checks the text and calling rules beneath the online requests: encoding form fields into a body,
 * reading a tagged line from an answer, finding the charset of a reply, and posting with a
 * fall-back. The first three are plain functions tested with tables of input and expected output.
 * The last one gets a fake post function that records each call and throws on demand, so the order
 * of attempts can be checked without a network.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "online/webform.h"

namespace dw {
namespace {

TEST(FormBody, EncodesFieldsInOrder) {
    struct Case {
        const char* what;
        FormFields fields;
        const char* body;
    };
    // Each field is split at its first =, so "k=a=b" has the name k and the value a=b, whose own =
    // becomes %3D. A blank turns into +, which is why a real + must be escaped as %2B. Other
    // characters go out byte by byte, so one accented letter gives two escapes.
    const Case cases[] = {
        {"nothing", {}, ""},
        {"one field", {"cmd=check"}, "cmd=check"},
        {"order kept, no & at the end", {"b=2", "a=1", "c=3"}, "b=2&a=1&c=3"},
        {"value holds =", {"k=a=b"}, "k=a%3Db"},
        {"space is +, + is escaped", {"q=a b+c"}, "q=a+b%2Bc"},
        {"reserved characters", {"x=&?/#%"}, "x=%26%3F%2F%23%25"},
        {"safe characters stay", {"x=AZaz09*-._"}, "x=AZaz09*-._"},
        {"tilde and quote escaped", {"x=~'\""}, "x=%7E%27%22"},
        {"UTF-8 bytes", {"os=Größe ✓"}, "os=Gr%C3%B6%C3%9Fe+%E2%9C%93"},
        {"name is escaped too", {"a b=1"}, "a+b=1"},
        {"empty value", {"guid="}, "guid="},
        {"line breaks", {"f=a\r\nb"}, "f=a%0D%0Ab"},
        {"lines without a name are left out", {"=x", "plain", "a=1", "", "b=2"}, "a=1&b=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(EncodeFormBody(c.fields), c.body);
    }
}

TEST(TagValue, MatchesOnlyTheWholeLine) {
    struct Case {
        const char* line;
        const char* tag;
        const char* value;
    };
    // An empty result means either an empty tag or a line that does not match; the caller cannot
    // tell the two apart. The line must begin with the opening tag and end with the closing one,
    // so even a trailing \r spoils the match. What lies between is returned unchanged, blanks and
    // inner tags included.
    const Case cases[] = {
        {"<version>5.2</version>", "version", "5.2"},
        {"<version>5.2</version>", "VERSION", "5.2"},  // the tag name is lower-cased first
        {"<VERSION>5.2</VERSION>", "version", ""},     // the line is compared as it is
        {"<VERSION>5.2</VERSION>", "VERSION", ""},
        {"<url></url>", "url", ""},
        {"<url>a<url>b</url>", "url", "a<url>b"},
        {" <result>1</result>", "result", ""},
        {"<result>1</result> ", "result", ""},
        {"<result>1</result>x", "result", ""},
        {"<result>1</result>\r", "result", ""},
        {"<result>1</resul>", "result", ""},
        {"x<result>1</result>", "result", ""},
        {"<result></result", "result", ""},
        {"<r>", "r", ""},  // opening and closing tag must not overlap
        {"", "result", ""},
        {"<>x</>", "", ""},
        {"<url> spaced </url>", "url", " spaced "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " / " + c.tag);
        EXPECT_EQ(GetTagValue(c.line, c.tag), c.value);
    }
}

TEST(ContentType, CharsetParameter) {
    struct Case {
        const char* header;
        const char* charset;
    };
    // The parameter name is found in any letter case and after other parameters. The value loses
    // its quotes and outer blanks and comes back in lower case.
    const Case cases[] = {
        {"text/plain; charset=UTF-8", "utf-8"},
        {"text/plain;charset=\"ISO-8859-1\"", "iso-8859-1"},
        {"text/plain; format=flowed; Charset = windows-1252 ", "windows-1252"},
        {"text/plain", ""},
        {"", ""},
        {"text/plain; foo=bar", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(ContentTypeCharset(c.header), c.charset);
    }
    EXPECT_EQ(CodePageOfCharset("utf-8"), 65001u);
    EXPECT_EQ(CodePageOfCharset("windows-1254"), 1254u);
    // An unknown charset gives no value instead of a default code page, so the choice is left to
    // the caller.
    EXPECT_EQ(CodePageOfCharset("klingon"), std::nullopt);
}

// The calling convention: https first, plain http once more with the same fields and time-out.
TEST(ServiceRequest, FallsBackToPlainHttpOnce) {
    struct Call {
        std::string url;
        FormFields fields;
        int timeoutMs;
    };
    std::vector<Call> calls;
    bool httpsWorks = false, httpWorks = false;
    // Captures by reference, so the two switches can be changed between calls without building a
    // new function.
    const PostFunction post = [&](const std::string& url, const FormFields& fields, int timeoutMs) -> std::string {
        calls.push_back({url, fields, timeoutMs});
        const bool https = url.starts_with("https://");
        if (https ? !httpsWorks : !httpWorks) throw std::runtime_error(https ? "tls broke" : "refused");
        return https ? "secure" : "plain";
    };
    const FormFields fields = {"cmd=check", "a=1"};

    httpsWorks = true;
    ServiceReply reply = PostToService(post, "svc.example:8080", "/php/check2.php", fields, 1234);
    EXPECT_EQ(reply.body, "secure");
    // The failure texts are optional: no value means that this scheme did not fail or was not
    // tried.
    EXPECT_FALSE(reply.httpsFailure);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].url, "https://svc.example:8080/php/check2.php");

    calls.clear();
    httpsWorks = false;
    httpWorks = true;
    reply = PostToService(post, "svc.example:8080", "/php/check2.php", fields, 1234);
    EXPECT_EQ(reply.body, "plain");
    // The HTTPS failure is kept although the fall-back answered, so the caller can tell which way
    // the body came.
    EXPECT_EQ(reply.httpsFailure, "tls broke");
    EXPECT_FALSE(reply.httpFailure);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].url, "http://svc.example:8080/php/check2.php");
    EXPECT_EQ(calls[1].fields, fields);
    EXPECT_EQ(calls[1].timeoutMs, 1234);

    calls.clear();
    httpWorks = false;
    // When both attempts fail, nothing is thrown: the reply has no body and carries both error
    // texts.
    reply = PostToService(post, "h", "/p", fields, 1);
    EXPECT_FALSE(reply.body);
    EXPECT_EQ(reply.httpsFailure, "tls broke");
    EXPECT_EQ(reply.httpFailure, "refused");
    // One attempt per scheme and no further retry.
    EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
}  // namespace dw
