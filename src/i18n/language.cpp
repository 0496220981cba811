#include "i18n/language.h"

#include <windows.h>

#include "app/identity.h"
#include "base/winstr.h"
#include "i18n/langfile.h"

namespace dw {

std::string LanguagesFolder;
std::vector<std::string> LanguageFiles;
std::string CurrentLanguage;
std::string CurrentLanguageFile;
std::vector<std::string> TranslationTable;

namespace {

bool FolderExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The whole file as bytes; nullopt when it cannot be read. Language files are a few KiB.
std::optional<std::string> ReadSmallFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file, &size) && size.QuadPart <= 16 * 1024 * 1024) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        if (!bytes.empty() && !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) {
            CloseHandle(file);
            return std::nullopt;
        }
        bytes.resize(got);
    }
    CloseHandle(file);
    return bytes;
}

}  // namespace

void FindLanguageFiles(const std::string& folder) {
    WIN32_FIND_DATAW data{};
    std::wstring pattern = Widen(folder) + L"\\*lang.txt";
    HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        LanguageFiles.push_back(Narrow(data.cFileName));
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

void LoadLanguage(const std::string& setting) {
    LanguagesFolder = Narrow(ExeFolder()) + std::string(kLanguagesFolderName);
    LanguageFiles.clear();
    if (!FolderExists(Widen(LanguagesFolder))) return;
    FindLanguageFiles(LanguagesFolder);

    std::optional<LanguageCodes> codes;
    std::wstring csvPath = Widen(LanguagesFolder) + L"\\" + Widen(kLanguageCodesFileName);
    if (TrimSpacesAndControls(setting).empty() && FileExists(csvPath)) {
        std::optional<std::string> bytes = ReadSmallFile(csvPath);
        codes = ParseLanguageCodes(bytes.value_or(std::string()), [](std::string_view ansi) { return FromAnsi(ansi); });
    }
    std::string name = ChooseLanguageFile(setting, LanguageFiles, GetUserDefaultUILanguage(), codes);

    std::string path = LanguagesFolder + "\\" + name;
    if (!FileExists(Widen(path))) return;
    std::optional<std::string> bytes = ReadSmallFile(Widen(path));
    if (!bytes) return;  // a file that cannot be read leaves the program in English
    CurrentLanguage = DisplayNameOf(name);
    CurrentLanguageFile = path;
    TranslationTable = SplitLines(*bytes);
}

std::string Translate(std::string_view englishText) {
    return TranslateWith(TranslationTable, !CurrentLanguageFile.empty(), englishText);
}

}  // namespace dw
