// PostForm against the test web service: both transports, what the service receives, answers with
// an error status, declared character sets, failures that say what failed, the one deadline of a
// request and the largest answer.
#include "online/postform.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testservice.h"

namespace dw {
namespace {

using test::Address;
using test::Port;

const FormFields kFields = {"cmd=check",  "appname=QUARVEL - Drivewake", "value=a=b&c+d%e", "os=Größe ✓ 日本",
                            "empty=",     "=no name",                    "no equals sign",  "last=1"};
const FormFields kFieldsAsSent = {"cmd=check", "appname=QUARVEL - Drivewake", "value=a=b&c+d%e", "os=Größe ✓ 日本",
                                  "empty=",    "last=1"};

TEST(PostForm, BothTransportsDeliverTheFieldsInOrder) {
    struct Case {
        const char* scheme;
        bool https;
    };
    for (const Case& c : {Case{"https", true}, Case{"HTTPS", true}, Case{"http", false}}) {
        SCOPED_TRACE(c.scheme);
        const test::Received r = test::ParseReceived(PostForm(Address(c.scheme, Port::Both, "/test/echo"), kFields, 5000));
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/test/echo");
        EXPECT_EQ(r.fields, kFieldsAsSent);
        EXPECT_EQ(r.body, EncodeFormBody(kFields));
        ASSERT_TRUE(r.Header("content-type"));
        EXPECT_EQ(*r.Header("content-type"), "application/x-www-form-urlencoded; charset=UTF-8");
        EXPECT_FALSE(r.Header("user-agent")) << *r.Header("user-agent");
        // Only the HTTPS transport asks for the connection to be closed, and says it once.
        std::vector<std::string> connection;
        for (const auto& [name, value] : r.headers)
            if (name == "connection") connection.push_back(value);
        if (c.https) {
            EXPECT_EQ(connection, std::vector<std::string>{"close"});
        } else {
            EXPECT_EQ(std::count(connection.begin(), connection.end(), "close"), 0);
        }
    }
}

// "HTTPS" in capitals still means TLS: the port that refuses TLS fails it, and serves plain http.
TEST(PostForm, TheSchemeChoosesTheTransportInAnyCase) {
    EXPECT_THROW(PostForm(Address("HTTPS", Port::PlainOnly, "/test/echo"), kFields, 5000), WebRequestError);
    EXPECT_NO_THROW(PostForm(Address("http", Port::PlainOnly, "/test/echo"), kFields, 5000));
}

TEST(PostForm, ErrorStatusIsABodyOverHttpsAndAFailureOverHttp) {
    EXPECT_EQ(PostForm(Address("https", Port::Both, "/test/status/404"), kFields, 5000), "test body of status 404\r\n");
    EXPECT_EQ(PostForm(Address("https", Port::Both, "/test/status/500"), kFields, 5000), "test body of status 500\r\n");
    for (const char* path : {"/test/status/404", "/test/status/500", "/test/status/403"}) {
        SCOPED_TRACE(path);
        try {
            PostForm(Address("http", Port::Both, path), kFields, 5000);
            ADD_FAILURE() << "no failure";
        } catch (const WebRequestError& e) {
            const std::string status = std::string(path).substr(13);
            EXPECT_EQ(e.Code(), std::stoul(status));
            EXPECT_NE(std::string(e.what()).find("status " + status), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(PostForm(Address("http", Port::Both, "/test/status/204"), kFields, 5000), "");
}

TEST(PostForm, BodyIsDecodedByItsDeclaredCharset) {
    for (const char* charset : {"none", "bom", "utf-8", "iso-8859-1", "windows-1252", "utf-16", "utf-16be"}) {
        for (const char* scheme : {"https", "http"}) {
            SCOPED_TRACE(std::string(charset) + " over " + scheme);
            EXPECT_EQ(PostForm(Address(scheme, Port::Both, std::string("/test/charset/") + charset), {}, 5000),
                      "Größe Ärger\r\n");
        }
    }
}

// Each failure raises, and its message says what failed.
TEST(PostForm, FailuresSayWhatFailed) {
    struct Case {
        std::string url;
        int timeoutMs;
        const char* says;
    };
    const Case cases[] = {
        {Address("https", Port::Refused, "/x"), 5000, "refused"},
        {Address("http", Port::Refused, "/x"), 5000, "refused"},
        {Address("https", Port::PlainOnly, "/x"), 5000, "TLS"},
        {Address("https", Port::Untrusted, "/test/echo"), 5000, "TLS"},  // certificates are checked
        {Address("https", Port::Stalled, "/x"), 1000, "timed out"},
        {Address("http", Port::Stalled, "/x"), 1000, "timed out"},
        {"http://not an address/", 5000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const ULONGLONG began = GetTickCount64();
        try {
            PostForm(c.url, kFields, c.timeoutMs);
            ADD_FAILURE() << "no failure";
        } catch (const WebRequestError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
            EXPECT_NE(message.find(c.url), std::string::npos) << message;
        }
        // A stalled server costs about the time-out, not the service's patience.
        EXPECT_LT(GetTickCount64() - began, static_cast<ULONGLONG>(c.timeoutMs) * 3 + 2000);
    }
}

// TLS 1.0 and 1.1 are not offered: a server that speaks nothing newer gets no HTTPS request (its
// plain HTTP on the same port answers).
TEST(PostForm, HttpsOffersNothingOlderThanTls12) {
    try {
        PostForm(Address("https", Port::LegacyTls, "/test/echo"), kFields, 5000);
        ADD_FAILURE() << "an HTTPS request over TLS 1.0 or 1.1 went through";
    } catch (const WebRequestError& e) {
        EXPECT_NE(std::string(e.what()).find("TLS"), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::ParseReceived(PostForm(Address("http", Port::LegacyTls, "/test/echo"), kFields, 5000)).fields,
              kFieldsAsSent);
}

// A server that paces its answer one byte at a time keeps every single wait short; the time-out
// still ends the whole request. The answers here would take 5 and 10 seconds to arrive.
TEST(PostForm, TheTimeOutBoundsTheWholeRequestWhateverThePace) {
    constexpr int kTimeoutMs = 1500;
    for (const char* scheme : {"https", "http"}) {
        for (const char* path : {"/test/drip", "/test/drip-body"}) {
            SCOPED_TRACE(std::string(scheme) + " " + path);
            const ULONGLONG began = GetTickCount64();
            try {
                const std::string body = PostForm(Address(scheme, Port::Both, path), kFields, kTimeoutMs);
                ADD_FAILURE() << "no failure; the answer of " << body.size() << " bytes arrived whole";
            } catch (const WebRequestError& e) {
                EXPECT_NE(std::string(e.what()).find("timed out"), std::string::npos) << e.what();
            }
            const ULONGLONG took = GetTickCount64() - began;
            EXPECT_GE(took, static_cast<ULONGLONG>(kTimeoutMs) - 100);
            EXPECT_LT(took, static_cast<ULONGLONG>(kTimeoutMs) + 1500);
        }
    }
}

TEST(PostForm, AnswersLargerThan64KiBRaise) {
    ASSERT_EQ(kMaxAnswerBytes, 65536u);
    struct Case {
        const char* path;
        bool taken;
    };
    const Case cases[] = {
        {"/test/size/65536", true},
        {"/test/size/65536/undeclared", true},
        {"/test/size/65537", false},
        {"/test/size/65537/undeclared", false},
        {"/test/size/8388608", false},
        {"/test/size/8388608/undeclared", false},
    };
    for (const char* scheme : {"https", "http"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(scheme) + " " + c.path);
            try {
                const std::string body = PostForm(Address(scheme, Port::Both, c.path), {}, 5000);
                EXPECT_TRUE(c.taken) << "an answer of " << body.size() << " bytes was taken";
                if (c.taken) {
                    EXPECT_EQ(body, std::string(65536, 's'));
                }
            } catch (const WebRequestError& e) {
                EXPECT_FALSE(c.taken) << e.what();
                EXPECT_NE(std::string(e.what()).find("larger than 65536 bytes"), std::string::npos) << e.what();
            }
        }
    }
}

}  // namespace
}  // namespace dw
