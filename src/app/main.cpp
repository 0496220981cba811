// The main window: its controls and menus, start-up, the tray and the command line, the update
// check's hand-off, help, the dialogs and exit, pictures at the window's resolution, and layout.
// The drive list, the write cycle and the options have files of their own beside this one.
#include "app/main.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>

#include "about/about.h"
#include "about/versioninfo.h"
#include "app/mainids.h"
#include "app/links.h"
#include "base/admin.h"
#include "base/files.h"
#include "base/winstr.h"
#include "engine/driveactions.h"
#include "engine/drives.h"
#include "engine/keepawake.h"
#include "i18n/language.h"
#include "i18n/translation.h"
#include "online/checkthread.h"
#include "online/feedback.h"
#include "online/newversion.h"
#include "online/updatestore.h"
#include "settings/identity.h"
#include "settings/servicehost.h"
#include "settings/settings.h"
#include "settings/settingsrules.h"
#include "ui/app.h"
#include "ui/dpi.h"
#include "ui/images.h"

using namespace dw;
namespace ids = dw::mainids;

namespace {

// Layout in design pixels (96 DPI).
constexpr int kClientWidth = 557, kClientHeight = 503;
constexpr int kMinTrackWidth = 420, kMinTrackHeight = 320;
constexpr int kHintHeight = 70;                        // hint panel strip at the top
constexpr int kHintPicture = 64, kHintPictureMargin = 3;
constexpr int kHintTextLeft = 76, kHintTitleTop = 8, kHintTitleHeight = 16, kHintTextTop = 26, kHintTextHeight = 40;
constexpr int kPanelHeight = 84;                       // bottom panel with interval and Start
constexpr int kLabelMaxWidth = 215;                    // the interval label shrinks to fit this
constexpr int kLabelTop = 14, kLabelHeight = 20;
constexpr int kSpinGap = 8, kSpinTop = 10, kSpinWidth = 80, kSpinHeight = 23;
constexpr int kStartTop = 42, kStartWidth = 160, kStartHeight = 32;
constexpr UINT kTrayId = 1;

HICON AppIcon(int px) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, px, px, LR_SHARED));
}

ui::FormParams MainFormParams() {
    ui::FormParams p;
    p.className = ids::kClass;
    p.style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    p.designWidth = kClientWidth;
    p.designHeight = kClientHeight;
    p.icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    return p;
}

}  // namespace

