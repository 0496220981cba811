#include "engine/keepawake.h"

#include <windows.h>

#include <optional>
#include <string>

#include "base/files.h"
#include "base/handle.h"
#include "base/winerror.h"
#include "base/winstr.h"
#include "engine/writecycle.h"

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

// The attributes of a file or folder by its path; INVALID_FILE_ATTRIBUTES when it is not there.
DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(Widen(path).c_str()); }

bool IsLink(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The final path of an opened file or folder (its links resolved); nothing when the file system
// cannot tell.
std::optional<std::string> FinalPath(HANDLE handle) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return std::nullopt;
        if (n < buffer.size()) return Narrow(buffer.substr(0, n));
        buffer.resize(n + 1);
    }
}

// The final path of the file's folder, the links on the way followed: a folder link of the
// user's own is where the file is meant to be. Empty when the folder cannot be opened, which
// leaves nothing that the file could be matched with.
std::string FolderFinalPath(const std::string& folder) {
    UniqueFile handle(CreateFileW(Widen(folder).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) return {};
    return FinalPath(handle.get()).value_or(std::string());
}

bool SameName(std::string_view a, std::string_view b) {
    const std::wstring wa = Widen(std::string(a)), wb = Widen(std::string(b));
    return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(), static_cast<int>(wb.size()),
                                TRUE) == CSTR_EQUAL;
}

// A write that is refused because a link is in the file's way fails as a write that the system
// refused does.
[[noreturn]] void Refuse(const std::string& path) {
    SetLastError(ERROR_ACCESS_DENIED);
    ThrowLastError(path);
}

// What can be told of the file's place by its path, before anything is opened: whether the
// drive's default folder is a link. A link at the file itself is told by the opened handle.
FilePlace PlaceByPath(const std::string& path, const std::string& company) {
    FilePlace place;
    place.path = path;
    place.defaultFolder = !company.empty() && IsDefaultFolder(path, company);
    place.folderIsLink = place.defaultFolder && IsLink(AttributesOf(FolderPart(path)));
    return place;
}

// Opens the file or folder at the path without following a link at it.
UniqueFile OpenUnfollowed(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    return UniqueFile(CreateFileW(Widen(path).c_str(), access, share, nullptr, disposition,
                                  flags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Whether the opened file is the one that the place means (see JudgePlace). `attributes`
// receives the file's attributes (0 when the system does not tell).
bool IsTheFileMeant(HANDLE file, FilePlace place, DWORD& attributes) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    attributes = 0;
    if (GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag)) {
        attributes = tag.FileAttributes;
        place.fileIsLink = place.fileIsLink || (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    }
    place.fileFinal = FinalPath(file);
    PlaceVerdict verdict = JudgePlace(place, SameName);
    if (verdict == PlaceVerdict::AskFolder) {
        place.folderFinal = FolderFinalPath(FolderPart(place.path));
        verdict = JudgePlace(place, SameName);
    }
    return verdict == PlaceVerdict::Write;
}

// Takes every attribute away from an opened file (times left as they are).
bool SetNormalByHandle(HANDLE file) {
    FILE_BASIC_INFO normal{};
    normal.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(file, FileBasicInfo, &normal, sizeof normal);
}

// A read-only file (left so by the user, or by another program) cannot be opened for writing: its
// attributes are taken away through a handle of its own, once that handle is known to be the file
// meant. True when they were.
bool ClearReadOnly(const FilePlace& place) {
    UniqueFile file = OpenUnfollowed(place.path, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING, 0);
    if (!file) return false;
    DWORD attributes = 0;
    if (!IsTheFileMeant(file.get(), place, attributes)) Refuse(place.path);
    return (attributes & FILE_ATTRIBUTE_READONLY) && SetNormalByHandle(file.get());
}

UniqueFile OpenKeepAwakeFile(const FilePlace& place, DWORD access) {
    if (JudgePlace(place, SameName) == PlaceVerdict::Refuse) Refuse(place.path);
    constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH;
    UniqueFile file = OpenUnfollowed(place.path, access, 0, OPEN_ALWAYS, kFlags);
    if (!file && GetLastError() == ERROR_ACCESS_DENIED && ClearReadOnly(place))
        file = OpenUnfollowed(place.path, access, 0, OPEN_ALWAYS, kFlags);
    if (!file) return file;
    DWORD attributes = 0;
    if (!IsTheFileMeant(file.get(), place, attributes)) {
        file.reset();
        Refuse(place.path);
    }
    // Read-only and opened all the same (as the system's administrator may): the attribute would
    // stop the delete after the write.
    if (attributes & FILE_ATTRIBUTE_READONLY) SetNormalByHandle(file.get());
    return file;
}

// Writes the bytes over the start of the opened file, cuts what is left of a longer old content
// and flushes: the file then holds the bytes alone. The cut comes only when the old content was
// longer, as a stamp of the same length replaces the last one whole: truncating costs one more
// round trip to the drive (a write of its own on some file systems).
void WriteAndFlush(HANDLE file, std::string_view bytes, const std::string& path) {
    LARGE_INTEGER size{};
    const bool longer = !GetFileSizeEx(file, &size) || size.QuadPart > static_cast<LONGLONG>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written != bytes.size())
        ThrowLastError(path);
    if (longer && !SetEndOfFile(file)) ThrowLastError(path);
    if (!FlushFileBuffers(file)) ThrowLastError(path);
}

}  // namespace

void WriteStep::Run() {
    if (IsDefaultFolder(path, company)) CreateDirectoryW(Widen(FolderPart(path)).c_str(), nullptr);  // result ignored
    // A link at the default folder is refused before anything is opened, a link at the file by the
    // opened handle: before anything of its target is touched, its attributes included. The step
    // then fails as a failed write does.
    const FilePlace place = PlaceByPath(path, company);
    if (JudgePlace(place, SameName) == PlaceVerdict::Refuse) {
        outcome = StepOutcome::Failed;
        return;
    }
    // The attributes that an earlier cycle or the user left (hidden, system) stay until the write
    // is done and the options' ones are set; a read-only file is made writable as it is opened.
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
        if (after == AfterWrite::Delete) file = OpenKeepAwakeFile(place, GENERIC_WRITE | DELETE);
        if (!file && (after != AfterWrite::Delete || GetLastError() == ERROR_ACCESS_DENIED))
            file = OpenKeepAwakeFile(place, GENERIC_WRITE);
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
    // Both texts are made from the same reading of the clock, so they cannot fall on different
    // days. At 00:00:00.001 the time is already written again.
    bool midnight = now.wHour == 0 && now.wMinute == 0 && now.wSecond == 0 && now.wMilliseconds == 0;
    return StampText(Narrow(Format(true, now)), Narrow(Format(false, now)), midnight);
}

void WriteKeepAwakeFile(const std::string& path, std::string_view bytes, const std::string& company) {
    UniqueFile file = OpenKeepAwakeFile(PlaceByPath(path, company), GENERIC_WRITE);
    if (!file) ThrowLastError(path);
    WriteAndFlush(file.get(), bytes, path);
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
