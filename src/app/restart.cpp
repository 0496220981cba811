/*
 * Restarts the program by writing a batch file, handing it to the shell and ending this process.
 * RestartApplication neither asks the user nor flushes settings, so callers run ConfirmRestart and
 * store their changes first.
 */
#include "app/restart.h"

#include <shellapi.h>

#include "app/identity.h"
#include "app/settings.h"
#include "app/settingsrules.h"
#include "base/winstr.h"
#include "i18n/language.h"
#include "ui/app.h"
#include "ui/dialogs.h"

namespace dw {

bool IsVistaOrLater() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // A failed query counts as Vista or later, so the batch text then gets its timeout line.
    if (!GetVersionExW(&info)) return true;
#pragma GCC diagnostic pop
    return info.dwMajorVersion >= 6;
}

void RestartApplication(HWND owner) {
    std::wstring path = SettingsDir + Widen(kStartBatFileName);
    ReplaceFileContents(path, ToAnsi(StartBatText(Narrow(ExePath()), IsVistaOrLater())));
    ui::ProcessMessages();
    ShellExecuteW(owner, L"open", path.c_str(), nullptr, SettingsDir.c_str(), SW_HIDE);
    ui::ProcessMessages();
    ui::Application::Terminate();
}

bool ConfirmRestart(HWND owner) {
    int answer = ui::MessageDialogWithCaptions(owner, Translate("Restart Application?"), ui::DialogType::Confirmation,
                                               MB_YESNO, Translate("Confirmation"),
                                               {Translate("Yes"), Translate("No")});
    // Any answer other than Yes counts as a refusal.
    return answer == IDYES;
}

}  // namespace dw
