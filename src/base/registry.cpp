/*
 * Reads and writes registry strings, UTF-16 towards the API and UTF-8 towards callers. A read asks
 * for type and size first, then fetches the data into a buffer of that size and strips the
 * terminators before Narrow. The value can change between the two calls, so each one handles a
 * missing value, another type and a failure by itself.
 */
#include "base/registry.h"

#include "base/winerror.h"
#include "base/winstr.h"

namespace dw {

RegistryString ReadRegistryString(HKEY key, const std::wstring& name) {
    RegistryString result;
    // The value may change between the size query and the read: try again while it grows.
    for (int attempt = 0; attempt < 8; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        LSTATUS rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
        if (rc == ERROR_FILE_NOT_FOUND) return result;
        if (rc != ERROR_SUCCESS) throw Win32Error(rc, "RegQueryValueEx");
        if (type != REG_SZ && type != REG_EXPAND_SZ) {
            result.kind = RegistryString::Kind::OtherType;
            return result;
        }
        // The size is in bytes: 10 bytes give 5 + 1 = 6 characters. The extra one keeps the buffer
        // non-empty for a size of 0 and covers an odd byte count.
        std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
        DWORD got = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got);
        if (rc == ERROR_MORE_DATA) continue;
        if (rc == ERROR_FILE_NOT_FOUND) return result;
        if (rc != ERROR_SUCCESS) throw Win32Error(rc, "RegQueryValueEx");
        if (type != REG_SZ && type != REG_EXPAND_SZ) {
            result.kind = RegistryString::Kind::OtherType;
            return result;
        }
        buffer.resize(got / sizeof(wchar_t));
        // Stored strings may or may not end with their terminator.
        while (!buffer.empty() && buffer.back() == L'\0') buffer.pop_back();
        result.kind = RegistryString::Kind::String;
        result.text = Narrow(buffer);
        return result;
    }
    throw Win32Error(ERROR_MORE_DATA, "RegQueryValueEx");
}

void WriteRegistryString(HKEY key, const std::wstring& name, const std::string& text) {
    const std::wstring wide = Widen(text);
    // The byte count includes the terminator: "ab" is stored as (2 + 1) * 2 = 6 bytes.
    const LSTATUS rc = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                                      static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
    if (rc != ERROR_SUCCESS) throw Win32Error(rc, "RegSetValueEx");
}

}  // namespace dw
