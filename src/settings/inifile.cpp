#include "settings/inifile.h"

#include <climits>

#include "base/text.h"
#include "base/utf.h"

namespace dw {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The line without its control characters other than tab: C0, DEL, and C1 (U+0080 to U+009F,
// C2 80 to C2 9F in UTF-8). `line` is well-formed UTF-8.
std::string WithoutControls(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto b = static_cast<unsigned char>(line[i]);
        if ((b < 0x20 && b != '\t') || b == 0x7F) continue;
        if (b == 0xC2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) <= 0x9F) {
            ++i;
            continue;
        }
        out += line[i];
    }
    return out;
}

bool HasMoreThanBlanks(std::string_view line) { return !Trim(line).empty(); }

}  // namespace

IniStore IniStore::Parse(std::string_view bytes, bool* damaged, const AnsiDecoder& ansiToUtf8) {
    if (damaged) *damaged = false;
    if (bytes.size() > kMaxIniFileBytes) {
        if (damaged) *damaged = true;
        return IniStore{};
    }
    if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());

    IniStore store;
    std::optional<std::size_t> current;
    bool anyContent = false, anyRead = false;
    while (!bytes.empty()) {
        std::size_t end = bytes.find_first_of("\r\n");
        std::string_view raw = bytes.substr(0, end);
        if (end == std::string_view::npos) {
            bytes = {};
        } else {
            std::size_t next = end + 1;
            if (bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
            bytes.remove_prefix(next);
        }
        if (HasMoreThanBlanks(raw)) anyContent = true;

        const std::string text = WithoutControls(
            IsValidUtf8(raw) ? std::string(raw) : ansiToUtf8 ? ansiToUtf8(raw) : Latin1ToUtf8(raw));
        const std::string_view line = text;
        std::string_view trimmed = Trim(line);
        if (trimmed.empty()) continue;
        if (trimmed.front() == ';') {
            anyRead = true;
            continue;
        }
        if (trimmed.front() == '[' && trimmed.back() == ']' && trimmed.size() >= 2) {
            current = store.SectionSlot(Trim(trimmed.substr(1, trimmed.size() - 2)));
            anyRead = true;
            continue;
        }
        std::size_t eq = line.find('=');
        if (!current || eq == std::string_view::npos) continue;
        store.Put(*current, Trim(line.substr(0, eq)), line.substr(eq + 1), /*replace=*/false);
        anyRead = true;
    }
    if (anyContent && !anyRead) {
        if (damaged) *damaged = true;
        return IniStore{};
    }
    return store;
}

const IniStore::Entry* IniStore::Find(std::string_view section, std::string_view key) const {
    auto s = sectionIndex_.find(AsciiLower(section));
    if (s == sectionIndex_.end()) return nullptr;
    const Index& keys = keyIndex_[s->second];
    auto k = keys.find(AsciiLower(key));
    if (k == keys.end()) return nullptr;
    return &sections_[s->second].entries[k->second];
}

std::size_t IniStore::SectionSlot(std::string_view section) {
    // The current size is the index a new section is about to get; for a known name try_emplace
    // leaves the stored slot alone.
    auto [it, added] = sectionIndex_.try_emplace(AsciiLower(section), sections_.size());
    if (added) {
        sections_.push_back(Section{std::string(section), {}});
        keyIndex_.emplace_back();
    }
    return it->second;
}

void IniStore::Put(std::size_t slot, std::string_view key, std::string_view value, bool replace) {
    Section& section = sections_[slot];
    // The index uses the lower-cased key while the entry keeps its first spelling, even when its
    // value is replaced later.
    auto [it, added] = keyIndex_[slot].try_emplace(AsciiLower(key), section.entries.size());
    if (added)
        section.entries.push_back(Entry{std::string(key), std::string(value)});
    else if (replace)
        section.entries[it->second].value = std::string(value);
}

std::string IniStore::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    const Entry* entry = Find(section, key);
    return std::string(entry ? std::string_view(entry->value) : def);
}

int IniStore::ReadInteger(std::string_view section, std::string_view key, int def) const {
    const Entry* entry = Find(section, key);
    if (!entry) return def;
    std::optional<long long> value = ParseDecimal(entry->value);
    // Checked while still a long long, so 2147483648 gives the default instead of being cut down
    // by the cast.
    if (!value || *value < INT_MIN || *value > INT_MAX) return def;
    return static_cast<int>(*value);
}

bool IniStore::ValueExists(std::string_view section, std::string_view key) const {
    return Find(section, key) != nullptr;
}

void IniStore::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // Cut at the first line break, since the remainder would be read as a line of its own by the
    // next Parse. Without a break, npos keeps the whole value.
    value = value.substr(0, value.find_first_of("\r\n"));
    Put(SectionSlot(section), key, value, /*replace=*/true);
}

void IniStore::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

std::string IniStore::Serialize() const {
    std::string out(kBom);
    for (const Section& section : sections_) {
        out += '[';
        out += section.name;
        out += "]\r\n";
        for (const Entry& entry : section.entries) {
            out += entry.key;
            out += '=';
            out += entry.value;
            out += "\r\n";
        }
        // This blank line only separates sections; Parse skips it.
        out += "\r\n";
    }
    return out;
}

}  // namespace dw
