#include "online/weblink.h"

#include <cstring>

#include "base/text.h"
#include "base/utf.h"

namespace dw {

namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Characters that may stand in an address as they are (RFC 3986 unreserved and reserved).
bool IsAddressChar(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return c != '\0' && std::strchr("-._~:/?#[]@!$&'()*+,;=", c) != nullptr;
}

// Removes a leading "http://" or "https://" in any letter case; false when there is none.
bool StripWebScheme(std::string_view& address) {
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (address.size() >= scheme.size() && EqualsAsciiNoCase(address.substr(0, scheme.size()), scheme)) {
            address.remove_prefix(scheme.size());
            return true;
        }
    }
    return false;
}

}  // namespace

std::string MakerHomePage(const std::string& host) { return "http://" + host; }

std::string MakerHomePageOverHttps(const std::string& host) { return "https://" + host + "/"; }

bool IsSafeWebAddress(std::string_view address) {
    if (!IsValidUtf8(address)) return false;
    std::string_view rest = address;
    if (!StripWebScheme(rest)) return false;
    // The host part runs to the first "/", "?" or "#" and must not be empty.
    const std::size_t hostEnd = rest.find_first_of("/?#");
    if (rest.substr(0, hostEnd).empty()) return false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const auto c = static_cast<unsigned char>(rest[i]);
        if (c >= 0x80) {
            // C1 control characters U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
            if (c == 0xC2 && i + 1 < rest.size() && static_cast<unsigned char>(rest[i + 1]) <= 0x9F) return false;
            continue;  // the rest of a well-formed sequence
        }
        if (rest[i] == '%') {
            if (i + 2 >= rest.size()) return false;
            if (!IsHex(rest[i + 1]) || !IsHex(rest[i + 2])) return false;
            i += 2;
            continue;
        }
        if (!IsAddressChar(rest[i])) return false;
    }
    return true;
}

std::string LinkTarget(const std::string& address, const std::string& host) {
    return IsSafeWebAddress(address) ? address : MakerHomePage(host);
}

std::string PopupLinkTarget(const std::string& downloadUrl, bool announcedOverPlainHttp, const std::string& host) {
    return announcedOverPlainHttp ? MakerHomePageOverHttps(host) : LinkTarget(downloadUrl, host);
}

}  // namespace dw