TAppForm::TAppForm()
    : ui::Form(MainFormParams()),
      PanelHint(*this, ids::PanelHint),
      hintPicture_(*this, ids::Image1, &PanelHint),
      LabelHintTitle(*this, ids::LabelHintTitle, 0, &PanelHint),
      LabelHintText(*this, ids::LabelHintText, SS_LEFT, &PanelHint),
      CheckListBox1(*this, ids::CheckListBox1, LVS_NOSORTHEADER, LVS_EX_GRIDLINES),
      bottomPanel_(*this, ids::Panel1),
      intervalLabel_(*this, ids::Label1, SS_RIGHT),
      SpinEdit1(*this, ids::SpinEdit1Edit, ids::SpinEdit1, kIntervalMin, kIntervalMax, kIntervalDefault),
      BitBtn1(*this, ids::BitBtn1),
      statusBar_(*this, ids::StatusBar1),
      Timer1(*this, kIntervalDefault * 1000, false),
      TimerRefreshDrives(*this, 1000, false),  // armed by start-up when Auto-Refresh is on
      TimerParam(*this, 100, false),
      TimerChecker(*this, 1000, true),
      mainMenu_(false),
      fileMenu_(true),
      Exit2(*this, ids::Exit2, "Exit"),
      optionsMenu_(true),
      Autostartatstartup1(*this, ids::Autostartatstartup1, "Auto Run at Startup"),
      StartMinimized1(*this, ids::StartMinimized1, "Minimize at Startup"),
      AutoDeleteTemporaryFile1(*this, ids::AutoDeleteTemporaryFile1, "Auto-Delete Temporary File"),
      AutoHideTemporaryFile1(*this, ids::AutoHideTemporaryFile1, "Auto-Hide Temporary File"),
      RefreshDeviceList1(*this, ids::RefreshDeviceList1, "Auto-Refresh Drive List"),
      MinimizetoSystemTray1(*this, ids::MinimizetoSystemTray1, "Minimize to System Tray"),
      ShowErrors1(*this, ids::ShowErrors1, "Show Errors"),
      ShowWriteTimes1(*this, ids::ShowWriteTimes1, "Show Write Times"),
      PauseOnBattery1(*this, ids::PauseOnBattery1, "Pause on Battery Power"),
      ResettoDefaults1(*this, ids::ResettoDefaults1, "Reset to Defaults"),
      helpMenu_(true),
      Help3(*this, ids::Help3, "Online Help"),
      UpdateNotifications1(*this, ids::UpdateNotifications1, "Update Notifications"),
      Language2(*this, ids::Language2, "Language", "..."),
      SendFeedback2(*this, ids::SendFeedback2, "Send Feedback", "..."),
      About2(*this, ids::About2, "About", "..."),
      trayMenu_(true),
      ShowWindow1(*this, ids::ShowWindow1, "Show Window"),
      Help1(*this, ids::Help1, "Online Help"),
      Language1(*this, ids::Language1, "Language", "..."),
      SendFeedback1(*this, ids::SendFeedback1, "Send Feedback", "..."),
      About1(*this, ids::About1, "About", "..."),
      Exit1(*this, ids::Exit1, "Exit"),
      listMenu_(true),
      ChangeFileLocation1(*this, ids::ChangeFileLocation1, "Change File Location..."),
      Openfolderlocation1(*this, ids::Openfolderlocation1, "Open Folder Location..."),
      OpenFile1(*this, ids::OpenFile1, "Open File"),
      SelectAll1(*this, ids::SelectAll1, "Select All"),
      DeselectAll1(*this, ids::DeselectAll1, "Deselect All"),
      TrayIcon1(*this, kTrayId, [] { return AppIcon(GetSystemMetrics(SM_CXSMICON)); }),
      writeTimeColumn_(CheckListBox1, cycleText_, [this](int designPx) { return Scale(designPx); }) {
    SetUpControls();
    BuildMenus();
    SetMenuBar(mainMenu_);
    CreateFirst(statusBar_);  // the layout goes by its height
    ConnectHandlers();
}

TAppForm::~TAppForm() = default;

void TAppForm::SetUpControls() {
    // The hint panel is white and shown only to administrators (the last step of start-up).
    PanelHint.SetBackground(RGB(255, 255, 255));
    PanelHint.SetVisible(false);
    LabelHintTitle.SetFont(ui::FontSpec{L"Tahoma", 11, true});
    LabelHintTitle.SetText("HINT");
    LabelHintText.SetText("To access mapped network drives, run the program without administrator privileges.");

    CheckListBox1.SetFont(ui::FontSpec{L"Tahoma", 16, false});
    CheckListBox1.AddColumn("Drive", kDriveColumnWidth);
    CheckListBox1.AddColumn("File Location", kClientWidth - kDriveColumnWidth);

    intervalLabel_.SetFont(ui::FontSpec{L"Tahoma", 11, false, 8});  // 8 pt: 11 pixels at 96 DPI
    intervalLabel_.SetText("Disk Write Interval (sec):");
    BitBtn1.SetText("Start");
    TrayIcon1.SetPopupMenu(&trayMenu_);
}

// The handlers of the controls, the timers, the tray icon and the window; the menu items get
// theirs in BuildMenus.
void TAppForm::ConnectHandlers() {
    CheckListBox1.OnClick = [this] { CheckListBox1Click(); };
    CheckListBox1.OnChange = [this] { CheckListBox1Change(); };
    CheckListBox1.OnRightClick = [this] { CheckListBox1MouseDown(); };
    CheckListBox1.OnCellColor = [this](int row, int column) {
        return writeTimeColumn_.CellColor(row, column, running_ && !paused_);
    };
    CheckListBox1.OnCellText = [this](int row, int column) { return writeTimeColumn_.CellText(row, column); };
    CheckListBox1.OnRowTip = [this](int row) { return writeTimeColumn_.RowTip(row); };
    BitBtn1.OnClick = [this] { BitBtn1Click(); };
    SpinEdit1.OnChange = [this] { SpinEdit1Change(); };

    Timer1.OnTimer = [this] { Timer1Timer(); };
    TimerRefreshDrives.OnTimer = [this] { TimerRefreshDrivesTimer(); };
    TimerParam.OnTimer = [this] { TimerParamTimer(); };
    TimerChecker.OnTimer = [this] { TimerCheckerTimer(); };
    TrayIcon1.OnClick = [this] { TrayIcon1Click(); };

    // The pictures of the menus and of the Start button wait until a menu opens or the write cycle
    // starts (EnsurePictures): none of them shows in the first paint.
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnClose = [this] { Exit1Click(); };
    OnMinimize = [this] { ApplicationEvents1Minimize(); };
    OnDpiChanged = [this] { FormAfterMonitorDpiChanged(); };
}

