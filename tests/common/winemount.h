// Wine's own path conversions, and drive letters mapped and removed while Wine runs, through
// Wine's mount manager. Shared by the Windows tests and the end-to-end driver.
#pragma once

#include <windows.h>
#include <winioctl.h>
#include <ddk/mountmgr.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace dw::winebed {

namespace detail {
inline void* WineExport(const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name));
}
}  // namespace detail

// The Unix path (UTF-8) behind a Windows path; throws when there is none or this is not Wine.
inline std::string UnixPathOf(const std::wstring& dosPath) {
    using Fn = char*(CDECL*)(LPCWSTR);
    auto fn = reinterpret_cast<Fn>(detail::WineExport("wine_get_unix_file_name"));
    if (!fn) throw std::runtime_error("not running under Wine: no wine_get_unix_file_name");
    char* unixPath = fn(dosPath.c_str());
    if (!unixPath) throw std::runtime_error("no Unix path for a Windows path (error " + std::to_string(GetLastError()) + ")");
    std::string result = unixPath;
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
}

// The Windows path of a Unix path (UTF-8), or an empty string when Wine has none.
inline std::wstring DosPathOf(const std::string& unixPath) {
    using Fn = WCHAR*(CDECL*)(LPCSTR);
    auto fn = reinterpret_cast<Fn>(detail::WineExport("wine_get_dos_file_name"));
    if (!fn) return {};
    WCHAR* dosPath = fn(unixPath.c_str());
    if (!dosPath) return {};
    std::wstring result = dosPath;
    HeapFree(GetProcessHeap(), 0, dosPath);
    return result;
}

// Runs a Unix program (its argv, UTF-8) through Wine's Unix process start and waits until
// `done` holds. Wine gives no handle for such a process, so its effect is what is waited for.
// Throws when it cannot be started or `done` does not come within the deadline.
template <typename Done>
void RunUnixUntil(const std::vector<std::string>& argv, Done&& done, DWORD timeoutMs = 10000) {
    std::wstring commandLine = L"/usr/bin/env";
    for (const std::string& arg : argv) {
        const int n = MultiByteToWideChar(CP_UTF8, 0, arg.data(), static_cast<int>(arg.size()), nullptr, 0);
        std::wstring wide(n, L'\0');
        MultiByteToWideChar(CP_UTF8, 0, arg.data(), static_cast<int>(arg.size()), wide.data(), n);
        commandLine += L" \"" + wide + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(L"Z:\\usr\\bin\\env", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        throw std::runtime_error("cannot start /usr/bin/env (error " + std::to_string(GetLastError()) + ")");
    if (info.hProcess) CloseHandle(info.hProcess);
    if (info.hThread) CloseHandle(info.hThread);
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!done()) {
        if (GetTickCount64() > deadline) throw std::runtime_error("/usr/bin/env " + argv.front() + " had no effect in time");
        Sleep(20);
    }
}

// Whether a directory entry of that name is there, a link to nothing included.
inline bool EntryListed(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(path.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    return true;
}

// A Unix symbolic link at `link` to `target` (Windows paths), as somebody with access to the
// volume from another system would leave it. Wine's CreateSymbolicLink makes nothing; Wine shows
// a Unix link to a folder as a reparse point, and follows one to a file silently.
inline void MakeUnixSymlink(const std::wstring& target, const std::wstring& link) {
    RunUnixUntil({"ln", "-s", UnixPathOf(target), UnixPathOf(link)}, [&] { return EntryListed(link); });
}

// Takes a link away (never what it leads to).
inline void RemoveUnixLink(const std::wstring& link) {
    const std::string path = UnixPathOf(link);
    RunUnixUntil({"rm", "-f", path}, [&] { return !EntryListed(link); });
}

// Wine's request to map a drive letter (Wine 8 layout). The struct in MinGW-w64's
// <ddk/mountmgr.h> is an older, shorter one that the mount manager rejects as too short; that
// header is included only for the control code.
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

// Maps the letter to the Unix path, or removes the letter when `unixPath` is empty. Running
// processes see the change at once (a dosdevices link made after the session started is not).
// Returns 0 on success, else the Win32 error code.
inline DWORD DefineUnixDrive(wchar_t letter, const std::string& unixPath) {
    HANDLE manager = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (manager == INVALID_HANDLE_VALUE) return GetLastError();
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
    DWORD error = ok ? 0 : GetLastError();
    CloseHandle(manager);
    return error;
}

inline bool DriveListed(wchar_t letter) {
    wchar_t upper = static_cast<wchar_t>(letter >= L'a' && letter <= L'z' ? letter - L'a' + L'A' : letter);
    return (GetLogicalDrives() >> (upper - L'A')) & 1;
}

// The first letter from `from` on that no drive uses, or 0.
inline wchar_t FreeDriveLetter(wchar_t from = L'P') {
    for (wchar_t letter = from; letter <= L'Y'; ++letter)
        if (!DriveListed(letter)) return letter;
    return 0;
}

}  // namespace dw::winebed
