// Drives that come and go while Wine runs, through Wine's mount manager.
#include "driver.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "support.h"
#include "../common/winemount.h"

namespace dw::e2e {
namespace {

using support::Fail;
using support::FileExists;
using support::Narrow;
using support::RemoveTree;

// Z: is the Unix root under Wine, so the folders behind the drives sit in the Unix /tmp.
constexpr wchar_t kDriveParent[] = L"Z:\\tmp\\";

// Maps the letter to the Unix folder, or removes it when `unixPath` is empty.
void DefineUnixDrive(wchar_t letter, const std::string& unixPath) {
    if (DWORD error = winebed::DefineUnixDrive(letter, unixPath)) {
        SetLastError(error);
        Fail(std::string("mount manager: define drive ") + static_cast<char>(letter) + ":");
    }
}

using winebed::DriveListed;

}  // namespace

WineDrive::WineDrive(wchar_t letter, const std::string& label) : letter_(towupper(letter)) {
    folder_ = support::CreateUniqueFolder(kDriveParent, L"dw-e2e-drive-");
    folder_.pop_back();  // no trailing backslash: the folder is renamed as a whole
    if (!label.empty() && !WriteFileBytes(folder_ + L"\\.windows-label", label)) {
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

WineDrive::WineDrive(wchar_t letter, DanglingTag) : letter_(towupper(letter)) {
    folder_ = kDriveParent + support::UniqueName(L"dw-e2e-missing-");
    Map();
}

WineDrive WineDrive::Dangling(wchar_t letter) {
    return WineDrive(letter, DanglingTag{});
}

WineDrive::~WineDrive() {
    try {
        Unmap();
    } catch (const std::exception&) {
        // The letter stays mapped to a folder that is about to go: listed, not ready.
    }
    RemoveTree(folder_ + L".away");
    RemoveTree(folder_);
}

std::wstring WineDrive::Root() const {
    return std::wstring(1, letter_) + L":\\";
}

void WineDrive::Map() {
    // Z:\tmp exists, the drive folder may not (dangling): convert the parent and append.
    std::wstring name = folder_.substr(folder_.rfind(L'\\') + 1);
    std::string unixPath = support::UnixPathOf(kDriveParent);
    if (!unixPath.ends_with('/')) unixPath += '/';
    DefineUnixDrive(letter_, unixPath + Narrow(name));
    mapped_ = true;
    if (!WaitFor([&] { return DriveListed(letter_); }, 2000))
        throw std::runtime_error("mapped drive does not show up in the drive list");
}

void WineDrive::Unmap() {
    if (!mapped_) return;
    DefineUnixDrive(letter_, {});
    mapped_ = false;
    if (!WaitFor([&] { return !DriveListed(letter_); }, 2000))
        throw std::runtime_error("unmapped drive is still listed");
}

void WineDrive::SetReady(bool ready) {
    std::wstring away = folder_ + L".away";
    const std::wstring& from = ready ? away : folder_;
    const std::wstring& to = ready ? folder_ : away;
    if (FileExists(to) && !FileExists(from)) return;  // already so
    if (ready && !FileExists(away)) {  // a dangling drive gets its folder for the first time
        if (!CreateDirectoryW(folder_.c_str(), nullptr)) Fail("create the drive folder");
        return;
    }
    if (!MoveFileW(from.c_str(), to.c_str())) Fail("move the drive folder");
}

}  // namespace dw::e2e