void TAppForm::BuildMenus() {
    fileMenu_.Add(Exit2);
    mainMenu_.AddSubMenu(fileMenu_, "File");

    for (ui::MenuItem* item : {&Autostartatstartup1, &StartMinimized1}) optionsMenu_.Add(*item);
    optionsMenu_.AddSeparator();
    for (ui::MenuItem* item : {&AutoDeleteTemporaryFile1, &AutoHideTemporaryFile1}) optionsMenu_.Add(*item);
    optionsMenu_.AddSeparator();
    for (ui::MenuItem* item : {&RefreshDeviceList1, &MinimizetoSystemTray1, &ShowErrors1, &PauseOnBattery1, &ShowWriteTimes1})
        optionsMenu_.Add(*item);
    optionsMenu_.AddSeparator();
    optionsMenu_.Add(ResettoDefaults1);
    mainMenu_.AddSubMenu(optionsMenu_, "Options");

    helpMenu_.Add(Help3);
    helpMenu_.AddSeparator();
    helpMenu_.Add(UpdateNotifications1);
    helpMenu_.AddSeparator();  // UpdateNotificationsBar
    for (ui::MenuItem* item : {&Language2, &SendFeedback2, &About2}) helpMenu_.Add(*item);
    mainMenu_.AddSubMenu(helpMenu_, "Help");

    trayMenu_.Add(ShowWindow1);
    trayMenu_.AddSeparator();
    for (ui::MenuItem* item : {&Help1, &Language1, &SendFeedback1, &About1}) trayMenu_.Add(*item);
    trayMenu_.AddSeparator();
    trayMenu_.Add(Exit1);
    Exit1.SetDefault(true);

    for (ui::MenuItem* item : {&ChangeFileLocation1, &Openfolderlocation1, &OpenFile1}) listMenu_.Add(*item);
    listMenu_.AddSeparator();
    for (ui::MenuItem* item : {&SelectAll1, &DeselectAll1}) listMenu_.Add(*item);

    // Initial states.
    RefreshDeviceList1.SetChecked(true);
    StartMinimized1.SetEnabled(false);
    UpdateNotifications1.SetChecked(true);
    UpdateNotifications1.SetEnabled(false);
    for (ui::MenuItem* item : {&ChangeFileLocation1, &Openfolderlocation1, &OpenFile1}) item->SetEnabled(false);

    // Handlers.
    Exit2.OnClick = [this] { Exit2Click(); };
    Help3.OnClick = [this] { Help3Click(); };
    UpdateNotifications1.OnClick = [this] { UpdateNotifications1Click(); };
    Language2.OnClick = [this] { Language2Click(); };
    SendFeedback2.OnClick = [this] { SendFeedback2Click(); };
    About2.OnClick = [this] { About2Click(); };
    Autostartatstartup1.OnClick = [this] { Autostartatstartup1Click(); };
    AutoDeleteTemporaryFile1.OnClick = [this] { AutoDeleteTemporaryFile1Click(); };
    ConnectToggles();
    ResettoDefaults1.OnClick = [this] { ResettoDefaults1Click(); };
    ShowWindow1.OnClick = [this] { ShowWindow1Click(); };
    Help1.OnClick = [this] { Help1Click(); };
    Language1.OnClick = [this] { Language1Click(); };
    SendFeedback1.OnClick = [this] { SendFeedback1Click(); };
    About1.OnClick = [this] { About1Click(); };
    Exit1.OnClick = [this] { Exit1Click(); };
    ChangeFileLocation1.OnClick = [this] { ChangeFileLocation1Click(); };
    Openfolderlocation1.OnClick = [this] { Openfolderlocation1Click(); };
    OpenFile1.OnClick = [this] { OpenFile1Click(); };
    SelectAll1.OnClick = [this] { SetAllTicks(true); };
    DeselectAll1.OnClick = [this] { SetAllTicks(false); };
}

