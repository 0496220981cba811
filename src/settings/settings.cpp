#include "settings/settings.h"

#include <windows.h>
#include <shlobj.h>

#include "base/files.h"
#include "base/winerror.h"
#include "base/winstr.h"

namespace dw {

std::wstring SettingsDir;
SettingsFile SettingsIni;

namespace {

std::wstring WithSeparator(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    return folder;
}

}  // namespace

bool IsFolderWritable(const std::wstring& folder) {
    std::wstring probe = WithSeparator(folder) + L"chk.tmp";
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
    CreateDirectoryW(folder.c_str(), nullptr);  // existing folders and failures are fine here
    folder += L"\\" + Widen(product);
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\";
}

void SettingsFile::Open(const std::wstring& path) {
    // An editor, a backup or a virus scanner may hold the file for a moment as the program starts.
    constexpr unsigned kHeldWaitMs = 2000;
    path_ = path;
    store_ = IniStore();
    keepAside_ = false;
    unreadable_ = 0;
    FileRead read = ReadWholeFileWaiting(path, kMaxIniFileBytes, kHeldWaitMs);
    switch (read.outcome) {
    case FileRead::Outcome::Read: {
        bool damaged = false;
        store_ = IniStore::Parse(read.bytes, &damaged, [](std::string_view ansi) { return FromAnsi(ansi); });
        keepAside_ = damaged;
        break;
    }
    case FileRead::Outcome::Missing: break;
    case FileRead::Outcome::TooLarge: keepAside_ = true; break;
    case FileRead::Outcome::Failed: unreadable_ = read.error ? read.error : ERROR_READ_FAULT; break;
    }
}

void SettingsFile::Flush() {
    if (stopped_) return;
    if (unreadable_) {
        // What the user had may be intact: it is neither moved aside nor written over.
        throw Win32Error(static_cast<DWORD>(unreadable_),
                         "Cannot write \"" + Narrow(path_) + "\": it could not be read when the program started");
    }
    if (keepAside_) {
        // What the user had is kept as settings.ini.bad, where it can be mended by hand. If it
        // cannot be moved there, the flush fails and the file stays untouched.
        DWORD attributes = GetFileAttributesW(path_.c_str());
        DWORD error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_SUCCESS;
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
                throw Win32Error(ERROR_ACCESS_DENIED, "Cannot write \"" + Narrow(path_) + "\"");
            MoveFileReplacing(path_, path_ + L".bad",
                              "\"" + Narrow(path_) + "\" could not be loaded and could not be kept as \"" +
                                  Narrow(path_) + ".bad\"");
        }
        keepAside_ = false;  // moved, or gone by itself meanwhile
    }
    ReplaceFileContents(path_, store_.Serialize());
}

}  // namespace dw
