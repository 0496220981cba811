// Helpers shared by the driver's files: text conversion, failures, folders, Wine paths.
#pragma once

#include "../common/files.h"
#include "../common/winemount.h"

#include <windows.h>

#include <string>

namespace dw::e2e::support {

std::string Narrow(const std::wstring& text);
std::wstring Widen(const std::string& text);

// Throws std::runtime_error with `what` and GetLastError().
[[noreturn]] void Fail(const std::string& what);

using winebed::UniqueName;
// Creates a new folder `parent` + unique name + "\"; returns its path.
std::wstring CreateUniqueFolder(const std::wstring& parent, const wchar_t* prefix);
void CopyTree(const std::wstring& from, const std::wstring& to);
using winebed::RemoveTree;
bool FileExists(const std::wstring& path);
// A file beside this test program (the build puts the fixtures there).
std::wstring BesideTests(const wchar_t* name);

}  // namespace dw::e2e::support
