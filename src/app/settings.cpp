/*
 * Picks the folder for the settings and moves the INI text between disk and memory.
 * ChooseSettingsDir tests the program folder by creating a file there and otherwise builds a
 * per-user folder. SettingsFile::Open parses a file into store_, and Flush writes the whole store
 * back through ReplaceFileContents. Open sets the path that Flush uses, so it comes first; it
 * leaves the store empty on failure, whereas Flush throws.
 */
#include "app/settings.h"

#include <windows.h>
#include <shlobj.h>

#include "base/handle.h"
#include "base/winerror.h"
#include "base/winstr.h"

namespace dw {

// Must end with a separator, as the results of ChooseSettingsDir do: RestartApplication appends a
// bare file name to it.
std::wstring SettingsDir;
SettingsFile SettingsIni;

namespace {

// An empty folder stays empty, since a lone backslash would name the root of the current drive.
std::wstring WithSeparator(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    return folder;
}

}  // namespace

bool IsFolderWritable(const std::wstring& folder) {
    std::wstring probe = WithSeparator(folder) + L"chk.tmp";
    // CREATE_NEW leaves an existing chk.tmp untouched; the folder then counts as not writable.
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);  // the system deletes the probe
    return true;
}

std::wstring ChooseSettingsDir(const std::wstring& exeFolder, const std::string& company, const std::string& product) {
    if (IsFolderWritable(exeFolder)) return WithSeparator(exeFolder);
    wchar_t appData[MAX_PATH] = {};
    // Without a per-user folder the program folder stays the place; flushes then report why.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)) || !appData[0])
        return WithSeparator(exeFolder);
    std::wstring folder = WithSeparator(appData) + Widen(company);
    // CreateDirectoryW makes a single level, so the company folder has to come before the product
    // folder.
    CreateDirectoryW(folder.c_str(), nullptr);  // existing folders and failures are fine here
    folder += L"\\" + Widen(product);
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\";
}

void SettingsFile::Open(const std::wstring& path) {
    path_ = path;
    // Emptied first, so that each early return below leaves no entries of a previously opened
    // file.
    store_ = IniStore();
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > static_cast<LONGLONG>(kMaxIniFileBytes)) return;
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    if (!bytes.empty() && !ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) return;
    // Keeps just the bytes that were read, in case the file shrank after its size was taken.
    bytes.resize(got);
    store_ = IniStore::Parse(bytes);  // damaged text gives an empty store
}

void ReplaceFileContents(const std::wstring& path, std::string_view bytes) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        throw Win32Error(ERROR_ACCESS_DENIED, "Cannot write \"" + Narrow(path) + "\"");

    // In the target's own folder, so the move stays on one volume and the old contents remain
    // until the new ones are complete.
    std::wstring temp = path + L".new";
    {
        UniqueFile file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
        if (!file) ThrowLastError("Cannot write \"" + Narrow(path) + "\"");
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            written != bytes.size() || !FlushFileBuffers(file.get())) {
            DWORD error = GetLastError();
            // Closed before the delete, which would fail on a file open without sharing. The error
            // code is saved earlier because these calls can overwrite it.
            file.reset();
            DeleteFileW(temp.c_str());
            throw Win32Error(error, "Cannot write \"" + Narrow(path) + "\"");
        }
    }
    if (!MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD error = GetLastError();
        DeleteFileW(temp.c_str());
        throw Win32Error(error, "Cannot write \"" + Narrow(path) + "\"");
    }
}

void SettingsFile::Flush() {
    // Changes stay in memory while stopped: a write here would recreate the file that Reset to
    // Defaults has just deleted.
    if (stopped_) return;
    ReplaceFileContents(path_, store_.Serialize());
}

}  // namespace dw
