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

// True for "http://" or "https://" (either in any letter case) followed by a non-empty host and
// the rest of an address: printable ASCII characters allowed in addresses, "%" only before two hex
// digits, and non-ASCII letters as well-formed UTF-8. No blanks, no control characters (C0, DEL,
// C1), no quotes, no backslashes.
bool IsSafeWebAddress(std::string_view address);

// The address a link opens: Address when it is safe, else the home page of host.
std::string LinkTarget(const std::string& address, const std::string& host);

}  // namespace dw
