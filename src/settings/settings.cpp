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
    path_ = path;
    std::optional<std::string> bytes = ReadWholeFile(path, kMaxIniFileBytes);
    store_ = bytes ? IniStore::Parse(*bytes) : IniStore();  // damaged text gives an empty store
}

void SettingsFile::Flush() {
    if (stopped_) return;
    ReplaceFileContents(path_, store_.Serialize());
}

}  // namespace dw
