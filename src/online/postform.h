// The one routine that sends form fields to the maker's web service by HTTP POST, over WinHTTP.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include "online/webform.h"

namespace dw {

// A failed request. The message says what failed (name resolution, connection refused, TLS,
// time-out, status, ...) and names the address; Code() is the WinHTTP error, or the HTTP status
// when the plain-HTTP transport refused an answer.
class WebRequestError : public std::runtime_error {
public:
    WebRequestError(const std::string& message, unsigned long code) : std::runtime_error(message), code_(code) {}
    unsigned long Code() const { return code_; }

private:
    unsigned long code_;
};

// The largest answer PostForm takes: the service answers a few lines.
inline constexpr std::size_t kMaxAnswerBytes = 64 * 1024;

// Posts the fields (EncodeFormBody, UTF-8) to Url and returns the answer body as UTF-8 text,
// decoded by the charset the answer declares (UTF-8 when it declares none).
// An address that begins with "https://" in any letter case goes through the HTTPS transport: it
// offers TLS 1.2 and 1.3 only, sends "Connection: close" and returns the body whatever the status.
// Any other address goes through the plain-HTTP transport, which raises on a status outside
// 200..299.
// TimeoutMs bounds the whole request (name resolution, connecting, sending, every read): when it
// has passed, the request is cancelled and a time-out raised, however the server paces its bytes.
// An answer larger than kMaxAnswerBytes raises without being read whole. No user-agent of its own,
// no retries, no relaxed certificate checks. Every failure raises WebRequestError.
std::string PostForm(const std::string& url, const FormFields& fields, int timeoutMs);

}  // namespace dw
