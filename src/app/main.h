// The main window: drive list, interval, Start button, status bar, menus and tray icon.
// Construct it, then Create() it: the creation handler FormCreate runs the start-up.
#pragma once

#include <windows.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/handle.h"
#include "engine/cyclecourse.h"
#include "engine/driveworker.h"
#include "app/writetimecolumn.h"
#include "i18n/language.h"
#include "settings/autostart.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/lists.h"
#include "ui/menu.h"
#include "ui/timer.h"
#include "ui/tray.h"

namespace dw {
template <typename T>
class HandOff;
struct CheckResult;
struct DriveScan;
struct FlagOption;
struct OpenAction;
struct StartupSettings;
struct WriteStep;
}
class TNewVer;

class TAppForm : public ui::Form {
public:
    TAppForm();
    ~TAppForm() override;  // the update popup goes with the window

    // Start-up, in its fixed order (the form's creation handler).
    void FormCreate();
    void FormShow();

    // Drive list. GetDriveLetters hands a scan of the drives to the list's worker (unless one is
    // still going); DriveScanDone applies its answer.
    void GetDriveLetters();
    void DriveScanDone(std::unique_ptr<dw::DriveScan> scan);
    void TimerRefreshDrivesTimer();
    void RestoreStoredTicks();  // RegKayitliDiskleriCheckedYap: ticks and file locations from the settings
    void CheckListBox1Click();
    void CheckListBox1Change();
    void CheckListBox1MouseDown();

    // Write cycle. A cycle hands one drive's step at a time to the cycle's worker; WriteStepDone
    // applies its answer and hands over the next.
    void BitBtn1Click();
    void Timer1Timer();
    void WriteStepDone(std::unique_ptr<dw::WriteStep> step);
    void SpinEdit1Change();

    // Options. The plain toggles (Minimize at Startup, Auto-Hide, Auto-Refresh, Minimize to System
    // Tray, Show Errors, Show Write Times, Pause on Battery Power) are rows of the option table
    // (options.cpp), whose click handler ToggleClick serves them all.
    void Autostartatstartup1Click();
    void AutoDeleteTemporaryFile1Click();
    void ResettoDefaults1Click();

    // Tray and command line.
    void HideToTray();  // SistemTepsisineKucult
    void ShowWindow1Click();
    void TrayIcon1Click();
    void ApplicationEvents1Minimize();
    void TimerParamTimer();

    // Update check.
    void TimerCheckerTimer();
    void UpdateNotifications1Click();

    // Help, dialogs, exit.
    void Help1Click();
    void Help3Click();
    void Language1Click();
    void Language2Click();
    void SendFeedback1Click();
    void SendFeedback2Click();
    void About1Click();
    void About2Click();
    void Exit1Click();
    void Exit2Click();

    // Context menu of the drive list.
    void ChangeFileLocation1Click();
    void OpenFile1Click();
    void Openfolderlocation1Click();
    void OpenActionDone(std::unique_ptr<dw::OpenAction> action);
    // Ticks (Select All, the design's SelectAll1Click) or unticks (Deselect All,
    // DeselectAll1Click) every row, and stores the ticks.
    void SetAllTicks(bool ticked);

    // Language choice made by the language dialog; takes effect at the next start.
    void SetLanguageFile(const std::string& filename);

    // High resolutions.
    int ScaleDimension(int x) const;
    void ShrinkToMaximumFontSize(ui::Label& label, int maxWidth);
    void LoadHintPicture();  // HighDPIImageYukle: the hint picture at the window's resolution
    void FormAfterMonitorDpiChanged();

    // Controls that the design names by kind and number keep that name where handlers carry it
    // too (CheckListBox1Click, BitBtn1Click, Timer1Timer, the menu items' Click handlers); the
    // others have names of their own, with the design's name beside them.
    ui::Panel PanelHint;
    ui::Image hintPicture_;  // Image1
    ui::Label LabelHintTitle;
    ui::Label LabelHintText;
    ui::ListView CheckListBox1;  // the drive list, a list view with check boxes
    ui::Panel bottomPanel_;      // Panel1
    ui::Label intervalLabel_;    // Label1: "Disk Write Interval (sec):"
    ui::SpinEdit SpinEdit1;      // the interval
    ui::Button BitBtn1;          // Start / STOP
    ui::StatusBar statusBar_;    // StatusBar1: the time of the last cycle

    ui::Timer Timer1;  // the write cycle
    ui::Timer TimerRefreshDrives;
    ui::Timer TimerParam;
    ui::Timer TimerChecker;

    // Main menu.
    ui::Menu mainMenu_;  // MainMenu1
    ui::Menu fileMenu_;  // File1
    ui::MenuItem Exit2;
    ui::Menu optionsMenu_;  // Options1
    ui::MenuItem Autostartatstartup1;
    ui::MenuItem StartMinimized1;
    ui::MenuItem AutoDeleteTemporaryFile1;
    ui::MenuItem AutoHideTemporaryFile1;
    ui::MenuItem RefreshDeviceList1;
    ui::MenuItem MinimizetoSystemTray1;
    ui::MenuItem ShowErrors1;
    ui::MenuItem ShowWriteTimes1;
    ui::MenuItem PauseOnBattery1;
    ui::MenuItem ResettoDefaults1;
    ui::Menu helpMenu_;  // Help2
    ui::MenuItem Help3;
    ui::MenuItem UpdateNotifications1;
    ui::MenuItem Language2;
    ui::MenuItem SendFeedback2;
    ui::MenuItem About2;

