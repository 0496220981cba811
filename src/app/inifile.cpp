/*
 * Turns settings text into ordered sections and entries in memory, and back into text. Parse
 * checks the bytes, then passes each line to SectionSlot or Put, which the writers share; the
 * readers go through Find. Each section's position in sections_ is also the position of its key
 * map in keyIndex_, so the two must grow together.
 */
#include "app/inifile.h"

#include <climits>

namespace dw {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Names are compared without regard to ASCII case: index them by their lower-case form.
std::string Fold(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// Strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF), and no control
// characters other than tab, LF and CR.
bool IsSettingsText(std::string_view s) {
    // Bytes are read as unsigned, so those from 0x80 up compare as large values instead of
    // negative ones.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
            ++p;
            continue;
        }
        int extra;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        // 0xC0 and 0xC1 are left out because they could only start overlong forms.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) lo = 0xA0;       // overlong
            if (c == 0xED) hi = 0x9F;       // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) lo = 0x90;       // overlong
            if (c == 0xF4) hi = 0x8F;       // past U+10FFFF
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails here, before its missing bytes would be
        // read.
        if (end - p <= extra) return false;
        if (p[1] < lo || p[1] > hi) return false;
        for (int i = 2; i <= extra; ++i)
            if ((p[i] & 0xC0) != 0x80) return false;
        p += extra + 1;
    }
    return true;
}

}  // namespace

// Accepts blanks around the number and one sign; empty text, a lone sign or any other character
// gives nullopt.
std::optional<long long> ParseDecimal(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulate as a negative number so that LLONG_MIN is reachable; saturate on overflow.
    long long value = 0;
    bool saturated = false;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        int digit = c - '0';
        // Division rounds toward zero, so this tests whether value * 10 - digit would pass
        // LLONG_MIN. At -922337203685477580 a digit 8 still fits exactly, while 9 saturates. The
        // loop runs on after that, so a later non-digit still rejects the text.
        if (!saturated && value < (LLONG_MIN + digit) / 10) saturated = true;
        if (!saturated) value = value * 10 - digit;
    }
    if (saturated) return negative ? LLONG_MIN : LLONG_MAX;
    if (negative) return value;
    // 9223372036854775808 without a minus accumulates to LLONG_MIN, which has no positive
    // counterpart, so it is capped instead of negated.
    return value == LLONG_MIN ? LLONG_MAX : -value;
}

IniStore IniStore::Parse(std::string_view bytes, bool* damaged) {
    if (damaged) *damaged = false;
    // One bad byte rejects the whole text: the caller gets an empty store, and the flag tells this
    // apart from an empty file.
    if (bytes.size() > kMaxIniFileBytes || !IsSettingsText(bytes)) {
        if (damaged) *damaged = true;
        return IniStore{};
    }
    if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());

    IniStore store;
    std::optional<std::size_t> current;
    while (!bytes.empty()) {
        std::size_t end = bytes.find_first_of("\r\n");
        std::string_view line = bytes.substr(0, end);
        if (end == std::string_view::npos) {
            bytes = {};
        } else {
            std::size_t next = end + 1;
            // CR LF counts as one line end; a lone CR or LF also ends a line.
            if (bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
            bytes.remove_prefix(next);
        }

        std::string_view trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == ';') continue;
        if (trimmed.front() == '[' && trimmed.back() == ']' && trimmed.size() >= 2) {
            // A section name seen again, in whatever case, returns the existing slot, so its
            // entries are merged into the first one.
            current = store.SectionSlot(Trim(trimmed.substr(1, trimmed.size() - 2)));
            continue;
        }
        // The untrimmed line is split at its first '=', so the value keeps its blanks and any
        // further '=': "a = b=c" gives key "a" and value " b=c". Entries before the first section
        // are dropped.
        std::size_t eq = line.find('=');
        if (!current || eq == std::string_view::npos) continue;
        // Without replace, the first of several equal keys wins.
        store.Put(*current, Trim(line.substr(0, eq)), line.substr(eq + 1), /*replace=*/false);
    }
    return store;
}

// The result points into the store itself, so it must not be kept across a write.
const IniStore::Entry* IniStore::Find(std::string_view section, std::string_view key) const {
    auto s = sectionIndex_.find(Fold(section));
    if (s == sectionIndex_.end()) return nullptr;
    const Index& keys = keyIndex_[s->second];
    auto k = keys.find(Fold(key));
    if (k == keys.end()) return nullptr;
    return &sections_[s->second].entries[k->second];
}

std::size_t IniStore::SectionSlot(std::string_view section) {
    // The new slot number is the size before the push below, which makes it the index of the
    // section added there.
    auto [it, added] = sectionIndex_.try_emplace(Fold(section), sections_.size());
    if (added) {
        sections_.push_back(Section{std::string(section), {}});
        keyIndex_.emplace_back();
    }
    return it->second;
}

// Replacing changes only the value: the entry keeps its position and the spelling of its first
// key.
void IniStore::Put(std::size_t slot, std::string_view key, std::string_view value, bool replace) {
    Section& section = sections_[slot];
    auto [it, added] = keyIndex_[slot].try_emplace(Fold(key), section.entries.size());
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
    // Numbers outside int, including saturated ones, give the default rather than a clipped value.
    if (!value || *value < INT_MIN || *value > INT_MAX) return def;
    return static_cast<int>(*value);
}

bool IniStore::ValueExists(std::string_view section, std::string_view key) const {
    return Find(section, key) != nullptr;
}

void IniStore::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // The value ends at its first line break, since the rest would be parsed as separate lines on
    // the next load.
    value = value.substr(0, value.find_first_of("\r\n"));
    Put(SectionSlot(section), key, value, /*replace=*/true);
}

void IniStore::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

// Sections and entries come out in the order they were first added. Comment lines are not stored
// by Parse, so they do not reappear.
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
        out += "\r\n";
    }
    return out;
}

}  // namespace dw