// ---- start-up ----

// The whole start-up, in an order that later steps rely on.
void TAppForm::FormCreate() {
    // Identity from the executable's own version block; the caption is not translated.
    AppIdentity = ReadIdentity(ExePath(), ExePath());
    SetCaption(AppFullName());

    // Settings folder and store.
    SettingsDir = ChooseSettingsDir(ExeFolder(), AppCompany(), AppProduct());
    SettingsIni.Open(SettingsDir + Widen(kSettingsFileName));

    // The drive workers, the drive list's first scan, then pending messages once. The list's
    // rows, the stored ticks and file locations on them and the first row selected follow the
    // scan's answer (DriveScanDone); from then on clicks in the list store the ticks.
    listWorker_.Start();
    cycleWorker_.Start();
    GetDriveLetters();
    ui::ProcessMessages();

    // The interval: the spin edit holds it, Timer1's period follows it. Set once here, without the
    // change handler: the value just read is not stored again.
    const StartupSettings startup = ReadStartupSettings(SettingsIni.Store());
    if (startup.interval) SpinEdit1.SetValue(*startup.interval, false);
    Timer1.SetInterval(static_cast<UINT>(IntervalSeconds()) * 1000u);

    // Autostart from the Run key.
    ReadAutostartState();

    // Language, translated captions, and the interval label fitted to its width.
    LoadLanguage(SettingsIni.ReadString(kSectionSettings, kKeyLanguageFile, ""));
    // A language written right to left mirrors this window and every window made after it.
    ui::Application::SetRightToLeft(ActiveLanguage.IsRightToLeft);
    MirrorLayout();
    TranslateCaptions();
    ShrinkToMaximumFontSize(intervalLabel_, ScaleDimension(kLabelMaxWidth));

    // The plain toggles, after the language: the Last Write column takes its translated title.
    ReadToggles();
    ReadAutoDelete(startup);

    // The keyboard works the drive list from the start.
    SetActiveControl(&CheckListBox1);

    // The hint picture at the current resolution.
    LoadHintPicture();

    // Administrators do not see mapped network drives: tell them why.
    if (dw::IsAdministrator()) ShowHintPanel();
}

void TAppForm::TranslateCaptions() {
    auto translate = [](std::string_view text) { return Translate(text); };
    for (int column = 0; column < CheckListBox1.ColumnCount(); ++column)
        CheckListBox1.SetColumnCaption(column, Translate(CheckListBox1.ColumnCaption(column)));
    for (ui::Control* c : std::initializer_list<ui::Control*>{&intervalLabel_, &BitBtn1, &LabelHintTitle, &LabelHintText})
        c->SetText(Translate(c->Text()));
    if (mainMenu_.Translate(translate)) DrawMenuBar(Handle());
    trayMenu_.Translate(translate);
    listMenu_.Translate(translate);
}

void TAppForm::ShowHintPanel() { PanelHint.SetVisible(true); }

void TAppForm::FormShow() {
    Layout();  // the status bar stays at the bottom edge, below the bottom panel
    if (!CommandLineHandled) TimerParam.SetEnabled(true);
}

void TAppForm::TimerParamTimer() {
    TimerParam.SetEnabled(false);
    CommandLineHandled = true;
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::string first = argv && argc > 1 ? Narrow(argv[1]) : std::string();
    if (argv) LocalFree(argv);
    // A restart at which the cycle was running: running again at once, in the window.
    if (IsResumeSwitch(first)) {
        Resume();
        return;
    }
    if (!IsAutoSwitch(first)) return;
    // Runs without a first cycle: the first write comes one interval later.
    SetRunning(true);
    Timer1.SetEnabled(true);
    PauseChanged();
    if (StartMinimized1.Checked()) {
        if (MinimizetoSystemTray1.Checked())
            HideToTray();
        else
            ShowWindow(Handle(), SW_MINIMIZE);
    }
}