    // Tray menu.
    ui::Menu trayMenu_;  // PopupMenu1
    ui::MenuItem ShowWindow1;
    ui::MenuItem Help1;
    ui::MenuItem Language1;
    ui::MenuItem SendFeedback1;
    ui::MenuItem About1;
    ui::MenuItem Exit1;

    // Context menu of the drive list.
    ui::Menu listMenu_;  // PopupMenu2
    ui::MenuItem ChangeFileLocation1;
    ui::MenuItem Openfolderlocation1;
    ui::MenuItem OpenFile1;
    ui::MenuItem SelectAll1;
    ui::MenuItem DeselectAll1;

    ui::TrayIcon TrayIcon1;

    bool TicksRestored = false;
    int PopupRowIndex = 0;  // -1: no row had the focus at the last right click
    bool CommandLineHandled = false;

protected:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    void Layout() override;

private:
    void SetUpControls();
    void BuildMenus();
    void ConnectHandlers();
    void TranslateCaptions();
    // The option table: each plain toggle's menu item, its flag (key and rule for other values)
    // and what it switches besides its tick (nullptr: nothing; the cycle reads the tick).
    struct Toggle {
        ui::MenuItem TAppForm::*item;
        const dw::FlagOption& flag;
        void (TAppForm::*effect)(bool on);
    };
    static const Toggle kToggles[];
    void ConnectToggles();
    // The ticks of the settings read at start-up.
    void ReadToggles();
    void ReadAutoDelete(const dw::StartupSettings& s);
    void ReadAutostartState();
    void ToggleClick(const Toggle& toggle);
    void RefreshDrivesSwitched(bool on);  // TimerRefreshDrives on or off
    void SetRunning(bool running);
    // Pause on Battery Power: the cycle writes nothing while the computer runs on battery power.
    // PauseChanged looks at the power state again and shows the pause at once.
    bool CyclePausedNow() const;
    void PauseChanged(bool = false);
    void ShowPause(bool paused);
    // The tray icon's tip: AppFullName, and with Show Write Times on the cycle's state below it.
    void UpdateTrayTip();
    // Running again after a restart that the cycle was running at (kResumeSwitch): the first cycle
    // at once, once the stored ticks are on the rows.
    void Resume();
    // The write cycle's course: a new cycle, the next row's step, the end of the cycle.
    void BeginCycle();
    void ServeNextRow();
    void EndCycle();
    // The interval the spin edit shows, in seconds (a text that is no number counts as the least).
    int IntervalSeconds() const;
    void ShowHintPanel();
    void LoadPictures();
    void EnsurePictures();  // the menu and button pictures at the window's DPI, made when first needed
    // The drive list's columns fitted to its width: Drive at its design width, Last Write as wide
    // as it needs, File Location the rest.
    void FitListColumns();
    static constexpr int kDriveColumnWidth = 150, kMinFileColumnWidth = 50;  // design pixels
    // The drive list's Last Write column (Show Write Times) and the tray tip's state with it.
    void WriteTimesSwitched(bool on);
    void PopupListMenu(int screenX, int screenY);
    bool ShowOpenDialog();

    dw::AutostartEntry autostart_;  // its key stays open for the whole run
    dw::UniqueIcon hintIcon_;
    dw::UniqueIcon runningIcon_;
    std::map<std::wstring, dw::UniqueBitmap> menuBitmaps_;
    int picturesDpi_ = 0;  // the DPI the menu and button pictures were made for; 0: not made yet
    // The update check's hand-off; empty until the first TimerChecker tick starts the check
    // (CheckStarted).
    std::shared_ptr<dw::HandOff<dw::CheckResult>> updateCheck_;
    // The update popup: made once by the hand-off, hidden when closed, kept for the rest of the run.
    std::unique_ptr<TNewVer> newVer_;
    bool goingToTray_ = false;
    bool running_ = false;  // the write cycle runs: the Start button says "STOP"
    bool paused_ = false;   // running, but the cycle writes nothing: on battery power
    bool resumeWanted_ = false;  // Resume waits for the stored ticks

    // The drive calls run on workers, never on this thread; each hands its finished job back as a
    // message of this window (the job in LPARAM).
    static constexpr UINT kDriveScanDone = WM_APP + 1;  // a dw::DriveScan
    static constexpr UINT kWriteStepDone = WM_APP + 2;  // a dw::WriteStep
    static constexpr UINT kOpenActionDone = WM_APP + 3;  // a dw::OpenAction
    dw::DriveWorker listWorker_;   // the drive list's scans
    dw::DriveWorker cycleWorker_;  // the write cycle's steps
    bool scanning_ = false;        // a scan is with the list's worker
    // The write cycle under way: its course, stamp, content (ANSI bytes), number and status text
    // (the stamp with the drives that woke up).
    dw::CycleCourse course_;
    std::string cycleStamp_;
    std::string cycleContent_;
    unsigned long long cycleNumber_ = 0;
    std::string cycleStatus_;
    // The write cycle's text lookup: the loaded language's.
    const dw::TranslateFn cycleText_ = dw::Translate;
    std::string shownStatus_;  // the status bar's text of the latest cycle that wrote
    WriteTimeColumn writeTimeColumn_;  // the drive list's Last Write column, with the writes' records
};
