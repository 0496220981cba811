#include "online/postform.h"

#include <windows.h>
#include <winhttp.h>
#include <winsock2.h>

#include <algorithm>
#include <atomic>
#include <climits>

#include "base/handle.h"
#include "base/text.h"
#include "base/utf.h"
#include "base/winerror.h"
#include "base/winstr.h"

namespace dw {

namespace {

void CloseInternet(HINTERNET h) { WinHttpCloseHandle(h); }
using UniqueInternet = UniqueHandle<HINTERNET, CloseInternet>;

// What a WinHTTP error means, in words a log reader understands.
std::string FailureText(DWORD code) {
    switch (code) {
    case ERROR_WINHTTP_TIMEOUT: return "the request timed out";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "the server name could not be resolved";
    case ERROR_WINHTTP_CANNOT_CONNECT: return "could not connect to the server (connection refused or unreachable)";
    case ERROR_WINHTTP_CONNECTION_ERROR: return "the connection was reset or closed by the server";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: return "the server's answer is not valid HTTP";
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR: return "TLS failure: no secure connection could be made";
    case ERROR_WINHTTP_SECURE_INVALID_CA: return "TLS failure: the server's certificate is not from a trusted authority";
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID: return "TLS failure: the server's certificate is for another name";
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID: return "TLS failure: the server's certificate has expired or is not yet valid";
    case ERROR_WINHTTP_SECURE_CERT_REVOKED: return "TLS failure: the server's certificate was revoked";
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE: return "TLS failure: the server's certificate is not valid";
    case ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED: return "TLS failure: the server asks for a client certificate";
    case ERROR_WINHTTP_INVALID_URL:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME: return "the address is not valid";
    case ERROR_WINHTTP_REDIRECT_FAILED: return "a redirection could not be followed";
    // Socket errors that some WinHTTP versions pass on as they are.
    case WSAETIMEDOUT: return "the request timed out";
    case WSAECONNREFUSED: return "could not connect to the server (connection refused)";
    case WSAECONNRESET:
    case WSAECONNABORTED: return "the connection was reset or closed by the server";
    default: return SystemMessage(code);
    }
}

// A failed call of one request, worded with what failed and which call it was.
[[noreturn]] void Raise(const std::string& url, const char* call, DWORD code) {
    throw WebRequestError("POST " + url + ": " + FailureText(code) + " (WinHTTP error " + std::to_string(code) + " in " +
                              call + ")",
                          code);
}

[[noreturn]] void RaiseLast(const std::string& url, const char* call) { Raise(url, call, GetLastError()); }

std::wstring QueryHeader(HINTERNET request, DWORD info) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                        WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size, WINHTTP_NO_HEADER_INDEX))
        return {};
    value.resize(size / sizeof(wchar_t));
    return value;
}

std::u16string Utf16FromBytes(const std::string& bytes, bool bigEndian) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        text += static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    }
    return text;
}

// The body as UTF-8, from the charset the answer declares; UTF-8 when it declares none or one that
// this system cannot decode. A leading byte-order mark is dropped.
std::string DecodeBody(const std::string& bytes, const std::string& charset) {
    const unsigned codePage = CodePageOfCharset(charset).value_or(CP_UTF8);
    std::u16string text;
    if (codePage == 1200 || codePage == 1201) {
        bool bigEndian = codePage == 1201;
        if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF)
            bigEndian = true;
        text = Utf16FromBytes(bytes, bigEndian);
    } else if (codePage != CP_UTF8 && !bytes.empty()) {
        const int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        if (n > 0) {
            std::wstring wide(n, L'\0');
            MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
            text.assign(wide.begin(), wide.end());
        } else {
            text = Utf8ToUtf16(bytes);
        }
    } else {
        text = Utf8ToUtf16(bytes);
    }
    if (!text.empty() && text.front() == u'\xFEFF') text.erase(0, 1);
    return Utf16ToUtf8(text);
}

