/*
 * Turns Win32 error codes into exceptions with readable text: the Win32Error constructor has
 * Compose put the context before what SystemMessage finds.
 */
#include "base/winerror.h"

#include "base/winstr.h"

namespace dw {

std::string SystemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system stores the address of its own text in buffer, hence the cast
    // and the LocalFree. IGNORE_INSERTS leaves placeholders such as %1 alone, as no arguments are
    // given.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n ? std::wstring(buffer, n) : std::wstring();
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    if (text.empty()) return "System error " + std::to_string(code) + ".";
    return Narrow(text);
}

namespace {
std::string Compose(DWORD code, std::string_view context) {
    std::string message = SystemMessage(code);
    if (!context.empty()) message = std::string(context) + ": " + message;
    return message;
}
}  // namespace

Win32Error::Win32Error(DWORD code, std::string_view context)
    : std::runtime_error(Compose(code, context)), code_(code) {}

// Must directly follow the failed call, since another Win32 call may replace the last error.
void ThrowLastError(std::string_view context) { throw Win32Error(GetLastError(), context); }

}  // namespace dw
