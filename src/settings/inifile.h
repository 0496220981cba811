// The in-memory INI store behind settings.ini: parse the file's bytes, read and write values,
// and turn the store back into the file's text. No file access here; the caller reads and writes
// the bytes.
//
// Text rules:
// - UTF-8 with or without byte-order mark; lines end in CR LF, LF or a lone CR.
// - Blanks (space, tab) around a line are ignored for deciding its kind. A line "[Name]" opens a
//   section; a line "key=value" adds a key to the current section. The line is split at its FIRST
//   "=": the key name is trimmed of blanks, the value is kept exactly as written after the "="
//   (it may contain "=", ";" and blanks; only the line end is removed).
// - Empty lines, lines starting with ";" (comments), lines without "=" and key lines before the
//   first section are skipped; they are not written back.
// - Section and key names are compared without regard to ASCII letter case. Sections and keys keep
//   the order in which they were first seen and the spelling with which they were first seen.
// - A key that occurs twice in a section: the first one wins and the later ones are dropped.
//   A section that occurs twice: its keys are merged into the first one, under the same rule.
// - A line that is not well-formed UTF-8 (a path typed in an editor that saves in the ANSI code
//   page) is decoded from the ANSI code page. Control characters other than tab (C0, DEL and C1)
//   are dropped from every line, names and values alike, so no value holds one.
// - Only bytes in which no line is a section, a key of a section or a comment, although some line
//   holds more than blanks (binary bytes, a file filled with NUL bytes after a power loss), or more
//   than kMaxIniFileBytes, are not a settings file: they give an EMPTY store, and `damaged` says
//   so. An empty file is no damaged file.
//
// Serialize() writes: UTF-8 byte-order mark, then per section "[Name]" CR LF, one "key=value" CR LF
// per key, and one empty line (CR LF).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/text.h"

namespace dw {

// A real settings file is well under 1 KiB; anything past this is not one.
inline constexpr std::size_t kMaxIniFileBytes = 1024 * 1024;

class IniStore {
public:
    struct Entry {
        std::string key;
        std::string value;
        bool operator==(const Entry&) const = default;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
        bool operator==(const Section&) const = default;
    };

    IniStore() = default;

    // Turns a line in the ANSI code page into UTF-8. The program passes the system's code page;
    // without one, bytes are taken as ISO 8859-1.
    using AnsiDecoder = std::function<std::string(std::string_view ansi)>;

    // Parses the bytes of a settings file. Never fails: bytes that are not a settings file give an
    // empty store, and *damaged (when given) is set to true; otherwise it is set to false.
    static IniStore Parse(std::string_view bytes, bool* damaged = nullptr, const AnsiDecoder& ansiToUtf8 = {});

    // Missing section or key gives `def`.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // A value that is not a decimal integer (see ParseDecimal) or lies outside the range of int
    // gives `def`.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    // An existing key keeps its place and its first spelling; a new key goes to the end of its
    // section, a new section to the end of the store. A value is cut at its first CR or LF, so
    // that no write can break the file's line structure. Names are used as given: they must not
    // contain "=", "]" or line ends, nor start or end with blanks.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);

    // The whole store as the bytes of the file.
    std::string Serialize() const;

    bool Empty() const { return sections_.empty(); }
    const std::vector<Section>& Sections() const { return sections_; }

    // Same sections, keys and values in the same order, names spelt the same.
    bool operator==(const IniStore& other) const { return sections_ == other.sections_; }

private:
    using Index = std::unordered_map<std::string, std::size_t>;  // folded name -> position

    const Entry* Find(std::string_view section, std::string_view key) const;
    std::size_t SectionSlot(std::string_view section);  // finds or appends
    void Put(std::size_t slot, std::string_view key, std::string_view value, bool replace);

    std::vector<Section> sections_;
    Index sectionIndex_;
    std::vector<Index> keyIndex_;  // parallel to sections_
};

}  // namespace dw
