// The one routine that sends form fields to the maker's web service by HTTP POST, over WinHTTP.
#pragma once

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

// Posts the fields (EncodeFormBody, UTF-8) to Url and returns the answer body as UTF-8 text,
// decoded by the charset the answer declares (UTF-8 when it declares none).
// An address that begins with "https://" in any letter case goes through the HTTPS transport: it
// sends "Connection: close" and returns the body whatever the status. Any other address goes
// through the plain-HTTP transport, which raises on a status outside 200..299.
// Both set the connection and response time-outs to TimeoutMs, send no user-agent of their own,
// never retry and never relax certificate checks. Every failure raises WebRequestError.
std::string PostForm(const std::string& url, const FormFields& fields, int timeoutMs);

}  // namespace dw
