// The keep-awake write on the file system: one write cycle over the ticked rows of a list, and the
// file operations it is made of.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dw {

// What a cycle needs from the window that runs it. Rows and options are asked anew at every step:
// the cycle serves pending messages after each write, and a tick, a click or a refresh of the
// list may run in between.
struct CycleHost {
    std::function<int()> rowCount;
    std::function<bool(int row)> ticked;
    std::function<std::string(int row)> fileLocation;
    std::function<bool()> autoDelete;
    std::function<bool()> autoHide;
    std::function<bool()> showErrors;
    std::function<void()> processMessages;
    // Shows one of the cycle's error messages (already translated) and returns when it is closed.
    std::function<void(const std::string& text)> showError;
    // Told right after each write (create or open, write, flush, close) how long it took, in
    // microseconds of the monotonic high-resolution clock, or nullopt when it failed; before
    // messages are served, so `row` is still the row written. Optional.
    std::function<void(int row, std::optional<long long> micros)> timed;
};

// Writes `stamp` + CR LF (ANSI code page) to every ticked row's file, then deletes, hides or
// leaves it as the options say. Only the drive's default folder X:\<company> is created. A failure
// stays with its drive and is reported only with Show Errors on.
void RunWriteCycle(const std::string& stamp, const std::string& company, const CycleHost& host);

// The current local date and time as the user's locale writes it (short date, long time; the
// date alone at exactly midnight).
std::string LocalStamp();

// Creates or truncates the file with exclusive access and writes `bytes` through to the device
// (write-through, flushed before closing). Throws Win32Error.
void WriteKeepAwakeFile(const std::string& path, std::string_view bytes);

// Attribute changes; failures are ignored.
void SetFileNormal(const std::string& path);
void SetFileHiddenSystem(const std::string& path);

// True when the process can open the service control manager with full access.
bool HasAdminRights();

}  // namespace dw
