// The file system side of the keep-awake write.
#pragma once

#include <string>
#include <string_view>

namespace dw {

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
