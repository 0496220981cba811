// A drive letter mapped to a fresh folder while Wine runs, for the Windows and the end-to-end
// tests. It goes through Wine's mount manager, so running programs see the drive come and go.
#pragma once

#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "files.h"
#include "wait.h"
#include "winemount.h"

namespace dw::winebed {

class WineDrive {
public:
    static constexpr struct DanglingTag {} Dangling{};

    // A ready drive backed by a new empty folder under the user's temp folder; `label` (if any)
    // becomes its volume label. A letter that is already mapped is taken over (and unmapped at
    // the end).
    explicit WineDrive(wchar_t letter, const std::string& label = {}) : letter_(Upper(letter)) {
        folder_ = NewFolderPath(L"dw-drive-");
        if (!CreateDirectoryW(folder_.c_str(), nullptr)) Fail("create the folder behind the drive");
        if (!label.empty() && !WriteWholeFile(folder_ + L"\\.windows-label", label)) {
            RemoveTree(folder_);
            Fail("write the volume label file");
        }
        try {
            Map();
        } catch (...) {
            RemoveTree(folder_);
            throw;
        }
    }
    // A drive that is listed but not ready: it points at a folder that does not exist (yet).
    WineDrive(wchar_t letter, DanglingTag) : letter_(Upper(letter)) {
        folder_ = NewFolderPath(L"dw-drive-missing-");
        Map();
    }
    ~WineDrive() {
        try {
            Unmap();
        } catch (const std::exception&) {
            // The letter stays mapped to a folder that is about to go: listed, not ready.
        }
        RemoveTree(folder_ + L".away");
        RemoveTree(folder_);
    }
    WineDrive(const WineDrive&) = delete;
    WineDrive& operator=(const WineDrive&) = delete;

    wchar_t Letter() const { return letter_; }
    char LetterA() const { return static_cast<char>(letter_); }
    std::wstring Root() const { return std::wstring(1, letter_) + L":\\"; }  // L"D:\\"
    std::wstring Path(const std::wstring& relative) const { return Root() + relative; }
    const std::wstring& Folder() const { return folder_; }  // the backing folder, without separator
    bool Mapped() const { return mapped_; }

    // Ready or not: moves the backing folder away and back, like taking out and putting back a
    // medium (a dangling drive gets a new, empty folder). The letter stays mapped throughout.
    void SetReady(bool ready) {
        std::wstring away = folder_ + L".away";
        const std::wstring& from = ready ? away : folder_;
        const std::wstring& to = ready ? folder_ : away;
        if (Exists(to) && !Exists(from)) return;  // already so
        if (ready && !Exists(away)) {  // a dangling drive gets its folder for the first time
            if (!CreateDirectoryW(folder_.c_str(), nullptr)) Fail("create the drive folder");
            return;
        }
        if (!MoveFileW(from.c_str(), to.c_str())) Fail("move the drive folder");
    }

    // The letter comes back, mapped to the same folder (a drive plugged in again); does nothing
    // while it is mapped.
    void Remap() {
        if (!mapped_) Map();
    }

    // The letter disappears; does nothing the second time.
    void Unmap() {
        if (!mapped_) return;
        Define({});
        mapped_ = false;
        if (!WaitFor([&] { return !DriveListed(letter_); }))
            throw std::runtime_error("unmapped drive is still listed");
    }

    std::optional<std::string> ReadFile(const std::wstring& relative) const { return ReadWholeFile(Path(relative)); }
    DWORD Attributes(const std::wstring& relative) const { return GetFileAttributesW(Path(relative).c_str()); }

private:
    static wchar_t Upper(wchar_t letter) {
        return static_cast<wchar_t>(letter >= L'a' && letter <= L'z' ? letter - L'a' + L'A' : letter);
    }
    static bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    [[noreturn]] static void Fail(const std::string& what) {
        throw std::runtime_error(what + " (error " + std::to_string(GetLastError()) + ")");
    }

    // A path under the user's temp folder that nothing uses yet; the folder is not created.
    static std::wstring NewFolderPath(const wchar_t* prefix) {
        wchar_t temp[MAX_PATH + 1] = {};
        DWORD n = GetTempPathW(MAX_PATH + 1, temp);
        if (n == 0 || n > MAX_PATH) Fail("GetTempPath");
        std::wstring parent(temp, n);
        if (parent.back() != L'\\') parent += L'\\';
        return parent + UniqueName(prefix);
    }

    void Define(const std::string& unixPath) {
        if (DWORD error = DefineUnixDrive(letter_, unixPath)) {
            SetLastError(error);
            Fail(std::string("mount manager: define drive ") + LetterA() + ":");
        }
    }

    void Map() {
        // The parent exists, the drive's folder may not (dangling): convert the parent and append.
        size_t slash = folder_.rfind(L'\\');
        std::string unixPath = UnixPathOf(folder_.substr(0, slash + 1));
        if (!unixPath.ends_with('/')) unixPath += '/';
        std::wstring name = folder_.substr(slash + 1);  // ASCII: prefix and digits
        Define(unixPath + std::string(name.begin(), name.end()));
        if (!WaitFor([&] { return DriveListed(letter_); })) {
            DefineUnixDrive(letter_, {});
            throw std::runtime_error("mapped drive does not show up in the drive list");
        }
        mapped_ = true;
    }

    wchar_t letter_;
    std::wstring folder_;
    bool mapped_ = false;
};

}  // namespace dw::winebed
