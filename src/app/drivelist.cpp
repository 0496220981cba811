// The main window's drive list: following the system's drives (asked on the list's worker),
// stored ticks and file locations, the list's context menu and its columns' widths.
#include "app/main.h"

#include <algorithm>

#include "engine/driveactions.h"
#include "engine/drives.h"
#include "engine/driverows.h"
#include "engine/editform.h"
#include "engine/storedticks.h"
#include "i18n/language.h"
#include "settings/identity.h"
#include "settings/settings.h"
#include "settings/settingsrules.h"
#include "ui/app.h"

using namespace dw;

// ---- drive list ----

// The drives are asked on the list's worker; the rows stay as they are meanwhile. A scan that
// has not answered yet is not started again.
void TAppForm::GetDriveLetters() {
    if (scanning_) return;
    auto scan = std::make_unique<DriveScan>();
    for (int i = 0; i < CheckListBox1.RowCount(); ++i) {
        std::string caption = CheckListBox1.RowText(i, 0);
        scan->rowLetters += caption.empty() ? '\0' : caption[0];
    }
    listWorker_.Post(Handle(), kDriveScanDone, std::move(scan));
    scanning_ = true;
}

// A scan's answer: the rows rebuilt when the ready letters differ (with the ticks they have now),
// then the stored ticks and file locations applied again. The first answer also ends the start-up
// of the list: from then on clicks in the list store the ticks, and the first row is selected.
void TAppForm::DriveScanDone(std::unique_ptr<DriveScan> scan) {
    scanning_ = false;
    if (scan->changed) {
        std::vector<DriveRow> current;
        for (int i = 0; i < CheckListBox1.RowCount(); ++i)
            current.push_back(DriveRow{CheckListBox1.RowText(i, 0), {}, CheckListBox1.Checked(i)});
        const std::vector<DriveRow> rows = BuildRows(*scan->changed, TickedLetters(current), AppCompany());
        ui::ListUpdate update(CheckListBox1);
        SendMessageW(CheckListBox1.Handle(), WM_SETREDRAW, FALSE, 0);
        CheckListBox1.Clear();
        for (const DriveRow& row : rows) {
            int index = CheckListBox1.AddRow(row.caption);
            CheckListBox1.SetRowText(index, 1, row.path);
            if (row.ticked) CheckListBox1.SetChecked(index, true);
        }
        SendMessageW(CheckListBox1.Handle(), WM_SETREDRAW, TRUE, 0);
        InvalidateRect(CheckListBox1.Handle(), nullptr, TRUE);
        CheckListBox1Change();  // a rebuild leaves no row selected
    }
    RestoreStoredTicks();
    if (!TicksRestored) {
        TicksRestored = true;
        if (CheckListBox1.RowCount() > 0) CheckListBox1.SelectRow(0);
        if (resumeWanted_) Resume();
    }
}

void TAppForm::TimerRefreshDrivesTimer() { GetDriveLetters(); }

void TAppForm::RestoreStoredTicks() {
    std::vector<DriveRow> rows;
    for (int i = 0; i < CheckListBox1.RowCount(); ++i)
        rows.push_back(DriveRow{CheckListBox1.RowText(i, 0), CheckListBox1.RowText(i, 1), CheckListBox1.Checked(i)});
    std::vector<DriveRow> wanted = rows;
    ApplyStoredTicks(wanted, SettingsIni.Store());
    ui::ListUpdate update(CheckListBox1);
    for (size_t i = 0; i < rows.size(); ++i) {
        int row = static_cast<int>(i);
        if (wanted[i].ticked != rows[i].ticked) CheckListBox1.SetChecked(row, wanted[i].ticked);
        if (wanted[i].path != rows[i].path) CheckListBox1.SetRowText(row, 1, wanted[i].path);
    }
}

void TAppForm::CheckListBox1Click() {
    CheckListBox1.Invalidate();  // an unticked drive's Last Write cell is greyed
    if (!TicksRestored) return;
    std::string letters;
    for (int i = 0; i < CheckListBox1.RowCount(); ++i)
        if (CheckListBox1.Checked(i)) letters += CheckListBox1.RowText(i, 0).substr(0, 1);
    SettingsIni.WriteString(kSectionSettings, kKeyDrive, letters);
    SettingsIni.Flush();
}

