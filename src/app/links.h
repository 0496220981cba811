// Web addresses of the program, built on the build's service host.
#pragma once

#include <string>

namespace dw {

// "http://<host>/help/<slug>/" where the slug is the product name in lower case with every blank
// replaced by "-".
std::string HelpAddress(const std::string& product, const std::string& host);

// The Run-key data that starts the program at logon: the quoted path and " /auto".
std::string AutostartCommand(const std::string& exePath);

// True when the first command-line argument is "/auto" in any letter case.
bool IsAutoSwitch(const std::string& firstArgument);

// True when the first argument is the switch a restart passes when the cycle was running
// (kResumeSwitch), in any letter case.
bool IsResumeSwitch(const std::string& firstArgument);

}  // namespace dw