// One request as WinHTTP works on it: it runs asynchronously, so that PostForm can give up at its
// deadline wherever the exchange stands (name resolution, connecting, TLS, sending, waiting for
// the status line or for the next byte of the body). The callback signals each completion.
// WinHTTP may still call back after PostForm has given up, until it reports the request handle
// closing; so the exchange, with the buffer that a read fills, is shared by PostForm and the
// request handle, and freed by whichever lets go last.
struct Exchange {
    HANDLE completed = CreateEventW(nullptr, FALSE, FALSE, nullptr);  // auto-reset
    std::atomic<int> owners{1};
    // The last completion; written before `completed` is set, read after it was seen.
    DWORD status = 0;     // WINHTTP_CALLBACK_STATUS_...
    DWORD length = 0;     // bytes available or read
    DWORD failedApi = 0;  // for REQUEST_ERROR: which call failed (API_...)
    DWORD error = 0;      // and its error code
    // What WinHTTP reads from and writes to while it works, perhaps after PostForm has gone.
    std::wstring headers;
    std::string body;
    char buffer[16 * 1024];

    ~Exchange() {
        if (completed) CloseHandle(completed);
    }
    void Release() {
        if (owners.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    void Complete(DWORD what, DWORD bytes) {
        status = what;
        length = bytes;
        SetEvent(completed);
    }
};

void CALLBACK OnRequestStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD infoLength) {
    auto* exchange = reinterpret_cast<Exchange*>(context);
    if (!exchange) return;  // the session and the connection carry no exchange
    switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: exchange->Complete(status, 0); break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
        exchange->Complete(status, info && infoLength >= sizeof(DWORD) ? *static_cast<DWORD*>(info) : 0);
        break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE: exchange->Complete(status, infoLength); break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
        const auto* result = static_cast<const WINHTTP_ASYNC_RESULT*>(info);
        exchange->failedApi = result ? static_cast<DWORD>(result->dwResult) : 0;
        exchange->error = result ? result->dwError : ERROR_WINHTTP_INTERNAL_ERROR;
        exchange->Complete(status, 0);
        break;
    }
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING: exchange->Release(); break;  // the last call back
    default: break;
    }
}

const char* AsyncApiName(DWORD api) {
    switch (api) {
    case API_RECEIVE_RESPONSE: return "WinHttpReceiveResponse";
    case API_QUERY_DATA_AVAILABLE: return "WinHttpQueryDataAvailable";
    case API_READ_DATA: return "WinHttpReadData";
    case API_WRITE_DATA: return "WinHttpWriteData";
    case API_SEND_REQUEST: return "WinHttpSendRequest";
    default: return "WinHTTP";
    }
}

// PostForm's hold on an exchange.
class ExchangeRef {
public:
    ExchangeRef() : exchange_(new Exchange) {}
    ~ExchangeRef() { exchange_->Release(); }
    ExchangeRef(const ExchangeRef&) = delete;
    ExchangeRef& operator=(const ExchangeRef&) = delete;
    Exchange* operator->() const { return exchange_; }
    Exchange* get() const { return exchange_; }

private:
    Exchange* exchange_;
};

// The time left until a deadline, for a wait; 0 when it has passed.
DWORD Remaining(ULONGLONG deadline) {
    if (deadline == ULLONG_MAX) return INFINITE;
    const ULONGLONG now = GetTickCount64();
    return now >= deadline ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, INFINITE - 1));
}

// Waits until the call just started completes, and gives the byte count it reports. A call that
// failed raises with its error; the deadline passing raises a time-out, and the caller's handles,
// closed on the way out, cancel the call.
DWORD Await(Exchange& exchange, ULONGLONG deadline, const std::string& url, const char* call) {
    if (WaitForSingleObject(exchange.completed, Remaining(deadline)) != WAIT_OBJECT_0)
        Raise(url, call, ERROR_WINHTTP_TIMEOUT);
    if (exchange.status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR)
        Raise(url, AsyncApiName(exchange.failedApi), exchange.error);
    return exchange.length;
}

