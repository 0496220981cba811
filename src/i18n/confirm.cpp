/*
 * Asks for consent to a restart in the user's language; an answer other than Yes, however the box
 * was closed, counts as a refusal.
 */
#include "i18n/confirm.h"

#include "i18n/language.h"
#include "ui/dialogs.h"

namespace dw {

bool ConfirmRestart(HWND owner) {
    int answer = ui::MessageDialogWithCaptions(owner, Translate("Restart Application?"), ui::DialogType::Confirmation,
                                               MB_YESNO, Translate("Confirmation"),
                                               {Translate("Yes"), Translate("No")});
    return answer == IDYES;
}

}  // namespace dw
