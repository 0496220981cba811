/*
 * Asks before a restart and carries it out: the batch file is written, then opened, and only then
 * does this instance end, so an exception from either earlier step skips Terminate.
 */
#include "i18n/restart.h"

#include "i18n/language.h"
#include "ui/app.h"
#include "ui/dialogs.h"

namespace dw {

bool ConfirmRestart(HWND owner) {
    int answer = ui::MessageDialogWithCaptions(owner, Translate("Restart Application?"), ui::DialogType::Confirmation,
                                               MB_YESNO, Translate("Confirmation"),
                                               {Translate("Yes"), Translate("No")});
    // Any result other than IDYES counts as a refusal.
    return answer == IDYES;
}

void RestartApplication(HWND owner, const RestartTranslate& translate, std::string_view arguments) {
    std::wstring path = WriteStartBat(translate, arguments);
    ui::ProcessMessages();
    OpenStartBat(owner, path, translate);
    ui::ProcessMessages();
    ui::Application::Terminate();
}

}  // namespace dw