// Offers TLS 1.2 and 1.3, or TLS 1.2 alone on a system that knows no TLS 1.3; never the older
// protocols. A system without TLS 1.2 cannot make the HTTPS request at all.
void OfferCurrentTls(HINTERNET session, const std::string& url) {
    DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
    if (WinHttpSetOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof(protocols))) return;
    protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
    if (!WinHttpSetOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof(protocols)))
        throw WebRequestError("POST " + url + ": TLS failure: this system offers no TLS 1.2", GetLastError());
}

// Where a request goes: the host, the port and the path with its query.
struct RequestTarget {
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring path;
};

RequestTarget TargetOf(const std::string& url) {
    const std::wstring wideUrl = Widen(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wideUrl.c_str(), static_cast<DWORD>(wideUrl.size()), 0, &parts))
        RaiseLast(url, "WinHttpCrackUrl");
    RequestTarget target;
    target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    target.port = parts.nPort;
    target.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    target.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (target.path.empty()) target.path = L"/";
    return target;
}

// An asynchronous session whose status callback reaches the handles made from it, with WinHTTP's
// own time-outs per step (`timeoutMs`, 0 for none), and for https only TLS 1.2 and 1.3.
UniqueInternet OpenSession(const std::string& url, bool https, int timeoutMs) {
    // No agent name: the program sends no user-agent of its own.
    UniqueInternet session(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                       WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    if (!session) RaiseLast(url, "WinHttpOpen");
    // They end WinHTTP's work soon after PostForm gave up at its deadline.
    if (!WinHttpSetTimeouts(session.get(), timeoutMs, timeoutMs, timeoutMs, timeoutMs))
        RaiseLast(url, "WinHttpSetTimeouts");
    if (https) OfferCurrentTls(session.get(), url);
    const DWORD notifications = WINHTTP_CALLBACK_FLAG_SENDREQUEST_COMPLETE | WINHTTP_CALLBACK_FLAG_HEADERS_AVAILABLE |
                                WINHTTP_CALLBACK_FLAG_DATA_AVAILABLE | WINHTTP_CALLBACK_FLAG_READ_COMPLETE |
                                WINHTTP_CALLBACK_FLAG_REQUEST_ERROR | WINHTTP_CALLBACK_FLAG_HANDLES;
    if (WinHttpSetStatusCallback(session.get(), OnRequestStatus, notifications, 0) == WINHTTP_INVALID_STATUS_CALLBACK)
        RaiseLast(url, "WinHttpSetStatusCallback");
    return session;
}

// The POST request on `connection`. From here on the request handle holds `exchange` too, as its
// context, until it reports its closing.
UniqueInternet OpenRequest(HINTERNET connection, const RequestTarget& target, bool https, Exchange& exchange,
                           int timeoutMs, const std::string& url) {
    UniqueInternet request(WinHttpOpenRequest(connection, L"POST", target.path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                              WINHTTP_DEFAULT_ACCEPT_TYPES, https ? WINHTTP_FLAG_SECURE : 0));
    if (!request) RaiseLast(url, "WinHttpOpenRequest");
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&exchange);
    exchange.owners.fetch_add(1, std::memory_order_relaxed);
    if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof(context))) {
        const DWORD error = GetLastError();
        exchange.owners.fetch_sub(1, std::memory_order_relaxed);
        Raise(url, "WinHttpSetOption", error);
    }
    DWORD responseTimeout = static_cast<DWORD>(timeoutMs);
    WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout, sizeof(responseTimeout));
    return request;
}

// Sends the fields as a UTF-8 form and waits for the answer's headers. The headers and the body
// sent stay in the exchange while WinHTTP may still read them.
void SendForm(HINTERNET request, Exchange& exchange, const FormFields& fields, bool https, ULONGLONG deadline,
              const std::string& url) {
    exchange.headers = L"Content-Type: application/x-www-form-urlencoded; charset=UTF-8";
    if (https) exchange.headers += L"\r\nConnection: close";
    exchange.body = EncodeFormBody(fields);
    const DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&exchange);
    if (!WinHttpSendRequest(request, exchange.headers.c_str(), static_cast<DWORD>(exchange.headers.size()),
                            exchange.body.data(), static_cast<DWORD>(exchange.body.size()),
                            static_cast<DWORD>(exchange.body.size()), context))
        RaiseLast(url, "WinHttpSendRequest");
    Await(exchange, deadline, url, "WinHttpSendRequest");
    if (!WinHttpReceiveResponse(request, nullptr)) RaiseLast(url, "WinHttpReceiveResponse");
    Await(exchange, deadline, url, "WinHttpReceiveResponse");
}

