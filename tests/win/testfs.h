// Small file-system helpers for the Windows tests: a scratch folder that cleans up after itself,
// whole-file reads and writes, and drive letters mapped at run time through Wine's mount manager.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/winerror.h"
#include "base/winstr.h"
#include "../common/files.h"
#include "../common/winemount.h"

namespace dw::test {

inline std::wstring UniqueName(std::wstring_view prefix) {
    static std::atomic<unsigned> counter{0};
    return std::wstring(prefix) + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()) +
           L"-" + std::to_wstring(++counter);
}

using dw::winebed::RemoveTree;

// A new empty folder under the user's temp folder, removed with its content at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        wchar_t temp[MAX_PATH + 1] = {};
        DWORD n = GetTempPathW(MAX_PATH + 1, temp);
        if (n == 0 || n > MAX_PATH) ThrowLastError("GetTempPath");
        folder_ = std::wstring(temp, n);
        if (folder_.back() == L'\\') folder_.pop_back();
        folder_ += L"\\" + UniqueName(L"dw-win-");
        if (!CreateDirectoryW(folder_.c_str(), nullptr)) ThrowLastError("CreateDirectory " + Narrow(folder_));
    }
    ~ScratchFolder() { RemoveTree(folder_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::wstring& Folder() const { return folder_; }  // without trailing separator
    std::wstring Path(std::wstring_view name) const { return folder_ + L"\\" + std::wstring(name); }

private:
    std::wstring folder_;
};

// The whole file, or nullopt when it cannot be opened. Other writers and deleters are allowed.
inline std::optional<std::string> ReadBytes(const std::wstring& path) { return dw::winebed::ReadWholeFile(path); }

inline void WriteBytes(const std::wstring& path, std::string_view bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) ThrowLastError("create " + Narrow(path));
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    DWORD error = GetLastError();
    CloseHandle(file);
    if (!ok || written != bytes.size()) throw Win32Error(error, "write " + Narrow(path));
}

inline bool PathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The Unix path behind a Windows path (a kernel32 export of Wine).
inline std::string UnixPathOf(const std::wstring& dosPath) {
    using Fn = char*(CDECL*)(LPCWSTR);
    auto fn = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!fn) throw std::runtime_error("not running under Wine: no wine_get_unix_file_name");
    char* unixPath = fn(dosPath.c_str());
    if (!unixPath) ThrowLastError("wine_get_unix_file_name " + Narrow(dosPath));
    std::string result = unixPath;
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
}

// Polls the condition until it holds or the time is up.
template <typename Condition>
bool WaitFor(Condition condition, DWORD timeoutMs = 2000) {
    ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition()) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(20);
    }
}

using dw::winebed::DriveListed;

// The first letter from `from` on that no drive uses, or 0.
inline wchar_t FreeDriveLetter(wchar_t from = L'P') {
    for (wchar_t letter = from; letter <= L'Y'; ++letter)
        if (!DriveListed(letter)) return letter;
    return 0;
}

// Maps the letter to the Unix path, or removes it when `unixPath` is empty.
inline void DefineUnixDrive(wchar_t letter, const std::string& unixPath) {
    if (DWORD error = dw::winebed::DefineUnixDrive(letter, unixPath))
        throw Win32Error(error, std::string("define drive ") + static_cast<char>(letter) + ":");
}

// A drive letter mapped for the length of a test, unmapped at the end. Ready: a scratch folder,
// with `label` (when given) as its volume label. Dangling: a path that does not exist, so the
// drive is listed but not ready.
class MappedDrive {
public:
    static constexpr struct DanglingTag {} Dangling{};

    MappedDrive(wchar_t letter, const std::string& label) : letter_(letter) {
        if (!label.empty()) WriteBytes(backing_.Path(L".windows-label"), label);
        Map(UnixPathOf(backing_.Folder()));
    }
    MappedDrive(wchar_t letter, DanglingTag) : letter_(letter) {
        Map(UnixPathOf(backing_.Folder()) + "/" + Narrow(UniqueName(L"missing-")));
    }
    ~MappedDrive() {
        try {
            DefineUnixDrive(letter_, {});
            WaitFor([this] { return !DriveListed(letter_); });
        } catch (const std::exception&) {
            // Nothing more to do: the letter stays mapped until the session ends.
        }
    }
    MappedDrive(const MappedDrive&) = delete;
    MappedDrive& operator=(const MappedDrive&) = delete;

    wchar_t Letter() const { return letter_; }
    char LetterA() const { return static_cast<char>(letter_); }
    std::wstring Root() const { return std::wstring(1, letter_) + L":\\"; }

private:
    void Map(const std::string& unixPath) {
        if (DriveListed(letter_)) throw std::runtime_error("drive letter already in use");
        DefineUnixDrive(letter_, unixPath);
        if (!WaitFor([this] { return DriveListed(letter_); })) {
            DefineUnixDrive(letter_, {});
            throw std::runtime_error("mapped drive is not listed");
        }
    }

    wchar_t letter_;
    ScratchFolder backing_;
};

}  // namespace dw::test
