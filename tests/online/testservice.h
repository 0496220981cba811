// The test web service of this build tree (tests/service/harness.py): its addresses, and what it
// recorded of the requests it received.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "online/postform.h"
#include "online/webform.h"

namespace dw::test {

// The harness's ports, counted from DW_TEST_SERVICE_PORT.
enum class Port {
    Both = 0,       // https and http
    PlainOnly = 1,  // TLS connections are closed at once
    Refused = 2,    // nothing listens
    Refusing = 3,   // every service request gets an "ERROR" answer
    Stalled = 4,    // requests are never answered
    Untrusted = 6,  // TLS with a certificate from a CA that nobody trusts
    LegacyTls = 8,  // TLS 1.0 and 1.1 only
};

inline std::string ServiceHostOf(Port port) {
    return "127.0.0.1:" + std::to_string(DW_TEST_SERVICE_PORT + static_cast<int>(port));
}

inline std::string Address(const char* scheme, Port port, const std::string& path) {
    return std::string(scheme) + "://" + ServiceHostOf(port) + path;
}

// What the service received with one request.
struct Received {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;  // lower-case names, in order
    FormFields fields;                                         // "name=value", in body order
    std::string body;

    // The value of the first header of that name, or nullptr when there is none.
    const std::string* Header(const std::string& name) const {
        for (const auto& [n, v] : headers)
            if (n == name) return &v;
        return nullptr;
    }
};

inline std::string FromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

inline Received ParseReceived(const std::string& text) {
    Received r;
    for (const std::string& line : TextLines(text, FinalBreak::EndsLastLine)) {
        const std::size_t space = line.find(' ');
        const std::string kind = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (kind == "method") r.method = rest;
        else if (kind == "path") r.path = rest;
        else if (kind == "header") {
            const std::size_t colon = rest.find(": ");
            r.headers.emplace_back(rest.substr(0, colon), colon == std::string::npos ? "" : rest.substr(colon + 2));
        } else if (kind == "field") {
            const std::size_t gap = rest.find(' ');
            r.fields.push_back(FromHex(rest.substr(0, gap)) + "=" + FromHex(rest.substr(gap + 1)));
        } else if (kind == "body") r.body = FromHex(rest);
    }
    return r;
}

// The last request to the service's own paths; an empty method when there was none since
// ForgetServiceRequests().
inline Received LastServiceRequest() {
    try {
        return ParseReceived(PostForm(Address("http", Port::Both, "/test/last"), {}, 5000));
    } catch (const WebRequestError& e) {
        if (e.Code() == 404) return {};
        throw;
    }
}

// Also forgets the count below and an answer set with SetServiceAnswer.
inline void ForgetServiceRequests() { PostForm(Address("http", Port::Both, "/test/forget"), {}, 5000); }

// How many requests to the service's own paths arrived since ForgetServiceRequests().
inline int ServiceRequestCount() { return std::stoi(PostForm(Address("http", Port::Both, "/test/count"), {}, 5000)); }

// From now on the update check answers with this version and download address (until
// ForgetServiceRequests()).
inline void SetServiceAnswer(const std::string& version, const std::string& url) {
    PostForm(Address("http", Port::Both, "/test/answer"), {"version=" + version, "url=" + url}, 5000);
}

}  // namespace dw::test
