// Which address a link of the program may hand to the shell. Addresses that come from the network
// (the download address of the update check) are outside input: only a well-formed http or https
// address goes to the shell; anything else (file:, a UNC or local path, other schemes, quotes or
// blanks that could split a browser's command line) opens the maker's home page instead. Pure.
#pragma once

#include <string>
#include <string_view>

namespace dw {

// "http://" + host: the maker's home page.
std::string MakerHomePage(const std::string& host);

// "https://" + host + "/": the same page over HTTPS, which only the maker's host can answer.
std::string MakerHomePageOverHttps(const std::string& host);

// True for "http://" or "https://" (either in any letter case) followed by a non-empty host and
// the rest of an address: printable ASCII characters allowed in addresses, "%" only before two hex
// digits, and non-ASCII letters as well-formed UTF-8. No blanks, no control characters (C0, DEL,
// C1), no quotes, no backslashes.
bool IsSafeWebAddress(std::string_view address);

// The address a link opens: Address when it is safe, else the home page of host.
std::string LinkTarget(const std::string& address, const std::string& host);

// The address the update popup's link opens. For an announcement that came over HTTPS, LinkTarget
// of the announced address. For one that came over plain HTTP, the home page over HTTPS: whoever
// answered the plain request can answer a plain request for the home page just as well (with a
// download of their own), but not one over HTTPS.
std::string PopupLinkTarget(const std::string& downloadUrl, bool announcedOverPlainHttp, const std::string& host);

}  // namespace dw
