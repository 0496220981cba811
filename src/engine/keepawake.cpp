/*
 * Runs one keep-awake cycle: for each ticked row it prepares the file, writes the stamp through to
 * the device, reports the time taken and then deletes, hides or keeps the file. RunWriteCycle
 * drives the helpers below it and reaches the window solely through CycleHost. The decisions and
 * message texts come from writecycle. Messages are served in the middle of each row, so host state
 * read before that point may be out of date after it.
 */
#include "engine/keepawake.h"

#include <windows.h>

#include "base/files.h"
#include "base/handle.h"
#include "base/winerror.h"
#include "base/winstr.h"
#include "engine/writecycle.h"
#include "i18n/language.h"

namespace dw {
namespace {

// Gives an empty string when the system cannot format the value, so a stamp may lack a part but
// the cycle still runs.
std::wstring Format(bool date, const SYSTEMTIME& t) {
    wchar_t buffer[128] = {};
    int n = date ? GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &t, nullptr, buffer, 128, nullptr)
                 : GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &t, nullptr, buffer, 128);
    return n > 0 ? std::wstring(buffer) : std::wstring();
}

}  // namespace

void RunWriteCycle(const std::string& stamp, const std::string& company, const CycleHost& host) {
    // Converted once, ahead of the loop, so all drives of a cycle get the same bytes.
    const std::string content = ToAnsi(stamp + "\r\n");
    auto translate = [](std::string_view text) { return Translate(text); };
    for (int i = 0; i < host.rowCount(); ++i) {
        if (!host.ticked(i)) continue;
        // Declared outside the try block so that the handler can name the file; it is still empty
        // there if fileLocation itself threw.
        std::string path;
        try {
            path = host.fileLocation(i);
            // The result is ignored because the folder usually exists already; if it could not be
            // created, the write below fails and reports it.
            if (IsDefaultFolder(path, company)) CreateDirectoryW(Widen(FolderPart(path)).c_str(), nullptr);
            // Must come before the write: CREATE_ALWAYS with normal attributes is denied on an
            // existing hidden or system file, which is what the previous cycle leaves behind with
            // Auto-Hide on.
            SetFileNormal(path);
            // Timed around the write as it is; nothing is added to it.
            LARGE_INTEGER began{}, ended{}, frequency{};
            QueryPerformanceCounter(&began);
            try {
                WriteKeepAwakeFile(path, content);
            } catch (...) {
                // Records the failure while the row index is still valid, then passes the
                // exception on to the outer handler, which shows the message.
                if (host.timed) host.timed(i, std::nullopt);
                throw;
            }
            QueryPerformanceCounter(&ended);
            QueryPerformanceFrequency(&frequency);
            // Multiplying before dividing keeps the fraction of a second: 25,000 ticks at
            // 10,000,000 per second give 2,500 microseconds.
            if (host.timed) host.timed(i, (ended.QuadPart - began.QuadPart) * 1'000'000 / frequency.QuadPart);
            // The list may change in here, so the rest of this pass works with `path` and no
            // longer with `i`.
            host.processMessages();
            if (FileExists(path)) {
                switch (AfterWriteAction(host.autoDelete(), host.autoHide())) {
                case AfterWrite::Delete: DeleteFileW(Widen(path).c_str()); break;
                case AfterWrite::HideSystem: SetFileHiddenSystem(path); break;
                case AfterWrite::Normal: SetFileNormal(path); break;
                }
            } else if (host.showErrors()) {
                host.showError(CycleMessage(CycleFailure::FileMissing, path, HasAdminRights(), translate));
            }
        } catch (const std::exception&) {
            // The failure ends this row alone; the loop goes on with the next drive.
            if (host.showErrors())
                host.showError(CycleMessage(CycleFailure::WriteFailed, path, HasAdminRights(), translate));
        }
    }
}

std::string LocalStamp() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // Both texts are made from the same reading of the clock, so they cannot fall on different
    // days. At 00:00:00.001 the time is already written again.
    bool midnight = now.wHour == 0 && now.wMinute == 0 && now.wSecond == 0 && now.wMilliseconds == 0;
    return StampText(Narrow(Format(true, now)), Narrow(Format(false, now)), midnight);
}

void WriteKeepAwakeFile(const std::string& path, std::string_view bytes) {
    // Write-through and a flush: a file that is written and then deleted must still reach the
    // device, or the drive would never see the write.
    UniqueFile file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
    if (!file) ThrowLastError(path);
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        ThrowLastError(path);
    if (!FlushFileBuffers(file.get())) ThrowLastError(path);
}

void SetFileNormal(const std::string& path) { SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_NORMAL); }

void SetFileHiddenSystem(const std::string& path) {
    SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

bool HasAdminRights() {
    // By default Windows grants this access to elevated administrators only, so being able to open
    // the manager answers the question.
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager) return false;
    CloseServiceHandle(manager);
    return true;
}

}  // namespace dw
