// The file location dialog: shows a drive and its keep-awake file, and lets the user pick another.
#pragma once

#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/form.h"

class TFormEdit : public ui::Form {
public:
    explicit TFormEdit(HWND owner);

    void FormCreate();
    void Button1Click();  // Browse
    void BitBtn1Click();  // Save
    void BitBtn2Click();  // Cancel

    ui::Label Label2;
    ui::Edit Edit1;
    ui::Label Label3;
    ui::Edit Edit2;
    ui::Button Button1;
    ui::Button BitBtn1;
    ui::Button BitBtn2;
    ui::SaveDialogOptions SaveDialog1;

protected:
    void Layout() override;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
};
