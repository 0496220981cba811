#include "about/versioninfo.h"

#include <windows.h>

#include <string_view>
#include <utility>
#include <vector>

#include "about/aboutrules.h"
#include "base/winerror.h"
#include "base/winstr.h"

namespace dw {
namespace {

struct StringField {
    const wchar_t* key;
    std::wstring TEXEVersionData::*field;
};

// Record order; each key is queried below the string table's name.
constexpr StringField kStringFields[] = {
    {L"\\CompanyName", &TEXEVersionData::CompanyName},
    {L"\\FileDescription", &TEXEVersionData::FileDescription},
    {L"\\FileVersion", &TEXEVersionData::FileVersion},
    {L"\\InternalName", &TEXEVersionData::InternalName},
    {L"\\LegalCopyright", &TEXEVersionData::LegalCopyright},
    {L"\\LegalTrademarks", &TEXEVersionData::LegalTrademarks},
    {L"\\OriginalFileName", &TEXEVersionData::OriginalFileName},
    {L"\\ProductName", &TEXEVersionData::ProductName},
    {L"\\ProductVersion", &TEXEVersionData::ProductVersion},
    {L"\\Comments", &TEXEVersionData::Comments},
    {L"\\PrivateBuild", &TEXEVersionData::PrivateBuild},
    {L"\\SpecialBuild", &TEXEVersionData::SpecialBuild},
};

// Raises a version-block failure. Some version calls fail without setting a last error; that is
// reported as missing resource data rather than as "completed successfully".
[[noreturn]] void ThrowVersionError(const std::wstring& fileName, DWORD code) {
    if (code == ERROR_SUCCESS) code = ERROR_RESOURCE_DATA_NOT_FOUND;
    throw Win32Error(code, "Version information of " + Narrow(fileName));
}

// The whole version block of fileName; empty, with the OS error in `error`, when it cannot be read.
std::vector<BYTE> LoadVersionBlock(const std::wstring& fileName, DWORD& error) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(fileName.c_str(), &ignored);
    if (size == 0) {
        error = GetLastError();
        return {};
    }
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(fileName.c_str(), 0, size, block.data())) {
        error = GetLastError();  // taken before the buffer goes
        return {};
    }
    return block;
}

}  // namespace

void ReadVersionData(const std::wstring& fileName, TEXEVersionData& data) {
    DWORD error = ERROR_SUCCESS;
    std::vector<BYTE> block = LoadVersionBlock(fileName, error);
    if (block.empty()) ThrowVersionError(fileName, error);

    void* table = nullptr;
    UINT tableBytes = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation\\", &table, &tableBytes))
        ThrowVersionError(fileName, GetLastError());
    // A translation value without a single pair names no string table.
    if (table == nullptr || tableBytes < 2 * sizeof(WORD)) ThrowVersionError(fileName, ERROR_RESOURCE_DATA_NOT_FOUND);
    const WORD* firstPair = static_cast<const WORD*>(table);
    const std::wstring prefix = L"\\StringFileInfo\\" + Widen(VersionStringKey(firstPair[0], firstPair[1]));

    TEXEVersionData result = data;
    for (const StringField& entry : kStringFields) {
        const std::wstring query = prefix + entry.key;
        void* value = nullptr;
        UINT chars = 0;
        if (!VerQueryValueW(block.data(), query.c_str(), &value, &chars) || value == nullptr) continue;
        // The value is zero-terminated; the reported length (terminator included) only bounds it.
        std::wstring_view text(static_cast<const wchar_t*>(value), chars);
        result.*entry.field = text.substr(0, text.find(L'\0'));
    }
    data = std::move(result);
}

uint32_t ReadFixedVersion(const std::wstring& fileName) {
    constexpr uint32_t kUnreadable = 0xFFFFFFFFu;
    DWORD error = ERROR_SUCCESS;
    std::vector<BYTE> block = LoadVersionBlock(fileName, error);
    if (block.empty()) return kUnreadable;
    void* value = nullptr;
    UINT bytes = 0;
    if (!VerQueryValueW(block.data(), L"\\", &value, &bytes) || value == nullptr || bytes < sizeof(VS_FIXEDFILEINFO))
        return kUnreadable;
    return static_cast<const VS_FIXEDFILEINFO*>(value)->dwFileVersionMS;
}

Identity ReadIdentity(const std::wstring& exePath, const std::wstring& argv0Path) {
    TEXEVersionData data;
    ReadVersionData(exePath, data);
    Identity id;
    id.company = Narrow(data.CompanyName);
    id.product = Narrow(data.ProductName);
    id.version = FormatAppVersion(ReadFixedVersion(argv0Path));
    id.fullName = id.company + " - " + id.product;
    return id;
}

}  // namespace dw