// ---- tray ----

void TAppForm::HideToTray() {
    goingToTray_ = true;
    if (!IsIconic(Handle())) ShowWindow(Handle(), SW_MINIMIZE);
    ShowWindow(Handle(), SW_HIDE);
    goingToTray_ = false;
    UpdateTrayTip();
    TrayIcon1.SetVisible(true);
}

void TAppForm::ShowWindow1Click() {
    ShowWindow(Handle(), SW_RESTORE);
    ShowWindow(Handle(), SW_SHOWNORMAL);
    SetForegroundWindow(Handle());
    TrayIcon1.SetVisible(false);
}

void TAppForm::TrayIcon1Click() { ShowWindow1.Click(); }

void TAppForm::ApplicationEvents1Minimize() {
    if (goingToTray_) return;
    if (MinimizetoSystemTray1.Checked()) HideToTray();
}

// ---- update check ----

void TAppForm::TimerCheckerTimer() {
    if (!updateCheck_) {
        updateCheck_ = StartUpdateCheck(RealCheckEnvironment());
        return;
    }
    // Once a second until the check is over (CheckFinished); then its result is taken, once.
    if (!updateCheck_->Ready()) return;
    TimerChecker.SetEnabled(false);
    const CheckResult result = updateCheck_->Take();
    UpdateNotifications1.SetEnabled(true);
    if (result.showUpdateValue == 0) UpdateNotifications1.SetChecked(false);
    if (result.showPopup && !newVer_) {
        newVer_ = std::make_unique<TNewVer>(Handle(), result.latestVersion, result.downloadUrl, result.overPlainHttp);
        newVer_->Create();
    }
}

void TAppForm::UpdateNotifications1Click() {
    // Takes effect from the next run; this run's check is over (the item is enabled only after it).
    UpdateNotifications1.SetChecked(!UpdateNotifications1.Checked());
    StoreShowUpdate(UpdateNotifications1.Checked() ? 1 : 0);
}

// ---- help, dialogs and exit ----

