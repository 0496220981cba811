/*
 * Builds the process-wide identity record from version data and finds where the running executable
 * lies; ExeFolder cuts its result from ExePath.
 */
#include "app/identity.h"

#include <windows.h>

#include "about/versionformat.h"
#include "about/versioninfo.h"
#include "base/winstr.h"

namespace dw {

Identity gIdentity;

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

std::wstring ExePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A result equal to the buffer size means the path was cut short, so the buffer doubles
        // and the call repeats; a failed call returns 0 and gives an empty path.
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring ExeFolder() {
    std::wstring path = ExePath();
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

}  // namespace dw