void TAppForm::CheckListBox1Change() {
    bool selected = CheckListBox1.SelectedRow() >= 0;
    for (ui::MenuItem* item : {&ChangeFileLocation1, &Openfolderlocation1, &OpenFile1}) item->SetEnabled(selected);
}

// The right button went down on the list: the row that has the focus now (the list view focuses
// the row under the pointer) is the one Open File and Open Folder Location act on.
void TAppForm::CheckListBox1MouseDown() { PopupRowIndex = CheckListBox1.FocusedRow(); }

void TAppForm::PopupListMenu(int screenX, int screenY) {
    if (screenX == -1 && screenY == -1) {
        // Opened from the keyboard: show the menu at the selected row, or at the list's corner.
        RECT r{};
        int row = CheckListBox1.SelectedRow();
        if (row < 0 || !ListView_GetItemRect(CheckListBox1.Handle(), row, &r, LVIR_LABEL))
            GetClientRect(CheckListBox1.Handle(), &r);
        POINT pt{r.left + Scale(8), r.bottom};
        ClientToScreen(CheckListBox1.Handle(), &pt);
        screenX = pt.x;
        screenY = pt.y;
    }
    listMenu_.Popup(Handle(), screenX, screenY);
}

// ---- context menu of the drive list ----

void TAppForm::ChangeFileLocation1Click() {
    int row = CheckListBox1.SelectedRow();
    if (row < 0) return;
    TFormEdit dialog(Handle(), CheckListBox1.RowText(row, 0), CheckListBox1.RowText(row, 1),
                     [this]() -> std::optional<std::string> {
                         int selected = CheckListBox1.SelectedRow();
                         if (selected < 0) return std::nullopt;
                         return CheckListBox1.RowText(selected, 1);
                     });
    if (dialog.ShowModal(Handle()) != IDOK) return;
    // Save: the row selected now takes the location (a refresh may have cleared the selection).
    row = CheckListBox1.SelectedRow();
    if (row < 0) return;
    std::string location = dialog.ChosenPath();
    CheckListBox1.SetRowText(row, 1, location);
    SettingsIni.WriteString(kSectionFileLocations, CheckListBox1.RowText(row, 0).substr(0, 1), location);
    SettingsIni.Flush();
}

// Open File and Open Folder Location look at the drive on a thread of their own each: a drive
// that does not answer holds up neither the window nor the other drives.
void TAppForm::OpenFile1Click() {
    if (PopupRowIndex < 0 || PopupRowIndex >= CheckListBox1.RowCount()) return;
    DriveWorker::RunAlone(Handle(), kOpenActionDone,
                          std::make_unique<OpenAction>(OpenAction::Kind::Notepad, Handle(),
                                                       CheckListBox1.RowText(PopupRowIndex, 1)));
}

void TAppForm::Openfolderlocation1Click() {
    if (PopupRowIndex < 0 || PopupRowIndex >= CheckListBox1.RowCount()) return;
    DriveWorker::RunAlone(Handle(), kOpenActionDone,
                          std::make_unique<OpenAction>(OpenAction::Kind::Explorer, Handle(),
                                                       CheckListBox1.RowText(PopupRowIndex, 1)));
}

void TAppForm::OpenActionDone(std::unique_ptr<OpenAction> action) {
    if (action->opened) return;
    if (action->kind == OpenAction::Kind::Notepad)
        ui::MessageBox(Handle(), Translate("File not found!") + "\r\r" + action->path, Translate("Open File"),
                       MB_OK | MB_ICONERROR);
    else
        MessageBeep(MB_OK);
}

void TAppForm::SetAllTicks(bool ticked) {
    {
        ui::ListUpdate update(CheckListBox1);
        for (int i = 0; i < CheckListBox1.RowCount(); ++i) CheckListBox1.SetChecked(i, ticked);
    }
    CheckListBox1Click();
}

// ---- columns ----

void TAppForm::FitListColumns() {
    if (!CheckListBox1.Handle()) return;
    RECT rc{};
    GetClientRect(CheckListBox1.Handle(), &rc);
    int first = Scale(kDriveColumnWidth);
    int last = writeTimeColumn_.Width();  // Last Write, 0 when not shown
    CheckListBox1.SetColumnWidth(0, first);
    CheckListBox1.SetColumnWidth(1, std::max<int>(rc.right - first - last, Scale(kMinFileColumnWidth)));
    if (last) CheckListBox1.SetColumnWidth(2, last);
}
