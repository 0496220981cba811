#include "settings/autostart.h"

#include <cwchar>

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

bool AutostartEntry::Starts(const std::string& command) const {
    RunKey run = Location();
    // REG_SZ, or REG_EXPAND_SZ expanded as the system expands it when it starts the value at logon.
    constexpr DWORD kFlags = RRF_RT_REG_SZ;
    DWORD size = 0;
    if (RegGetValueW(run.parent, run.subKey.c_str(), valueName_.c_str(), kFlags, nullptr, nullptr, &size) !=
        ERROR_SUCCESS)
        return false;
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (RegGetValueW(run.parent, run.subKey.c_str(), valueName_.c_str(), kFlags, nullptr, data.data(), &size) !=
        ERROR_SUCCESS)
        return false;
    data.resize(wcsnlen(data.c_str(), data.size()));
    const std::wstring wanted = Widen(command);
    return !wanted.empty() && CompareStringOrdinal(data.c_str(), static_cast<int>(data.size()), wanted.c_str(),
                                                   static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL;
}

void AutostartEntry::TurnOn(const std::string& command) {
    RunKey run = Location();
    std::wstring data = Widen(command);
    // The size is in bytes and includes the terminator: three characters give (3 + 1) * 2 = 8.
    LSTATUS status = RegSetKeyValueW(run.parent, run.subKey.c_str(), valueName_.c_str(), REG_SZ, data.c_str(),
                                     static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) throw Win32Error(static_cast<DWORD>(status), "Auto Run at Startup");
}

void AutostartEntry::TurnOff(const std::string& command) {
    if (!Starts(command)) return;  // another copy's, or gone already
    RunKey run = Location();
    RegDeleteKeyValueW(run.parent, run.subKey.c_str(), valueName_.c_str());  // a failure goes unreported
}

}  // namespace dw
