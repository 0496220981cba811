#include "support.h"

#include <atomic>
#include <cstring>
#include <stdexcept>

#include "driver.h"

namespace dw::e2e::support {

std::string Narrow(const std::wstring& text) {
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

std::wstring UniqueName(const wchar_t* prefix) {
    static std::atomic<unsigned> counter{0};
    return prefix + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()) +
           L"-" + std::to_wstring(++counter);
}

std::wstring CreateUniqueFolder(const std::wstring& parent, const wchar_t* prefix) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring folder = parent + UniqueName(prefix);
        if (CreateDirectoryW(folder.c_str(), nullptr)) return folder + L"\\";
        if (GetLastError() != ERROR_ALREADY_EXISTS) Fail("CreateDirectory " + Narrow(folder));
    }
    Fail("no free folder name under " + Narrow(parent));
}

namespace {

bool IsDots(const wchar_t* name) {
    return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0;
}

}  // namespace

void CopyTree(const std::wstring& from, const std::wstring& to) {
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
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


namespace {

// Exports of Wine's kernel32.
void* WineExport(const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name));
}

}  // namespace

std::string UnixPathOf(const std::wstring& dosPath) {
    using Fn = char*(CDECL*)(LPCWSTR);
    auto fn = reinterpret_cast<Fn>(WineExport("wine_get_unix_file_name"));
    if (!fn) throw std::runtime_error("not running under Wine: no wine_get_unix_file_name");
    char* unixPath = fn(dosPath.c_str());
    if (!unixPath) Fail("wine_get_unix_file_name " + Narrow(dosPath));
    std::string result = unixPath;
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
}

std::wstring DosPathOf(const std::string& unixPath) {
    using Fn = WCHAR*(CDECL*)(LPCSTR);
    auto fn = reinterpret_cast<Fn>(WineExport("wine_get_dos_file_name"));
    if (!fn) return Widen(unixPath);
    WCHAR* dosPath = fn(unixPath.c_str());
    if (!dosPath) return Widen(unixPath);
    std::wstring result = dosPath;
    HeapFree(GetProcessHeap(), 0, dosPath);
    return result;
}

bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace dw::e2e::support

// Files, read and written from the driver's side.
namespace dw::e2e {

std::optional<std::string> ReadFileBytes(const std::wstring& path) { return winebed::ReadWholeFile(path); }

DWORD FileAttributes(const std::wstring& path) {
    return GetFileAttributesW(path.c_str());
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

}  // namespace dw::e2e
