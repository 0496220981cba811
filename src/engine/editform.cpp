/*
 * Runs the dialog that shows a drive with its file location and lets the user pick another file.
 * The constructor creates the controls, gives them English texts and wires the clicks; FormCreate
 * swaps in the translations, and Layout places everything. The Save and Cancel buttons only set
 * the modal result, so a chosen path stays in the location box until the caller acts on it.
 */
#include "engine/editform.h"

#include "engine/editformids.h"
#include "engine/writecycle.h"
#include "i18n/language.h"

using namespace dw;
namespace ids = dw::editformids;

namespace {

// Layout in design pixels.
constexpr int kWidth = 460, kHeight = 150;
constexpr int kLabelLeft = 12, kLabelWidth = 100, kBoxLeft = 116, kRowHeight = 23;
constexpr int kRow1 = 12, kRow2 = 46;
constexpr int kBrowseWidth = 84, kBrowseHeight = 25;
constexpr int kButtonWidth = 88, kButtonHeight = 28, kButtonGap = 8, kMargin = 12;

// Windows dialogs use these two ids for Enter and Esc; renumbering either button stops the build
// here.
static_assert(ids::BitBtn1 == IDOK && ids::BitBtn2 == IDCANCEL);

ui::FormParams EditParams(HWND owner) {
    ui::FormParams p = ui::DialogParams(ids::kClass, owner, kWidth, kHeight);
    p.exStyle = WS_EX_DLGMODALFRAME;
    return p;
}

}  // namespace

TFormEdit::TFormEdit(HWND owner, const std::string& driveCaption, const std::string& fileLocation,
                     std::function<std::optional<std::string>()> selectedPath)
    : ui::Form(EditParams(owner)),
      driveLabel_(*this, ids::Label2),
      driveBox_(*this, ids::Edit1, true),
      locationLabel_(*this, ids::Label3),
      locationBox_(*this, ids::Edit2, true),
      Button1(*this, ids::Button1),
      BitBtn1(*this, ids::BitBtn1, BS_DEFPUSHBUTTON),
      BitBtn2(*this, ids::BitBtn2),
      selectedPath_(std::move(selectedPath)) {
    // These English texts are what FormCreate passes to Translate, so they must be set before it
    // runs.
    driveLabel_.SetText("Drive:");
    locationLabel_.SetText("File Location:");
    Button1.SetText("Browse...");
    BitBtn1.SetText("Save");
    BitBtn2.SetText("Cancel");
    driveBox_.SetText(driveCaption);
    locationBox_.SetText(fileLocation);
    // The handlers capture this, so they hold only while the form stays alive at the same address.
    Button1.OnClick = [this] { Button1Click(); };
    BitBtn1.OnClick = [this] { BitBtn1Click(); };
    BitBtn2.OnClick = [this] { BitBtn2Click(); };
    saveDialog_.filter = "Text File (*.txt)|*.txt";  // not translated
    saveDialog_.defaultExtension = "txt";
    // Taking an existing file would overwrite it every interval (and delete it with Auto-Delete):
    // the dialog asks first.
    saveDialog_.overwritePrompt = true;
    OnCreate = [this] { FormCreate(); };
}

void TFormEdit::FormCreate() {
    SetCaption(Translate("Edit"));
    // The two boxes are left out because they hold a drive caption and a path, not words to
    // translate.
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{&driveLabel_, &locationLabel_, &Button1, &BitBtn1, &BitBtn2})
        c->SetText(Translate(c->Text()));
}

void TFormEdit::Layout() {
    driveLabel_.Place(kLabelLeft, kRow1 + 4, kLabelWidth, 18);
    driveBox_.Place(kBoxLeft, kRow1, kWidth - kBoxLeft - kMargin, kRowHeight);
    locationLabel_.Place(kLabelLeft, kRow2 + 4, kLabelWidth, 18);
    // The width is 460 - 116 - 12 - 84 - 8 = 240, so the box ends at 356 and Browse starts 8
    // further on, at 364.
    locationBox_.Place(kBoxLeft, kRow2, kWidth - kBoxLeft - kMargin - kBrowseWidth - kButtonGap, kRowHeight);
    Button1.Place(kWidth - kMargin - kBrowseWidth, kRow2 - 1, kBrowseWidth, kBrowseHeight);
    // Placed from the right edge: Cancel starts at 364 under Browse and shares its width, which
    // puts Save at 268.
    BitBtn1.Place(kWidth - kMargin - kBrowseWidth - kButtonGap - kButtonWidth, kHeight - kMargin - kButtonHeight,
                  kButtonWidth, kButtonHeight);
    BitBtn2.Place(kWidth - kMargin - kBrowseWidth, kHeight - kMargin - kButtonHeight, kBrowseWidth, kButtonHeight);
}

void TFormEdit::Button1Click() {
    // Asked anew at each click; without a callback or a path, no dialog opens.
    std::optional<std::string> path = selectedPath_ ? selectedPath_() : std::nullopt;
    if (!path) return;
    saveDialog_.initialFolder = FolderPart(*path);
    saveDialog_.fileName = *path;
    std::string chosen = ui::SaveFileDialog(Handle(), saveDialog_);
    // An empty result leaves the location as it was.
    if (!chosen.empty()) locationBox_.SetText(chosen);
}

// The caller stores the location for the row selected when Save was pressed (if any).
void TFormEdit::BitBtn1Click() { SetModalResult(IDOK); }

void TFormEdit::BitBtn2Click() { SetModalResult(IDCANCEL); }
