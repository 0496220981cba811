#include "settings/restart.h"

#include <shellapi.h>

#include <stdexcept>

#include "base/files.h"
#include "base/winerror.h"
#include "base/winstr.h"
#include "settings/settings.h"
#include "settings/settingsrules.h"

namespace dw {

std::wstring WriteStartBat(const RestartTranslate& translate, std::string_view arguments) {
    std::wstring path = SettingsDir + Widen(kStartBatFileName);
    std::string exe = Narrow(ExePath());
    try {
        ReplaceFileContents(path, ToAnsi(StartBatText(exe, arguments)));
    } catch (const Win32Error& e) {
        throw std::runtime_error(translate("Cannot create file") + " \"" + Narrow(path) + "\". " +
                                 (e.Code() == ERROR_ACCESS_DENIED ? translate("Access is denied.") : SystemMessage(e.Code())));
    }
    // A path the batch file cannot hold reaches it through the environment it inherits.
    if (!IsPlainBatchPath(exe))
        SetEnvironmentVariableW(Widen(kRestartExeVariable).c_str(), Widen(exe).c_str());
    return path;
}

void OpenStartBat(HWND owner, const std::wstring& path, const RestartTranslate& translate) {
    auto started = reinterpret_cast<INT_PTR>(
        ShellExecuteW(owner, L"open", path.c_str(), nullptr, SettingsDir.c_str(), SW_HIDE));
    if (started <= 32) {
        // ShellExecute answers a small number; below 26 it is the system's error code.
        DWORD code = started == 0                                                ? ERROR_OUTOFMEMORY
                     : started == SE_ERR_SHARE                                   ? ERROR_SHARING_VIOLATION
                     : started == SE_ERR_NOASSOC || started == SE_ERR_ASSOCINCOMPLETE ? ERROR_NO_ASSOCIATION
                     : started >= SE_ERR_DDETIMEOUT && started <= SE_ERR_DDEBUSY  ? ERROR_DDE_FAIL
                     : started == SE_ERR_DLLNOTFOUND                             ? ERROR_DLL_NOT_FOUND
                                                                                 : static_cast<DWORD>(started);
        throw std::runtime_error(translate("Cannot restart the program.") + "\r\r\"" + Narrow(path) + "\": " +
                                 SystemMessage(code));
    }
}

}  // namespace dw
