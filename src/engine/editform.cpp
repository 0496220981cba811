#include "engine/editform.h"

#include "app/main.h"
#include "settings/settings.h"
#include "settings/settingsrules.h"
#include "engine/writecycle.h"
#include "i18n/language.h"
#include "ui/dialogs.h"

using namespace dw;

namespace {

constexpr int kWidth = 460;
constexpr int kHeight = 150;

enum : int { kLabel2 = 201, kEdit1, kLabel3, kEdit2, kButton1, kBitBtn1 = IDOK, kBitBtn2 = IDCANCEL };

ui::FormParams EditParams(HWND owner) {
    ui::FormParams p;
    p.className = L"TFormEdit";
    p.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    p.exStyle = WS_EX_DLGMODALFRAME;
    p.designWidth = kWidth;
    p.designHeight = kHeight;
    p.owner = owner;
    return p;
}

}  // namespace

TFormEdit::TFormEdit(HWND owner)
    : ui::Form(EditParams(owner)),
      Label2(*this, kLabel2),
      Edit1(*this, kEdit1, true),
      Label3(*this, kLabel3),
      Edit2(*this, kEdit2, true),
      Button1(*this, kButton1),
      BitBtn1(*this, kBitBtn1, BS_DEFPUSHBUTTON),
      BitBtn2(*this, kBitBtn2) {
    Button1.OnClick = [this] { Button1Click(); };
    BitBtn1.OnClick = [this] { BitBtn1Click(); };
    BitBtn2.OnClick = [this] { BitBtn2Click(); };
    SaveDialog1.filter = "Text File (*.txt)|*.txt";  // not translated
    SaveDialog1.defaultExtension = "txt";
    SaveDialog1.overwritePrompt = false;
    FormCreate();
    Layout();
}

void TFormEdit::FormCreate() {
    SetCaption(Translate("Edit"));
    Label2.SetText(Translate("Drive:"));
    Label3.SetText(Translate("File Location:"));
    Button1.SetText(Translate("Browse..."));
    BitBtn1.SetText(Translate("Save"));
    BitBtn2.SetText(Translate("Cancel"));
}

void TFormEdit::Layout() {
    Label2.Place(12, 16, 100, 18);
    Edit1.Place(116, 12, kWidth - 128, 23);
    Label3.Place(12, 50, 100, 18);
    Edit2.Place(116, 46, kWidth - 128 - 92, 23);
    Button1.Place(kWidth - 96, 45, 84, 25);
    BitBtn1.Place(kWidth - 192, kHeight - 40, 88, 28);
    BitBtn2.Place(kWidth - 96, kHeight - 40, 84, 28);
}

LRESULT TFormEdit::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    // Read-only boxes are drawn grey (the system does that for read-only edits).
    return ui::Form::HandleMessage(msg, wp, lp);
}

void TFormEdit::Button1Click() {
    int row = AppForm->CheckListBox1.SelectedRow();
    if (row < 0) return;
    std::string path = AppForm->CheckListBox1.RowText(row, 1);
    SaveDialog1.initialFolder = FolderPart(path);
    SaveDialog1.fileName = path;
    std::string chosen = ui::SaveFileDialog(Handle(), SaveDialog1);
    if (!chosen.empty()) Edit2.SetText(chosen);
}

void TFormEdit::BitBtn1Click() {
    int row = AppForm->CheckListBox1.SelectedRow();
    if (row >= 0) {
        std::string location = Edit2.Text();
        AppForm->CheckListBox1.SetRowText(row, 1, location);
        std::string caption = AppForm->CheckListBox1.RowText(row, 0);
        SettingsIni.WriteString(kSectionFileLocations, caption.substr(0, 1), location);
        SettingsIni.Flush();
    }
    SetModalResult(IDOK);
}

void TFormEdit::BitBtn2Click() { SetModalResult(IDCANCEL); }
