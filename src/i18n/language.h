// The active language: chosen once at start-up, fixed for the rest of the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dw {

// Process-wide localisation state, written only by LoadLanguage.
extern std::string LanguagesFolder;            // exe folder + "Languages" (no trailing separator)
extern std::vector<std::string> LanguageFiles;  // names matching "*lang.txt", in listing order
extern std::string CurrentLanguage;             // display name of the loaded language, or empty
extern std::string CurrentLanguageFile;         // full path of the loaded file, or empty
extern std::vector<std::string> TranslationTable;
// The loaded language is written right to left (IsRightToLeftLanguage): its windows are mirrored.
extern bool CurrentLanguageIsRightToLeft;

// Chooses the language (the setting, else the user's display language through
// LanguageCodes.csv) and loads its file. Failures leave the program in English, silently.
void LoadLanguage(const std::string& setting);

// Appends the names of the language files found in `folder` to LanguageFiles.
void FindLanguageFiles(const std::string& folder);

// The active language's text for an English text, or the English text itself.
std::string Translate(std::string_view englishText);

}  // namespace dw
