#include "app/main.h"

#include <shlobj.h>

#include "app/identity.h"
#include "app/ids.h"
#include "base/winstr.h"
#include "engine/driverows.h"
#include "engine/drives.h"
#include "ui/app.h"
#include "ui/dpi.h"
#include "ui/images.h"

using namespace dw;

TAppForm* AppForm = nullptr;

namespace {

constexpr int kClientWidth = 557;
constexpr int kClientHeight = 503;
constexpr int kHintHeight = 70;
constexpr int kPanelHeight = 84;
constexpr int kDriveColumnWidth = 150;

ui::FormParams MainFormParams() {
    ui::FormParams p;
    p.className = ids::kMainClass;
    p.style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    p.designWidth = kClientWidth;
    p.designHeight = kClientHeight;
    p.icon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
    return p;
}

}  // namespace

TAppForm::TAppForm()
    : ui::Form(MainFormParams()),
      PanelHint(*this, ids::PanelHint, RGB(255, 255, 255)),
      Image1(*this, ids::Image1),
      LabelHintTitle(*this, ids::LabelHintTitle),
      LabelHintText(*this, ids::LabelHintText),
      CheckListBox1(*this, ids::CheckListBox1, LVS_NOSORTHEADER, LVS_EX_GRIDLINES),
      Panel1(*this, ids::Panel1),
      Label1(*this, ids::Label1, SS_RIGHT),
      SpinEdit1(*this, ids::SpinEdit1Edit, ids::SpinEdit1, 10, 9999, 30),
      BitBtn1(*this, ids::BitBtn1),
      StatusBar1(*this, ids::StatusBar1),
      TimerRefreshDrives(*this, 1000, true),
      MainMenu1(false),
      File1(true),
      Exit2(*this, ids::Exit2, "Exit") {
    AppForm = this;

    PanelHint.SetVisible(false);
    Image1.SetVisible(false);
    LabelHintTitle.SetVisible(false);
    LabelHintText.SetVisible(false);
    LabelHintTitle.SetBackground(RGB(255, 255, 255));
    LabelHintText.SetBackground(RGB(255, 255, 255));
    LabelHintTitle.SetFont(ui::FontSpec{L"Tahoma", 11, true});
    LabelHintTitle.SetText("HINT");
    LabelHintText.SetText("To access mapped network drives, run the program without administrator privileges.");

    CheckListBox1.SetFont(ui::FontSpec{L"Tahoma", 16, false});
    CheckListBox1.AddColumn("Drive", kDriveColumnWidth);
    CheckListBox1.AddColumn("File Location", 300);

    Label1.SetText("Disk Write Interval (sec):");
    BitBtn1.SetText("Start");

    TimerRefreshDrives.OnTimer = [this] { TimerRefreshDrivesTimer(); };
    OnClose = [this] { Exit1Click(); };

    BuildMenus();
    SetDesignClientSize(kClientWidth, kClientHeight, true);
    Layout();
}

TAppForm::~TAppForm() { AppForm = nullptr; }

void TAppForm::BuildMenus() {
    Exit2.OnClick = [this] { Exit1Click(); };
    File1.Add(Exit2);
    MainMenu1.AddSubMenu(File1, "File");
    MainMenu1.AttachTo(Handle());
}

void TAppForm::FormCreate() {
    // 1-3. Identity from the executable's own version block; the caption is not translated.
    gIdentity = ReadIdentity(ExePath(), ExePath());
    SetCaption(AppFullName());

    // 4-5. Settings folder and store: opened with the settings store.

    // 6. The drive list, then pending messages once.
    GetDriveLetters();
    ui::ProcessMessages();

    // 7-10. Stored ticks, interval and the options the write cycle reads: with the settings store.

    // 11. The first row becomes the selected row.
    if (CheckListBox1.RowCount() > 0) CheckListBox1.SelectRow(0);

    // 12-16. Autostart, language, translated captions and the remaining options: with the
    // language files and the option menus.

    // 17. The hint picture at the current resolution.
    HighDPIImageYukle();

    // 18. Administrators do not see mapped network drives: tell them why.
    if (IsUserAnAdmin()) {
        PanelHint.SetVisible(true);
        Image1.SetVisible(true);
        LabelHintTitle.SetVisible(true);
        LabelHintText.SetVisible(true);
        Layout();
    }
}

