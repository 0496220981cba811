// Reads the version block of an executable: its string table and its fixed file version.
#pragma once

#include <cstdint>
#include <string>

#include "settings/identity.h"

namespace dw {

// The twelve strings of a version block's string table. A fresh record has every field empty.
struct TEXEVersionData {
    std::wstring CompanyName;
    std::wstring FileDescription;
    std::wstring FileVersion;
    std::wstring InternalName;
    std::wstring LegalCopyright;
    std::wstring LegalTrademarks;
    std::wstring OriginalFileName;
    std::wstring ProductName;
    std::wstring ProductVersion;
    std::wstring Comments;
    std::wstring PrivateBuild;
    std::wstring SpecialBuild;
};

// Reads the string table of the first translation pair of fileName's version block into data.
// Strings the table holds overwrite their fields; the other fields keep the caller's values.
// A file without a version block or without a translation table raises Win32Error with the
// last OS error and leaves data untouched.
void ReadVersionData(const std::wstring& fileName, TEXEVersionData& data);

// The most significant 32 bits of the fixed file version (major << 16 | minor), or 0xFFFFFFFF
// when the block or its fixed part cannot be read.
uint32_t ReadFixedVersion(const std::wstring& fileName);

// The identity of the executable at `exePath`: company and product from its version block, the
// version from the fixed version of `argv0Path`, and the full name "company - product". Throws
// when the executable has no readable version block.
Identity ReadIdentity(const std::wstring& exePath, const std::wstring& argv0Path);

}  // namespace dw
