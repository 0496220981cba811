#include <gtest/gtest.h>

#include <string>

#include "online/weblink.h"

namespace dw {
namespace {

TEST(LinkTarget, OnlyWellFormedWebAddressesReachTheShell) {
    struct Case {
        const char* address;
        bool safe;
    };
    const Case cases[] = {
        {"https://www.example.com/download/", true},
        {"http://www.example.com", true},
        {"HTTPS://WWW.EXAMPLE.COM/Setup.exe", true},
        {"hTtP://127.0.0.1:8080/a?b=c&d=e#f", true},
        {"https://example.com/%C3%B6ffnen", true},
        {"https://example.com/öffnen", true},
        {"https://[::1]:443/x", true},
        {"", false},
        {"file:///C:/Windows/System32/calc.exe", false},
        {"FILE://server/share/x.exe", false},
        {"\\\\server\\share\\setup.exe", false},
        {"C:\\Windows\\System32\\calc.exe", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/x", false},
        {"mailto:a@example.com", false},
        {"https:example.com", false},
        {"https://", false},
        {"https:///path", false},
        {" https://example.com/", false},
        {"https://example.com/a b", false},
        {"https://example.com/\" --args", false},
        {"https://example.com/a\\..\\b", false},
        {"https://example.com/\tx", false},
        {"https://example.com/\nx", false},
        {"https://example.com/\x7F", false},
        {"https://example.com/\xC2\x85", false},   // U+0085, a C1 control
        {"https://example.com/\xC3", false},       // broken UTF-8
        {"https://example.com/%4", false},
        {"https://example.com/%zz", false},
        {"https://example.com/<x>", false},
        {"https://example.com/{x}|`^", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(IsSafeWebAddress(c.address), c.safe);
        EXPECT_EQ(LinkTarget(c.address, "www.example.org"), c.safe ? std::string(c.address) : "http://www.example.org");
    }
}

// Whoever answered a plain request for the update check can answer a plain request for the home
// page too: an announcement over plain HTTP links to the home page over HTTPS, whatever it named.
TEST(PopupLinkTarget, PlainHttpAnnouncementsOpenTheHomePageOverHttps) {
    const std::string host = "www.example.org:8443";
    for (const char* address : {"https://www.example.com/download/", "", "file:///C:/x.bat"}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(PopupLinkTarget(address, true, host), "https://www.example.org:8443/");
        EXPECT_EQ(PopupLinkTarget(address, false, host), LinkTarget(address, host));
    }
    EXPECT_EQ(PopupLinkTarget("", false, host), "http://www.example.org:8443");
}

}  // namespace
}  // namespace dw
