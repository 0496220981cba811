// Helpers shared by the driver's files: text conversion, failures, folders, Wine paths.
#pragma once

#include "../common/files.h"

#include <windows.h>

#include <string>

namespace dw::e2e::support {

std::string Narrow(const std::wstring& text);
std::wstring Widen(const std::string& text);

// Throws std::runtime_error with `what` and GetLastError().
[[noreturn]] void Fail(const std::string& what);

// A name no other folder of this run has: prefix, process ID, tick count and a counter.
std::wstring UniqueName(const wchar_t* prefix);
// Creates a new folder `parent` + unique name + "\"; returns its path.
std::wstring CreateUniqueFolder(const std::wstring& parent, const wchar_t* prefix);
void CopyTree(const std::wstring& from, const std::wstring& to);
using winebed::RemoveTree;
bool FileExists(const std::wstring& path);

// Wine's own conversions between Windows and Unix paths.
std::string UnixPathOf(const std::wstring& dosPath);
std::wstring DosPathOf(const std::string& unixPath);

}  // namespace dw::e2e::support
