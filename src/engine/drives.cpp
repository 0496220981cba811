/*
 * Asks Windows which drives exist, which of them answer and what they are called. DriveScan::Run
 * ties this together: it lists the roots, tests each one, and lets ChangedDrives compare the
 * letters before any label is read.
 */
#include "engine/drives.h"

#include <windows.h>

#include "base/winstr.h"

namespace dw {
namespace {

wchar_t Upper(char letter) {
    return static_cast<wchar_t>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
}

std::wstring RootOf(char letter) { return std::wstring(1, Upper(letter)) + L":\\"; }

// The thread's error mode with critical-error boxes suppressed, the old one put back on every way
// out. The thread's own mode, not the process's: the drive worker asks while the window thread
// works on.
class ErrorModeScope {
public:
    // Adds one flag to the thread's current mode, so flags already set stay in force.
    ErrorModeScope() { SetThreadErrorMode(GetThreadErrorMode() | SEM_FAILCRITICALERRORS, &old_); }
    ~ErrorModeScope() { SetThreadErrorMode(old_, nullptr); }
    ErrorModeScope(const ErrorModeScope&) = delete;
    ErrorModeScope& operator=(const ErrorModeScope&) = delete;

private:
    DWORD old_ = 0;
};

}  // namespace

bool IsDriveReady(char letter) {
    wchar_t upper = Upper(letter);
    if (upper < L'A' || upper > L'Z') return false;
    ErrorModeScope quiet;
    ULARGE_INTEGER freeToCaller{}, total{}, freeTotal{};
    // The sizes are discarded; only the call's success counts. The scope above restores the error
    // mode after the result is computed.
    return GetDiskFreeSpaceExW(RootOf(letter).c_str(), &freeToCaller, &total, &freeTotal) != FALSE;
}

std::string ReadVolumeLabel(char letter) {
    wchar_t name[MAX_PATH + 1] = {};
    ErrorModeScope quiet;
    if (!GetVolumeInformationW(RootOf(letter).c_str(), name, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0))
        return {};
    std::wstring label(name);
    if (label.empty()) return {};
    // Measures first, as the mapped text may differ in length. If this fails, the label keeps its
    // own case.
    int n = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING, label.c_str(),
                          static_cast<int>(label.size()), nullptr, 0, nullptr, nullptr, 0);
    if (n > 0) {
        std::wstring upper(static_cast<size_t>(n), L'\0');
        LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING, label.c_str(),
                      static_cast<int>(label.size()), upper.data(), n, nullptr, nullptr, 0);
        label = upper;
    }
    return Narrow(label);
}

std::string LogicalDriveLetters() {
    // Room for 26 roots of four characters each ("C:\" and its null) and the closing null.
    wchar_t buffer[26 * 4 + 2] = {};
    DWORD n = GetLogicalDriveStringsW(static_cast<DWORD>(std::size(buffer)), buffer);
    std::string letters;
    // A result above the buffer size is the size needed, with no usable list in the buffer.
    if (n == 0 || n > std::size(buffer)) return letters;
    for (const wchar_t* p = buffer; *p; p += wcslen(p) + 1) letters += static_cast<char>(*p);
    return letters;
}

void DriveScan::Run() {
    const std::string roots = LogicalDriveLetters();
    std::string readyLetters;
    for (char letter : roots)
        if (IsDriveReady(letter)) readyLetters += letter;
    // The lambda runs before ChangedDrives returns, so the locals it captures by reference are
    // still alive.
    changed = ChangedDrives(rowLetters, readyLetters, [&] {
        std::vector<ReadyDrive> ready;
        // Readiness may have changed since the first pass, so this list can differ from
        // readyLetters.
        for (char letter : roots)
            if (IsDriveReady(letter)) ready.push_back(ReadyDrive{letter, ReadVolumeLabel(letter)});
        return ready;
    });
}

}  // namespace dw