WebRequestError AnswerTooLarge(const std::string& url) {
    return WebRequestError("POST " + url + ": the answer is larger than " + std::to_string(kMaxAnswerBytes) + " bytes",
                           ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
}

// Refuses an error status over plain HTTP (over HTTPS every status has its body returned) and an
// answer that says it is too large, before any of it is read. Gives the charset the answer
// declares, empty when none.
std::string AcceptedCharset(HINTERNET request, bool https, const std::string& url) {
    DWORD status = 0;
    DWORD statusSize = sizeof(status);
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize, WINHTTP_NO_HEADER_INDEX))
        RaiseLast(url, "WinHttpQueryHeaders");
    if (!https && (status < 200 || status > 299)) {
        std::string reason = Narrow(QueryHeader(request, WINHTTP_QUERY_STATUS_TEXT));
        throw WebRequestError("POST " + url + ": the server answered with HTTP status " + std::to_string(status) +
                                  (reason.empty() ? std::string() : " " + reason),
                              status);
    }
    DWORD declared = 0;
    DWORD declaredSize = sizeof(declared);
    if (WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &declared, &declaredSize, WINHTTP_NO_HEADER_INDEX) &&
        declared > kMaxAnswerBytes)
        throw AnswerTooLarge(url);
    return ContentTypeCharset(Narrow(QueryHeader(request, WINHTTP_QUERY_CONTENT_TYPE)));
}

// The answer's bytes, read as they become available; more than kMaxAnswerBytes raises.
std::string ReadAnswerBytes(HINTERNET request, Exchange& exchange, ULONGLONG deadline, const std::string& url) {
    std::string bytes;
    for (;;) {
        if (!WinHttpQueryDataAvailable(request, nullptr)) RaiseLast(url, "WinHttpQueryDataAvailable");
        const DWORD available = Await(exchange, deadline, url, "WinHttpQueryDataAvailable");
        if (available == 0) break;
        if (bytes.size() + available > kMaxAnswerBytes) throw AnswerTooLarge(url);
        const DWORD wanted = std::min<DWORD>(available, sizeof(exchange.buffer));
        if (!WinHttpReadData(request, exchange.buffer, wanted, nullptr)) RaiseLast(url, "WinHttpReadData");
        const DWORD read = Await(exchange, deadline, url, "WinHttpReadData");
        if (read == 0) break;
        bytes.append(exchange.buffer, std::min<DWORD>(read, wanted));
    }
    return bytes;
}

}  // namespace

std::string PostForm(const std::string& url, const FormFields& fields, int timeoutMs) {
    // One deadline for the whole exchange.
    const ULONGLONG deadline = timeoutMs > 0 ? GetTickCount64() + static_cast<ULONGLONG>(timeoutMs) : ULLONG_MAX;
    const int stepTimeoutMs = timeoutMs > 0 ? timeoutMs : 0;
    const bool https = AsciiLower(url).starts_with("https://");
    const RequestTarget target = TargetOf(url);

    ExchangeRef exchange;
    if (!exchange->completed) RaiseLast(url, "CreateEventW");
    // Closed in the reverse order on every way out; closing cancels a call still under way.
    UniqueInternet session = OpenSession(url, https, stepTimeoutMs);
    UniqueInternet connection(WinHttpConnect(session.get(), target.host.c_str(), target.port, 0));
    if (!connection) RaiseLast(url, "WinHttpConnect");
    UniqueInternet request = OpenRequest(connection.get(), target, https, *exchange.get(), stepTimeoutMs, url);

    SendForm(request.get(), *exchange.get(), fields, https, deadline, url);
    const std::string charset = AcceptedCharset(request.get(), https, url);
    return DecodeBody(ReadAnswerBytes(request.get(), *exchange.get(), deadline, url), charset);
}

}  // namespace dw
