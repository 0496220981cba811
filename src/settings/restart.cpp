/*
 * Writes start.bat into the settings folder, has the shell run it hidden and then asks the message
 * loop to quit. The file and the environment variable must both be in place before the shell call.
 * The quit comes last, so a throw on the way leaves this instance running.
 */
#include "settings/restart.h"

#include <shellapi.h>

#include "base/files.h"
#include "base/winerror.h"
#include "base/winstr.h"
#include "settings/settings.h"
#include "settings/settingsrules.h"
#include "ui/app.h"

namespace dw {

void RestartApplication(HWND owner) {
    std::wstring path = SettingsDir + Widen(kStartBatFileName);
    std::string exe = Narrow(ExePath());
    ReplaceFileContents(path, ToAnsi(StartBatText(exe)));
    // A path the batch file cannot hold reaches it through the environment it inherits.
    if (!IsPlainBatchPath(exe))
        SetEnvironmentVariableW(Widen(kRestartExeVariable).c_str(), Widen(exe).c_str());
    // Handlers of waiting messages run inside this call, before the launch.
    ui::ProcessMessages();
    auto started = reinterpret_cast<INT_PTR>(
        ShellExecuteW(owner, L"open", path.c_str(), nullptr, SettingsDir.c_str(), SW_HIDE));
    // ShellExecuteW reports success only above 32, so 32 itself (SE_ERR_DLLNOTFOUND) is still a
    // failure.
    if (started <= 32) {
        // ShellExecute answers a small number; below 26 it is the system's error code.
        DWORD code = started == 0                                                ? ERROR_OUTOFMEMORY
                     : started == SE_ERR_SHARE                                   ? ERROR_SHARING_VIOLATION
                     : started == SE_ERR_NOASSOC || started == SE_ERR_ASSOCINCOMPLETE ? ERROR_NO_ASSOCIATION
                     : started >= SE_ERR_DDETIMEOUT && started <= SE_ERR_DDEBUSY  ? ERROR_DDE_FAIL
                     : started == SE_ERR_DLLNOTFOUND                             ? ERROR_DLL_NOT_FOUND
                                                                                 : static_cast<DWORD>(started);
        throw Win32Error(code, "Cannot restart the program with \"" + Narrow(path) + "\"");
    }
    ui::ProcessMessages();
    // Only posts the quit: control returns to the caller first.
    ui::Application::Terminate();
}

}  // namespace dw
