// The active language: chosen once at start-up, fixed for the rest of the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dw {

// A language as loaded from the languages folder: the folder's files and the one chosen.
struct LoadedLanguage {
    std::string LanguagesFolder;            // exe folder + "Languages" (no trailing separator)
    std::vector<std::string> LanguageFiles;  // names matching "*lang.txt", in listing order
    std::string CurrentLanguage;             // display name of the loaded language, or empty
    std::string CurrentLanguageFile;         // full path of the loaded file, or empty
    std::vector<std::string> TranslationTable;
    // The loaded language is written right to left (IsRightToLeftLanguage): its windows are
    // mirrored.
    bool IsRightToLeft = false;

    // Chooses the language (the setting, else the user's display language through
    // LanguageCodes.csv) and loads its file. Failures leave the program in English, silently.
    void Load(const std::string& setting);
    // Appends the names of the language files found in `folder` to LanguageFiles.
    void FindLanguageFiles(const std::string& folder);
    // The loaded language's text for an English text, or the English text itself.
    std::string Translate(std::string_view englishText) const;
};

// The process's language, written only by LoadLanguage (the main window's FormCreate, before any
// text is shown) and read by every window afterwards.
extern LoadedLanguage ActiveLanguage;

// ActiveLanguage.Load(setting).
void LoadLanguage(const std::string& setting);

// ActiveLanguage's text for an English text, or the English text itself.
std::string Translate(std::string_view englishText);

}  // namespace dw
