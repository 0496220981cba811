/*
 * Reads, writes and deletes one string value that starts the program at logon, asking the registry
 * on each call instead of remembering the state. Open must run first, since it sets the value name
 * that the other methods use.
 */
#include "settings/autostart.h"

#include "base/winerror.h"
#include "base/winstr.h"

namespace dw {

namespace {
constexpr wchar_t kRunKey[] = L"Run";
constexpr wchar_t kCurrentVersionKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion";
}  // namespace

void AutostartEntry::Open(const std::string& valueName) {
    valueName_ = Widen(valueName);
    // The result is not checked here: Location tests the handle and falls back to the full path
    // without it.
    RegOpenKeyExW(HKEY_CURRENT_USER, kCurrentVersionKey, 0, KEY_READ | KEY_WRITE, currentVersionKey_.put());
}

AutostartEntry::RunKey AutostartEntry::Location() const {
    // Reading, writing and deleting the value all go the same way.
    if (currentVersionKey_) return {currentVersionKey_.get(), kRunKey};
    return {HKEY_CURRENT_USER, std::wstring(kCurrentVersionKey) + L"\\" + kRunKey};
}

bool AutostartEntry::IsOn() const {
    RunKey run = Location();
    DWORD type = 0, size = 0;
    // With no data buffer, only the type and the byte size come back; an empty string still counts
    // its two-byte terminator.
    LSTATUS status = RegGetValueW(run.parent, run.subKey.c_str(), valueName_.c_str(),
                                  RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, nullptr, &size);
    return status == ERROR_SUCCESS && size > sizeof(wchar_t);  // present and not empty
}

void AutostartEntry::TurnOn(const std::string& command) {
    RunKey run = Location();
    std::wstring data = Widen(command);
    // The size is in bytes and includes the terminator: three characters give (3 + 1) * 2 = 8.
    LSTATUS status = RegSetKeyValueW(run.parent, run.subKey.c_str(), valueName_.c_str(), REG_SZ, data.c_str(),
                                     static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) throw Win32Error(static_cast<DWORD>(status), "Auto Run at Startup");
}

void AutostartEntry::TurnOff() {
    RunKey run = Location();
    RegDeleteKeyValueW(run.parent, run.subKey.c_str(), valueName_.c_str());  // a failure goes unreported
}

}  // namespace dw
