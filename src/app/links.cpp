#include "app/links.h"

namespace dw {
namespace {
std::string AsciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}
}  // namespace

std::string HelpAddress(const std::string& product, const std::string& host) {
    std::string slug = AsciiLower(product);
    for (char& c : slug)
        if (c == ' ') c = '-';
    return "http://" + host + "/help/" + slug + "/";
}

std::string AutostartCommand(const std::string& exePath) { return "\"" + exePath + "\" /auto"; }

bool IsAutoSwitch(const std::string& firstArgument) { return AsciiLower(firstArgument) == "/auto"; }

}  // namespace dw
