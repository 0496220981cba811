// Drives that come and go while Wine runs, through Wine's mount manager.
#include "driver.h"

#include <winioctl.h>
#include <ddk/mountmgr.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "support.h"

namespace dw::e2e {
namespace {

using support::Fail;
using support::FileExists;
using support::Narrow;
using support::RemoveTree;

// Z: is the Unix root under Wine, so the folders behind the drives sit in the Unix /tmp.
constexpr wchar_t kDriveParent[] = L"Z:\\tmp\\";

// Wine's request to map a drive letter to a Unix path (Wine 8 layout). The older struct in
// MinGW-w64's <ddk/mountmgr.h> is 16 bytes; the mount manager rejects it as too short.
struct UnixDriveRequest {
    ULONG size;
    ULONG type;
    ULONG fsType;
    DWORD serial;
    ULONGLONG unixDev;
    WCHAR letter;
    USHORT mountPointOffset;
    USHORT deviceOffset;
    USHORT labelOffset;
};
static_assert(sizeof(UnixDriveRequest) == 32);

// Maps the letter to the Unix folder, or removes it when `unixPath` is empty.
void DefineUnixDrive(wchar_t letter, const std::string& unixPath) {
    HANDLE manager = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (manager == INVALID_HANDLE_VALUE) Fail("open MountPointManager");
    std::vector<char> buffer(sizeof(UnixDriveRequest) + unixPath.size() + 1, '\0');
    auto* request = reinterpret_cast<UnixDriveRequest*>(buffer.data());
    request->size = static_cast<ULONG>(buffer.size());
    request->letter = letter;
    if (unixPath.empty()) {
        request->type = DRIVE_NO_ROOT_DIR;
    } else {
        request->type = DRIVE_FIXED;
        request->mountPointOffset = sizeof(UnixDriveRequest);
        std::memcpy(buffer.data() + sizeof(UnixDriveRequest), unixPath.c_str(), unixPath.size() + 1);
    }
    DWORD returned = 0;
    BOOL ok = DeviceIoControl(manager, IOCTL_MOUNTMGR_DEFINE_UNIX_DRIVE, buffer.data(),
                              static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
    DWORD error = GetLastError();
    CloseHandle(manager);
    if (!ok) {
        SetLastError(error);
        Fail(std::string("mount manager: define drive ") + static_cast<char>(letter) + ":");
    }
}

bool DriveListed(wchar_t letter) {
    return (GetLogicalDrives() >> (towupper(letter) - L'A')) & 1;
}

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
