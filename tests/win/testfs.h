// Small file-system helpers for the Windows tests: a scratch folder that cleans up after itself,
// and whole-file reads and writes. Waiting, drive mapping and the rest are shared with the
// end-to-end tests (tests/common).
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/winerror.h"
#include "base/winstr.h"
#include "../common/files.h"
#include "../common/wait.h"
#include "../common/winedrive.h"

namespace dw::test {

using dw::winebed::FreeDriveLetter;
using dw::winebed::RemoveTree;
using dw::winebed::UniqueName;
using dw::winebed::WaitFor;
using dw::winebed::WineDrive;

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
    if (!dw::winebed::WriteWholeFile(path, bytes)) ThrowLastError("write " + Narrow(path));
}

inline bool PathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace dw::test
