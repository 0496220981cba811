// Talking to the maker's web service, the parts that need no system: form fields and their body
// encoding, the tagged answer lines, the declared character set of an answer, and the calling
// convention (https first, plain http once more). Pure.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dw {

// Form fields as "name=value" lines, sent in list order. The name is the text before the first
// "=", the value everything after it (it may hold "=" itself).
using FormFields = std::vector<std::string>;

// application/x-www-form-urlencoded body: every line with a "=" after at least one character
// becomes name=value with both sides percent-encoded as UTF-8 bytes (a space as "+"), joined by
// "&". Other lines are left out.
std::string EncodeFormBody(const FormFields& fields);

// The value of a tagged answer line "<tag>value</tag>", the tag name taken in lower case and the
// line compared exactly at both ends; empty text when Line or Tag is empty or the line does not
// match.
std::string GetTagValue(std::string_view line, std::string_view tag);

// The charset parameter of a Content-Type header value, in lower case without quotes; empty when
// there is none.
std::string ContentTypeCharset(std::string_view contentType);

// The Windows code page of a charset name (lower case), or nullopt for a name this table does
// not know. UTF-8 is 65001.
std::optional<unsigned> CodePageOfCharset(std::string_view charset);

// Sends fields to an address and returns the body; raises on any failure. PostForm is the real one.
using PostFunction = std::function<std::string(const std::string& url, const FormFields& fields, int timeoutMs)>;

// What one service request came to.
struct ServiceReply {
    std::optional<std::string> body;  // the body of whichever attempt returned
    std::optional<std::string> httpsFailure;  // the failure message of the https attempt, if it failed
    std::optional<std::string> httpFailure;   // the failure message of the http attempt, if made and failed

    // True when the body came from the plain-HTTP attempt, which anyone on the way can answer.
    bool CameOverPlainHttp() const { return body && httpsFailure; }
};

// The calling convention of every service request: post to "https://" + host + path; when that
// raises, post once more to "http://" + host + path with the same fields and time-out. No further
// attempts and no delay. Only failures derived from std::exception are caught.
ServiceReply PostToService(const PostFunction& post, const std::string& host, const std::string& path,
                           const FormFields& fields, int timeoutMs);

}  // namespace dw