void TAppForm::GetDriveLetters() {
    std::string rowLetters;
    std::string tickedLetters;
    for (int i = 0; i < CheckListBox1.RowCount(); ++i) {
        std::string caption = CheckListBox1.RowText(i, 0);
        char letter = caption.empty() ? '\0' : caption[0];
        rowLetters += letter;
        if (CheckListBox1.Checked(i)) tickedLetters += letter;
    }

    std::string roots = LogicalDriveLetters();
    std::string readyLetters;
    for (char letter : roots)
        if (IsDriveReady(letter)) readyLetters += letter;
    if (readyLetters == rowLetters) return;

    std::vector<ReadyDrive> ready;
    for (char letter : roots)
        if (IsDriveReady(letter)) ready.push_back(ReadyDrive{letter, ReadVolumeLabel(letter)});
    std::vector<DriveRow> rows = BuildRows(ready, tickedLetters, AppCompany());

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
}

void TAppForm::TimerRefreshDrivesTimer() {
    GetDriveLetters();
    // The stored ticks and file locations are applied again here by the settings store.
}

int TAppForm::ScaleDimension(int x) const { return MulDiv(x, ui::ScreenDpi(), Dpi()); }

void TAppForm::HighDPIImageYukle() {
    Image1.SetBitmap(nullptr);
    int px = Scale(64);
    dw::UniqueIcon icon = ui::LoadIconAtSize(L"HINT", px);
    hintBitmap_ = ui::IconToBitmap(icon.get(), px, RGB(255, 255, 255));
    Image1.SetBitmap(hintBitmap_.get());
}

void TAppForm::Exit1Click() {
    // Nothing is saved at exit: every setting reached the disk when it changed.
    ui::Application::Terminate();
}

void TAppForm::FitListColumns() {
    RECT rc{};
    GetClientRect(CheckListBox1.Handle(), &rc);
    int first = Scale(kDriveColumnWidth);
    CheckListBox1.SetColumnWidth(0, first);
    CheckListBox1.SetColumnWidth(1, std::max<int>(rc.right - first, Scale(50)));
}

void TAppForm::Layout() {
    if (!CheckListBox1.Handle()) return;
    StatusBar1.Resize();
    SIZE client = DesignClientSize();
    int statusHeight = MulDiv(StatusBar1.Height(), 96, Dpi());
    int top = 0;
    if (PanelHint.Visible()) {
        PanelHint.Place(0, 0, client.cx, kHintHeight);
        Image1.Place(3, 3, 64, 64);
        LabelHintTitle.Place(76, 8, client.cx - 84, 16);
        LabelHintText.Place(76, 26, client.cx - 84, 40);
        top = kHintHeight;
    }
    int panelTop = client.cy - statusHeight - kPanelHeight;
    CheckListBox1.Place(0, top, client.cx, std::max(panelTop - top, 0));
    Panel1.Place(0, panelTop, client.cx, kPanelHeight);
    // Interval label and spin edit on one line, centred; the Start button below them.
    int rowWidth = 215 + 8 + 80;
    int left = (client.cx - rowWidth) / 2;
    Label1.Place(left, panelTop + 14, 215, 18);
    SpinEdit1.PlaceSpin(left + 223, panelTop + 10, 80, 23);
    BitBtn1.Place((client.cx - 160) / 2, panelTop + 42, 160, 32);
    FitListColumns();
}

LRESULT TAppForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) {
        ui::Application::Terminate();
        return 0;
    }
    if (msg == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lp);
        info->ptMinTrackSize.x = Scale(420);
        info->ptMinTrackSize.y = Scale(320);
        return 0;
    }
    return ui::Form::HandleMessage(msg, wp, lp);
}
