#include "base/files.h"

#include <windows.h>

#include "base/handle.h"
#include "base/winerror.h"
#include "base/winstr.h"

namespace dw {

namespace {
DWORD Attributes(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }
}  // namespace

// A path whose attributes cannot be read, for whatever reason, counts as neither a file nor a
// folder.
bool FileExists(const std::wstring& path) {
    DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
    DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::string& path) { return FileExists(Widen(path)); }
bool FolderExists(const std::string& path) { return FolderExists(Widen(path)); }

// An empty file gives an empty string, not nullopt: the read is skipped and got stays 0.
std::optional<std::string> ReadWholeFile(const std::wstring& path, std::size_t maxBytes) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || static_cast<unsigned long long>(size.QuadPart) > maxBytes)
        return std::nullopt;
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    if (!bytes.empty() && !ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr))
        return std::nullopt;
    bytes.resize(got);
    return bytes;
}

FileRead ReadWholeFileWaiting(const std::wstring& path, std::size_t maxBytes, unsigned heldWaitMs) {
    constexpr DWORD kPauseMs = 50;
    const ULONGLONG deadline = GetTickCount64() + heldWaitMs;
    for (;;) {
        FileRead read;
        DWORD error = ERROR_SUCCESS;
        UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        LARGE_INTEGER size{};
        if (!file) {
            error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
                read.outcome = FileRead::Outcome::Missing;
                return read;
            }
        } else if (!GetFileSizeEx(file.get(), &size)) {
            error = GetLastError();
        } else if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
            read.outcome = FileRead::Outcome::TooLarge;
            return read;
        } else {
            read.bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
            DWORD got = 0;
            if (read.bytes.empty() ||
                ReadFile(file.get(), read.bytes.data(), static_cast<DWORD>(read.bytes.size()), &got, nullptr)) {
                read.bytes.resize(got);
                read.outcome = FileRead::Outcome::Read;
                return read;
            }
            error = GetLastError();
        }
        const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
        if (!held || GetTickCount64() >= deadline) {
            read.bytes.clear();
            read.error = error;
            return read;
        }
        Sleep(kPauseMs);
    }
}

void ReplaceFileContents(const std::wstring& path, std::string_view bytes) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    // Refused before a temporary file is made. Left to the move, a read-only target would fail
    // with access denied, which MoveFileReplacing takes for a held file and retries for its full
    // second.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        throw Win32Error(ERROR_ACCESS_DENIED, "Cannot write \"" + Narrow(path) + "\"");

    std::wstring temp = path + L".new";
    {
        // Opened without sharing, so no other program can read or change the half-written file.
        // The inner scope closes the handle before the move, which would otherwise fail on it.
        UniqueFile file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
        if (!file) ThrowLastError("Cannot write \"" + Narrow(path) + "\"");
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            written != bytes.size() || !FlushFileBuffers(file.get())) {
            // Saved at once, because closing and deleting can overwrite the thread's last error.
            DWORD error = GetLastError();
            file.reset();
            DeleteFileW(temp.c_str());
            throw Win32Error(error, "Cannot write \"" + Narrow(path) + "\"");
        }
    }
    try {
        MoveFileReplacing(temp, path, "Cannot write \"" + Narrow(path) + "\"");
    } catch (...) {
        // The move has given up, so the target still has its old contents and just the temporary
        // file needs removing.
        DeleteFileW(temp.c_str());
        throw;
    }
}

void MoveFileReplacing(const std::wstring& from, const std::wstring& to, std::string_view context) {
    // The move fails while another program has a file open, even for a moment (a virus scanner,
    // an indexer, a backup, anyone reading it): it is tried again for about a second.
    constexpr int kMoveAttempts = 50;
    // Fifty attempts have 49 pauses between them: 49 x 20 ms is 980 ms, plus the time of the
    // calls. The wait blocks the calling thread.
    constexpr DWORD kMovePauseMs = 20;
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
        DWORD error = GetLastError();
        // Other errors, such as a missing folder, do not pass by waiting and are thrown on the
        // first attempt.
        bool held = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
        if (!held || attempt == kMoveAttempts) throw Win32Error(error, context);
        Sleep(kMovePauseMs);
    }
}

std::wstring ExePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A full buffer means the path was cut off, as the call then returns the buffer's size.
        // The buffer doubles from 260 to 520 and so on until the result is shorter; a failed call
        // returns 0 and gives an empty path.
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring ExeFolder() {
    std::wstring path = ExePath();
    size_t slash = path.find_last_of(L"\\/");
    // The +1 keeps the separator: C:\Tools\app.exe gives C:\Tools\.
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring SystemProgramPath(const std::wstring& fileName) {
    wchar_t folder[MAX_PATH + 1] = {};
    UINT n = GetWindowsDirectoryW(folder, MAX_PATH + 1);
    // A result above MAX_PATH is the size the call would need, not a length written, so the folder
    // then counts as unknown.
    std::wstring windows = n > 0 && n <= MAX_PATH ? std::wstring(folder, n) : std::wstring();
    n = GetSystemDirectoryW(folder, MAX_PATH + 1);
    std::wstring system = n > 0 && n <= MAX_PATH ? std::wstring(folder, n) : std::wstring();
    for (const std::wstring& dir : {windows, system}) {
        if (dir.empty()) continue;
        // The folder ends with a backslash already when it is a drive's root.
        std::wstring candidate = dir + (dir.back() == L'\\' ? L"" : L"\\") + fileName;
        if (FileExists(candidate)) return candidate;
    }
    // Neither copy exists: name the Windows folder's, which then fails to start visibly.
    return (windows.empty() ? system : windows) + L"\\" + fileName;
}

}  // namespace dw
