// Reading what the program stored in settings.ini, independently of the program's own parser.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dw::winebed {

// The value of `key` in `[section]` of an INI text (UTF-8, byte-order mark or not, CR LF or LF
// line ends), nullopt when the section or the key is absent. Names are matched exactly, as the
// program writes them.
inline std::optional<std::string> IniValue(std::string_view text, std::string_view section, std::string_view key) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    bool inSection = false;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.starts_with('[')) {
            inSection = line.size() == section.size() + 2 && line.ends_with(']') && line.substr(1, section.size()) == section;
        } else if (inSection && line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=') {
            return std::string(line.substr(key.size() + 1));
        }
    }
    return std::nullopt;
}

}  // namespace dw::winebed
