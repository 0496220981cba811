// The program's autostart value in the current user's Run key, read, written and removed by the
// tests. The value is shared by every test of a Wine prefix: a test that touches it holds a
// RunValueCleaner, so that no test starts or ends with one.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace dw::winebed {

inline constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kRunValueName[] = L"QUARVEL - Drivewake";

// The value's text, nullopt when it is absent or not a string.
inline std::optional<std::wstring> RunValue() {
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, kRunValueName, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, kRunValueName, RRF_RT_REG_SZ, nullptr, value.data(), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

// Whether a value of that name exists, whatever its type.
inline bool RunValueExists() {
    return RegGetValueW(HKEY_CURRENT_USER, kRunKey, kRunValueName, RRF_RT_ANY, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

inline bool SetRunValue(const std::wstring& data) {
    return RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValueName, REG_SZ, data.c_str(),
                           static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

inline void DeleteRunValue() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kRunValueName); }

// No autostart value before and after the holder's lifetime, whatever an earlier run left behind.
class RunValueCleaner {
public:
    RunValueCleaner() { DeleteRunValue(); }
    ~RunValueCleaner() { DeleteRunValue(); }
    RunValueCleaner(const RunValueCleaner&) = delete;
    RunValueCleaner& operator=(const RunValueCleaner&) = delete;
};

}  // namespace dw::winebed