void TAppForm::Help1Click() {
    std::string address = HelpAddress(AppProduct(), ServiceHost());
    ShellExecuteW(GetDesktopWindow(), L"open", Widen(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);  // errors ignored
}

// While a dialog or message box of the main window is open, the window is disabled; the tray menu
// still works then, and its dialog items bring the open one to the front instead of opening a
// second dialog over it.
bool TAppForm::ShowOpenDialog() {
    if (IsWindowEnabled(Handle())) return false;
    HWND open = GetLastActivePopup(Handle());
    if (open && open != Handle()) SetForegroundWindow(open);
    return true;
}

// The dialogs: a new one at each opening, shown modally and destroyed when it closes.
void TAppForm::Language1Click() {
    if (ShowOpenDialog()) return;
    // A running cycle runs on in the new instance (the dialog is modal: nothing stops it meanwhile).
    TTranslateForm dialog(Handle(), [this](const std::string& filename) { SetLanguageFile(filename); },
                          running_ ? std::string(kResumeSwitch) : std::string());
    dialog.ShowModal(Handle());
}

void TAppForm::SendFeedback1Click() {
    if (ShowOpenDialog()) return;
    ShowFeedbackDialog(Handle());
}

void TAppForm::About1Click() {
    if (ShowOpenDialog()) return;
    TAboutBox box(Handle());
    box.ShowModal(Handle());
}

// The main menu's Help items and Exit click the matching tray-menu item.
void TAppForm::Help3Click() { Help1.Click(); }
void TAppForm::Language2Click() { Language1.Click(); }
void TAppForm::SendFeedback2Click() { SendFeedback1.Click(); }
void TAppForm::About2Click() { About1.Click(); }
void TAppForm::Exit2Click() { Exit1.Click(); }

void TAppForm::Exit1Click() {
    // Nothing is saved at exit: every setting reached the disk when it changed.
    TrayIcon1.SetVisible(false);
    ui::Application::Terminate();
}

// ---- resolution ----

int TAppForm::ScaleDimension(int x) const {
    // The form is designed at 96 pixels per inch; the label it sizes is measured at the window's
    // DPI, so the width is scaled by the same.
    return Scale(x);
}

void TAppForm::ShrinkToMaximumFontSize(ui::Label& label, int maxWidth) {
    ui::FontSpec spec = label.Font();
    if (spec.points <= 0) spec.points = MulDiv(spec.height, 72, 96);
    label.SetFont(spec);
    // Each step hands the label a smaller font; the one it had before is let go.
    for (int steps = 0; label.TextExtent().cx > maxWidth && spec.points > 1 && steps < 10001; ++steps) {
        --spec.points;
        label.SetFont(spec);
    }
}

void TAppForm::LoadHintPicture() {
    hintPicture_.SetIcon(nullptr);
    hintIcon_ = ui::LoadIconAtSize(L"HINT", Scale(kHintPicture));
    hintPicture_.SetIcon(hintIcon_.get());
}

void TAppForm::FormAfterMonitorDpiChanged() {
    LoadHintPicture();
    if (picturesDpi_) LoadPictures();
    Layout();
}

// ---- layout and messages ----

void TAppForm::Layout() {
    if (!statusBar_.Handle()) return;
    statusBar_.Resize();
    SIZE client = DesignClientSize();
    int statusHeight = MulDiv(statusBar_.Height(), 96, Dpi());
    int top = 0;
    if (PanelHint.Visible()) {
        PanelHint.Place(0, 0, client.cx, kHintHeight);
        hintPicture_.Place(kHintPictureMargin, kHintPictureMargin, kHintPicture, kHintPicture);
        int textWidth = client.cx - kHintTextLeft - 8;
        LabelHintTitle.Place(kHintTextLeft, kHintTitleTop, textWidth, kHintTitleHeight);
        LabelHintText.Place(kHintTextLeft, kHintTextTop, textWidth, kHintTextHeight);
        top = kHintHeight;
    }
    int panelTop = client.cy - statusHeight - kPanelHeight;
    CheckListBox1.Place(0, top, client.cx, std::max(panelTop - top, 0));
    bottomPanel_.Place(0, panelTop, client.cx, kPanelHeight);
    // Interval label and spin edit on one line, centred; the Start button below them.
    int rowWidth = kLabelMaxWidth + kSpinGap + kSpinWidth;
    int left = (client.cx - rowWidth) / 2;
    intervalLabel_.Place(left, panelTop + kLabelTop, kLabelMaxWidth, kLabelHeight);
    SpinEdit1.Place(left + kLabelMaxWidth + kSpinGap, panelTop + kSpinTop, kSpinWidth, kSpinHeight);
    BitBtn1.Place((client.cx - kStartWidth) / 2, panelTop + kStartTop, kStartWidth, kStartHeight);
    FitListColumns();
}

LRESULT TAppForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (TrayIcon1.HandleMessage(msg, wp, lp)) return 0;
    switch (msg) {
    case WM_DESTROY:
        TrayIcon1.SetVisible(false);
        ui::Application::Terminate();
        return 0;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lp);
        info->ptMinTrackSize.x = Scale(kMinTrackWidth);
        info->ptMinTrackSize.y = Scale(kMinTrackHeight);
        return 0;
    }
    case kDriveScanDone:
        DriveScanDone(DriveWorker::Taken<DriveScan>(lp));
        return 0;
    case kWriteStepDone:
        WriteStepDone(DriveWorker::Taken<WriteStep>(lp));
        return 0;
    case kOpenActionDone:
        OpenActionDone(DriveWorker::Taken<OpenAction>(lp));
        return 0;
    case WM_POWERBROADCAST:
        // Windows says when the power source changes; the next cycle looks again anyway.
        if (wp == PBT_APMPOWERSTATUSCHANGE) PauseChanged();
        return TRUE;
    case WM_INITMENU:  // a menu of this window (menu bar, tray or list menu) is about to open
        EnsurePictures();
        break;
    case WM_CONTEXTMENU:
        if (reinterpret_cast<HWND>(wp) == CheckListBox1.Handle()) {
            PopupListMenu(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
            return 0;
        }
        break;
    default:
        break;
    }
    return ui::Form::HandleMessage(msg, wp, lp);
}
