// The file location dialog: shows a drive and its keep-awake file, and lets the user pick another.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/form.h"

class TFormEdit : public ui::Form {
public:
    // `selectedPath` answers the file location of the drive list's selected row at the moment it
    // is asked, or nothing when no row is selected (a refresh may clear the selection while the
    // dialog is open).
    TFormEdit(HWND owner, const std::string& driveCaption, const std::string& fileLocation,
              std::function<std::optional<std::string>()> selectedPath);

    void FormCreate();
    void Button1Click();  // Browse
    void BitBtn1Click();  // Save
    void BitBtn2Click();  // Cancel

    // The location shown when the dialog closed with Save (ModalResult IDOK).
    std::string ChosenPath() const { return locationBox_.Text(); }

    // Controls that the design names by kind and number keep that name where a handler carries it
    // too; the others have names of their own, with the design's beside them.
    ui::Label driveLabel_;     // Label2: "Drive:"
    ui::Edit driveBox_;        // Edit1: the drive
    ui::Label locationLabel_;  // Label3: "File Location:"
    ui::Edit locationBox_;     // Edit2: the file location
    ui::Button Button1;        // Browse...
    ui::Button BitBtn1;        // Save
    ui::Button BitBtn2;        // Cancel
    ui::SaveDialogOptions saveDialog_;  // SaveDialog1: what Browse asks the save dialog for

protected:
    void Layout() override;

private:
    std::function<std::optional<std::string>()> selectedPath_;
};
