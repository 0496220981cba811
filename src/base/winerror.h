// Win32 failures as exceptions.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace dw {

// The system's message text for an error code, as UTF-8, without the trailing line break.
std::string SystemMessage(DWORD code);

// A Win32 failure: carries the error code and the system's message text.
class Win32Error : public std::runtime_error {
public:
    explicit Win32Error(DWORD code, std::string_view context = {});
    DWORD Code() const { return code_; }

private:
    DWORD code_;
};

// Throws Win32Error for GetLastError().
[[noreturn]] void ThrowLastError(std::string_view context = {});

}  // namespace dw
