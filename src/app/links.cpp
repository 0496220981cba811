#include "app/links.h"

#include "base/text.h"
#include "settings/settingsrules.h"

namespace dw {
std::string HelpAddress(const std::string& product, const std::string& host) {
    std::string slug = AsciiLower(product);
    for (char& c : slug)
        if (c == ' ') c = '-';
    return "http://" + host + "/help/" + slug + "/";
}

// The quotes keep a path with blanks whole, so "/auto" arrives as argv[1].
std::string AutostartCommand(const std::string& exePath) { return "\"" + exePath + "\" /auto"; }

bool IsAutoSwitch(const std::string& firstArgument) { return AsciiLower(firstArgument) == "/auto"; }

bool IsResumeSwitch(const std::string& firstArgument) { return AsciiLower(firstArgument) == kResumeSwitch; }

}  // namespace dw
