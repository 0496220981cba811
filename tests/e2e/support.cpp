/*
 * Converts text between UTF-16 and UTF-8, creates and copies folders, and answers simple questions
 * about files for the end-to-end driver. Creating a folder or copying a file reports failure by
 * throwing through Fail, with the path made printable by Narrow. The plain file functions at the
 * end hand failure back as a return value, and reading and writing go straight to winebed.
 */
#include "support.h"

#include <cstring>
#include <stdexcept>

#include "driver.h"

namespace dw::e2e::support {

std::string Narrow(const std::wstring& text) {
    // A length of zero is an error for the conversion call, so empty text is answered here.
    // Otherwise the first call measures and the second fills: "é" is one wide character but gives
    // n = 2.
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

std::wstring Widen(const std::string& text) {
    if (text.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + " (error " + std::to_string(GetLastError()) + ")");
}

std::wstring CreateUniqueFolder(const std::wstring& parent, const wchar_t* prefix) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring folder = parent + UniqueName(prefix);
        if (CreateDirectoryW(folder.c_str(), nullptr)) return folder + L"\\";
        // A name already taken leads to another try, up to 100 in all; a different error, such as
        // a missing parent, would not go away and throws at once.
        if (GetLastError() != ERROR_ALREADY_EXISTS) Fail("CreateDirectory " + Narrow(folder));
    }
    Fail("no free folder name under " + Narrow(parent));
}

namespace {

bool IsDots(const wchar_t* name) {
    return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0;
}

}  // namespace

// Copies into a folder that may already exist, overwriting files of the same name. A source that
// can't be listed adds nothing.
void CopyTree(const std::wstring& from, const std::wstring& to) {
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        // Without this, "." would make the function call itself on the same folder endlessly. In a
        // do-while, continue still moves on to FindNextFileW.
        if (IsDots(found.cFileName)) continue;
        std::wstring source = from + L"\\" + found.cFileName;
        std::wstring target = to + L"\\" + found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            CopyTree(source, target);
        } else if (!CopyFileW(source.c_str(), target.c_str(), FALSE)) {
            FindClose(find);
            Fail("CopyFile " + Narrow(source));
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
}


bool FileExists(const std::wstring& path) {
    // True for a folder as well as a file.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring BesideTests(const wchar_t* name) {
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, n);
    // The + 1 keeps the backslash: "C:\t\run.exe" and "a.txt" give "C:\t\a.txt".
    return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

}  // namespace dw::e2e::support

// Files, read and written from the driver's side.
namespace dw::e2e {

std::optional<std::string> ReadFileBytes(const std::wstring& path) { return winebed::ReadWholeFile(path); }

DWORD FileAttributes(const std::wstring& path) {
    return GetFileAttributesW(path.c_str());
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) { return winebed::WriteWholeFile(path, bytes); }

}  // namespace dw::e2e
