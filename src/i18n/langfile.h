// Language files and the text lookup, as pure functions over bytes, lines and plain values.
// The Win32 side (i18n/language) lists the folder, reads the files and keeps the loaded state.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dw {

inline constexpr std::string_view kLanguagesFolderName = "Languages";
inline constexpr std::string_view kLanguageCodesFileName = "LanguageCodes.csv";
inline constexpr std::string_view kLangFileSuffix = ".lang.txt";

// The lines of a language file: a UTF-8 byte-order mark at the start is skipped, then TextLines
// (a line break at the very end opens no empty line). Bytes are kept as they are, so a damaged
// encoding reaches the caller unchanged.
std::vector<std::string> SplitLines(std::string_view utf8);

// The translation of `english` in a language file's lines: the first line that begins with
// "{" + english + "}" wins, and its text after the line's first "}" is the translation, verbatim.
// Without a loaded language, without such a line, or with nothing after the brace: `english`.
std::string TranslateWith(const std::vector<std::string>& table, bool loaded, std::string_view english);

// The same search for any key of any table, with other defaults: no matching line gives `key`
// itself, a matching line with nothing after the brace gives the empty string.
std::string LookupEntry(std::string_view key, const std::vector<std::string>& table);

// Pairs (left, right) of the table of language codes: one "LANGID,file name" pair per line.
using LanguageCodes = std::vector<std::pair<std::string, std::string>>;

// Reads the table of language codes from the bytes of its file. A byte-order mark selects UTF-8,
// UTF-16 LE or UTF-16 BE; without one the bytes are in the ANSI code page and `ansiToUtf8`
// converts them. Each line holding a "," is split at the first one, both sides trimmed of spaces
// and control characters; lines without "," are skipped. Nothing else is checked here: a header
// line simply never matches a language code, and a third column stays part of the file name.
LanguageCodes ParseLanguageCodes(std::string_view bytes,
                                 const std::function<std::string(std::string_view)>& ansiToUtf8);

// Name of the language file to load, before the check that it exists:
// - a setting that is not blank (after trimming spaces and control characters) is the name, as is;
// - a blank setting picks from the user's UI language `uiLangId`: the first line of `codes` whose
//   left side is that number in decimal gives a file name, and the first of `languageFiles` that
//   equals it with ASCII letters folded to lower case is the result, in its own letter case;
// - without `codes` (no table file), or without a match, the blank setting itself is returned.
std::string ChooseLanguageFile(const std::string& setting, const std::vector<std::string>& languageFiles,
                               unsigned uiLangId, const std::optional<LanguageCodes>& codes);

// Whether the language of a language file is written from right to left, so that its windows
// are laid out mirrored. The table of language codes decides for a file it names (compared as
// ChooseLanguageFile compares): right to left when the primary language (the low 10 bits) of a
// LANGID on such a line is one of Arabic, Hebrew, Persian, Urdu, Pashto, Uyghur, Syriac, Divehi,
// Yiddish, Central Kurdish or Dari. A file that no line names (or no table) is decided by its
// display name, the English name of one of those languages ("Arabic", "Hebrew", "Persian" or
// "Farsi", "Urdu", "Pashto", "Uyghur", "Syriac", "Divehi", "Yiddish", "Kurdish", "Dari"),
// letters compared without regard to case.
bool IsRightToLeftLanguage(const std::string& fileName, const std::optional<LanguageCodes>& codes);

// Display name of a language file name: the part before the first ".lang.txt" (case-sensitive),
// empty when the name does not contain it. "German.lang.txt" gives "German".
std::string DisplayNameOf(const std::string& name);

// Whether a directory entry's name matches the pattern "*lang.txt" as the Windows directory
// listing matches it: the name ends with "lang.txt", letters compared without regard to case
// (the suffix is plain ASCII; the "*" takes anything, the empty string included). Matching
// through 8.3 short names is left out: a short name ends with "~N.EXT" unless it equals the long
// name, so it never matches where the long name does not.
bool MatchesLangPattern(const std::string& fileName);

}  // namespace dw
