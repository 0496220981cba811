/*
 * Fills the process-wide ActiveLanguage from the languages folder and answers text lookups from
 * it. Load lists the folder, chooses a name, reads that file and only then sets the fields that
 * describe the loaded language. An early return leaves those fields as they were, so after a
 * failed first load Translate still gives English.
 */
#include "i18n/language.h"

#include <windows.h>

#include "base/files.h"
#include "base/text.h"
#include "base/winstr.h"
#include "i18n/langfile.h"

namespace dw {

LoadedLanguage ActiveLanguage;

void LoadedLanguage::FindLanguageFiles(const std::string& folder) {
    // Every entry, in the listing's order; MatchesLangPattern picks the names that "*lang.txt"
    // matches.
    WIN32_FIND_DATAW data{};
    std::wstring pattern = Widen(folder) + L"\\*";
    HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        // In a do-while loop, continue goes on to the condition, so the next entry is still
        // fetched.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string name = Narrow(data.cFileName);
        if (MatchesLangPattern(name)) LanguageFiles.push_back(std::move(name));
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

void LoadedLanguage::Load(const std::string& setting) {
    LanguagesFolder = Narrow(ExeFolder()) + std::string(kLanguagesFolderName);
    // FindLanguageFiles only appends, so a second Load would otherwise list each file twice.
    LanguageFiles.clear();
    if (!FolderExists(Widen(LanguagesFolder))) return;
    FindLanguageFiles(LanguagesFolder);

    // The table of language codes picks the file for an empty setting, and tells the direction
    // of whichever language is loaded.
    std::optional<LanguageCodes> codes;
    bool codesRead = false;
    auto readCodes = [&] {
        // A separate flag is needed because codes stays empty when there is no table file; testing
        // codes would look for it again.
        if (codesRead) return;
        codesRead = true;
        std::wstring csvPath = Widen(LanguagesFolder) + L"\\" + Widen(kLanguageCodesFileName);
        if (!FileExists(csvPath)) return;
        std::optional<std::string> bytes = ReadWholeFile(csvPath);
        codes = ParseLanguageCodes(bytes.value_or(std::string()), [](std::string_view ansi) { return FromAnsi(ansi); });
    };
    // With a name in the setting, the table is not needed until a language file has been read.
    if (TrimSpacesAndControls(setting).empty()) readCodes();
    std::string name = ChooseLanguageFile(setting, LanguageFiles, GetUserDefaultUILanguage(), codes);

    std::string path = LanguagesFolder + "\\" + name;
    if (!FileExists(Widen(path))) return;
    std::optional<std::string> bytes = ReadWholeFile(Widen(path));
    if (!bytes) return;  // a file that cannot be read leaves the program in English
    CurrentLanguage = DisplayNameOf(name);
    // A non-empty path is also what tells Translate that a language is loaded.
    CurrentLanguageFile = path;
    TranslationTable = SplitLines(*bytes);
    readCodes();
    IsRightToLeft = IsRightToLeftLanguage(name, codes);
}

std::string LoadedLanguage::Translate(std::string_view englishText) const {
    return TranslateWith(TranslationTable, !CurrentLanguageFile.empty(), englishText);
}

void LoadLanguage(const std::string& setting) { ActiveLanguage.Load(setting); }

std::string Translate(std::string_view englishText) { return ActiveLanguage.Translate(englishText); }

}  // namespace dw
