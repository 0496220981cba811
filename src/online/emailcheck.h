// The syntax check of the e-mail address that a user may add to a feedback message. Pure (PCRE2).
#pragma once

#include <string_view>

namespace dw {

// True when the whole address matches
//   ^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\.[a-zA-Z0-9-.]*[a-zA-Z0-9]+$
// (Perl-compatible, case-sensitive, no other options; the bytes are matched as they are, so a
// letter outside A to Z never matches). An address that PCRE2 cannot decide within its match
// limit counts as invalid. Safe on any thread.
bool IsValidEmail(std::string_view address);

}  // namespace dw
