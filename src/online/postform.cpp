#include "online/postform.h"

#include <windows.h>
#include <winhttp.h>
#include <winsock2.h>

#include "base/handle.h"
#include "base/text.h"
#include "base/utf.h"
#include "base/winerror.h"
#include "base/winstr.h"

namespace dw {

namespace {

void CloseInternet(HINTERNET h) { WinHttpCloseHandle(h); }
using UniqueInternet = UniqueHandle<HINTERNET, CloseInternet>;

// Answers larger than this are refused: the service answers a few lines.
constexpr std::size_t kMaxAnswerBytes = 1024 * 1024;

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

}  // namespace

std::string PostForm(const std::string& url, const FormFields& fields, int timeoutMs) {
    const bool https = AsciiLower(url).starts_with("https://");
    const std::wstring wideUrl = Widen(url);

    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wideUrl.c_str(), static_cast<DWORD>(wideUrl.size()), 0, &parts))
        RaiseLast(url, "WinHttpCrackUrl");
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty()) path = L"/";

    // No agent name: the program sends no user-agent of its own.
    UniqueInternet session(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                       WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) RaiseLast(url, "WinHttpOpen");
    // Name resolution and sending count as part of connecting and of the exchange: every wait of
    // the request is bounded by TimeoutMs.
    const int timeout = timeoutMs > 0 ? timeoutMs : 0;
    if (!WinHttpSetTimeouts(session.get(), timeout, timeout, timeout, timeout)) RaiseLast(url, "WinHttpSetTimeouts");
    if (https) {
        // Older systems offer only TLS 1.0 and 1.1 unless asked for the newer protocols that servers
        // want today. A system that knows no TLS 1.3 refuses the first set; one without TLS 1.2
        // refuses both and keeps its default.
        const DWORD older = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_1;
        DWORD protocols = older | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
        if (!WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof(protocols))) {
            protocols = older | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
            WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof(protocols));
        }
    }

    UniqueInternet connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    if (!connection) RaiseLast(url, "WinHttpConnect");
    UniqueInternet request(WinHttpOpenRequest(connection.get(), L"POST", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                              WINHTTP_DEFAULT_ACCEPT_TYPES, https ? WINHTTP_FLAG_SECURE : 0));
    if (!request) RaiseLast(url, "WinHttpOpenRequest");
    DWORD responseTimeout = static_cast<DWORD>(timeout);
    WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout, sizeof(responseTimeout));

    std::wstring headers = L"Content-Type: application/x-www-form-urlencoded; charset=UTF-8";
    if (https) headers += L"\r\nConnection: close";
    std::string body = EncodeFormBody(fields);
    if (!WinHttpSendRequest(request.get(), headers.c_str(), static_cast<DWORD>(headers.size()), body.data(),
                            static_cast<DWORD>(body.size()), static_cast<DWORD>(body.size()), 0))
        RaiseLast(url, "WinHttpSendRequest");
    if (!WinHttpReceiveResponse(request.get(), nullptr)) RaiseLast(url, "WinHttpReceiveResponse");

    DWORD status = 0;
    DWORD statusSize = sizeof(status);
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize, WINHTTP_NO_HEADER_INDEX))
        RaiseLast(url, "WinHttpQueryHeaders");
    if (!https && (status < 200 || status > 299)) {
        std::string reason = Narrow(QueryHeader(request.get(), WINHTTP_QUERY_STATUS_TEXT));
        throw WebRequestError("POST " + url + ": the server answered with HTTP status " + std::to_string(status) +
                                  (reason.empty() ? std::string() : " " + reason),
                              status);
    }
    const std::string charset = ContentTypeCharset(Narrow(QueryHeader(request.get(), WINHTTP_QUERY_CONTENT_TYPE)));

    std::string bytes;
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request.get(), &available)) RaiseLast(url, "WinHttpQueryDataAvailable");
        if (available == 0) break;
        if (bytes.size() + available > kMaxAnswerBytes)
            throw WebRequestError("POST " + url + ": the answer is larger than " + std::to_string(kMaxAnswerBytes) +
                                      " bytes",
                                  ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
        const std::size_t old = bytes.size();
        bytes.resize(old + available);
        DWORD read = 0;
        if (!WinHttpReadData(request.get(), bytes.data() + old, available, &read))
            RaiseLast(url, "WinHttpReadData");
        bytes.resize(old + read);
        if (read == 0) break;
    }
    return DecodeBody(bytes, charset);
}

}  // namespace dw
