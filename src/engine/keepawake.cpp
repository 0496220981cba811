#include "engine/keepawake.h"

#include <windows.h>

#include "base/files.h"
#include "base/handle.h"
#include "base/winerror.h"
#include "base/winstr.h"
#include "engine/writecycle.h"

namespace dw {
namespace {

std::wstring Format(bool date, const SYSTEMTIME& t) {
    wchar_t buffer[128] = {};
    int n = date ? GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &t, nullptr, buffer, 128, nullptr)
                 : GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &t, nullptr, buffer, 128);
    return n > 0 ? std::wstring(buffer) : std::wstring();
}

// Creates or truncates the file with exclusive access, write-through. Write-through and a flush:
// a file that is written and then deleted must still reach the device, or the drive would never
// see the write. Invalid when it failed (GetLastError tells why).
UniqueFile CreateKeepAwakeFile(const std::string& path, DWORD access) {
    return UniqueFile(CreateFileW(Widen(path).c_str(), access, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
}

void WriteAndFlush(HANDLE file, std::string_view bytes, const std::string& path) {
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written != bytes.size())
        ThrowLastError(path);
    if (!FlushFileBuffers(file)) ThrowLastError(path);
}

}  // namespace

void WriteStep::Run() {
    if (IsDefaultFolder(path, company)) CreateDirectoryW(Widen(FolderPart(path)).c_str(), nullptr);  // result ignored
    SetFileNormal(path);
    const AfterWrite after = AfterWriteAction(autoDelete, autoHide);
    // With Auto-Delete the file is deleted through the handle it was written with, as it is
    // closed: no second open by path, which is another round trip to a slow drive. Where deleting
    // is not allowed, the file is written all the same and the delete by path fails as before.
    bool deleted = false;
    // Timed around the write as it is (create, write, flush, close; with Auto-Delete the close
    // deletes); nothing else is added to it.
    LARGE_INTEGER began{}, ended{}, frequency{};
    QueryPerformanceCounter(&began);
    try {
        UniqueFile file;
        if (after == AfterWrite::Delete) file = CreateKeepAwakeFile(path, GENERIC_WRITE | DELETE);
        if (!file && (after != AfterWrite::Delete || GetLastError() == ERROR_ACCESS_DENIED))
            file = CreateKeepAwakeFile(path, GENERIC_WRITE);
        if (!file) ThrowLastError(path);
        WriteAndFlush(file.get(), content, path);
        if (after == AfterWrite::Delete) {
            FILE_DISPOSITION_INFO disposition{TRUE};
            deleted = SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof disposition);
        }
    } catch (const std::exception&) {
        outcome = StepOutcome::Failed;
        return;
    }
    QueryPerformanceCounter(&ended);
    QueryPerformanceFrequency(&frequency);
    micros = (ended.QuadPart - began.QuadPart) * 1'000'000 / frequency.QuadPart;
    if (deleted) {
        outcome = StepOutcome::Written;  // it was there until its handle was closed
        return;
    }
    if (!FileExists(path)) {
        outcome = StepOutcome::Missing;
        return;
    }
    switch (after) {
    case AfterWrite::Delete: DeleteFileW(Widen(path).c_str()); break;  // result ignored
    case AfterWrite::HideSystem: SetFileHiddenSystem(path); break;
    case AfterWrite::Normal: SetFileNormal(path); break;
    }
    outcome = StepOutcome::Written;
}

std::string LocalStamp() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    bool midnight = now.wHour == 0 && now.wMinute == 0 && now.wSecond == 0 && now.wMilliseconds == 0;
    return StampText(Narrow(Format(true, now)), Narrow(Format(false, now)), midnight);
}

void WriteKeepAwakeFile(const std::string& path, std::string_view bytes) {
    UniqueFile file = CreateKeepAwakeFile(path, GENERIC_WRITE);
    if (!file) ThrowLastError(path);
    WriteAndFlush(file.get(), bytes, path);
}

void SetFileNormal(const std::string& path) { SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_NORMAL); }

void SetFileHiddenSystem(const std::string& path) {
    SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

bool HasAdminRights() {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager) return false;
    CloseServiceHandle(manager);
    return true;
}

}  // namespace dw
