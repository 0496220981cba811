// The keep-awake write cycle of the main window: Start and STOP, one cycle at a time over the
// ticked drives, and the interval. The drives are written by the cycle's worker, one step per
// drive; this thread reads each row and the options when the row's step starts and applies the
// step's answer when it comes, so the window answers however long a drive takes.
#include "app/main.h"

#include "base/winstr.h"
#include "engine/keepawake.h"
#include "engine/writecycle.h"
#include "settings/identity.h"
#include "settings/settings.h"
#include "settings/settingsrules.h"
#include "ui/app.h"

using namespace dw;

void TAppForm::SetRunning(bool running) {
    running_ = running;
    paused_ = false;  // the next cycle looks at the power state
    shownStatus_.clear();
    CheckListBox1.Invalidate();  // the Last Write cells of a stopped cycle are greyed
    BitBtn1.SetText(cycleText_(running ? "STOP" : "Start"));
    BitBtn1.SetFont(ui::FontSpec{L"Tahoma", 11, running});
    if (running) EnsurePictures();
    BitBtn1.SetIcon(running ? runningIcon_.get() : nullptr);
    UpdateTrayTip();
}

void TAppForm::BitBtn1Click() {
    if (Timer1.Enabled()) {
        // A cycle under way finishes its remaining rows; none follows.
        SetRunning(false);
        Timer1.SetEnabled(false);
        course_.Stop();
        statusBar_.SetText("");
        return;
    }
    bool anyTicked = false;
    for (int i = 0; i < CheckListBox1.RowCount(); ++i) anyTicked = anyTicked || CheckListBox1.Checked(i);
    if (!anyTicked) {
        MessageBeep(MB_OK);
        return;
    }
    SetRunning(true);
    Timer1.SetEnabled(false);
    writeTimeColumn_.Records().Restart();  // wake-ups and skipped cycles are counted since Start
    // The first cycle at once, or, while a cycle of the run stopped before is still going, as soon
    // as that one is over.
    if (course_.Start()) BeginCycle();
    Timer1.SetInterval(static_cast<UINT>(IntervalSeconds()) * 1000u);
    if (running_) Timer1.SetEnabled(true);
}

// A tick while a cycle runs starts nothing: two cycles never run at once, and the skipped one
// counts for the drive that was still busy.
void TAppForm::Timer1Timer() {
    switch (course_.OnTick()) {
    case CycleCourse::Tick::Begin: BeginCycle(); break;
    case CycleCourse::Tick::SkippedBusy: writeTimeColumn_.Records().SkipTick(course_.BusyDrive()); break;
    case CycleCourse::Tick::Skipped: writeTimeColumn_.Records().SkipTick('\0'); break;
    }
}

void TAppForm::BeginCycle() {
    // On battery power with Pause on Battery Power on, the cycle writes nothing. It still counts:
    // the first write after the pause does not follow the last one before it.
    if (CyclePausedNow()) {
        writeTimeColumn_.Records().BeginCycle();
        ShowPause(true);
        return;
    }
    ShowPause(false);
    cycleStamp_ = LocalStamp();
    statusBar_.SetText(cycleStamp_);
    shownStatus_ = cycleStamp_;
    cycleContent_ = ToAnsi(cycleStamp_ + "\r\n");
    cycleStatus_ = cycleStamp_;
    cycleNumber_ = writeTimeColumn_.Records().BeginCycle();
    course_.Begin();
    ServeNextRow();
}

// The next ticked row's step, with its location and the options as they are now.
void TAppForm::ServeNextRow() {
    std::optional<int> row =
        course_.NextRow(CheckListBox1.RowCount(), [this](int r) { return CheckListBox1.Checked(r); });
    if (!row) {
        EndCycle();
        return;
    }
    auto step = std::make_unique<WriteStep>();
    const std::string caption = CheckListBox1.RowText(*row, 0);
    step->letter = caption.empty() ? '\0' : caption[0];  // a row's drive is its caption's first character
    step->path = CheckListBox1.RowText(*row, 1);
    step->company = AppCompany();
    step->content = cycleContent_;
    step->autoDelete = AutoDeleteTemporaryFile1.Checked();
    step->autoHide = AutoHideTemporaryFile1.Checked();
    const char letter = step->letter;
    cycleWorker_.Post(Handle(), kWriteStepDone, std::move(step));
    course_.Serving(letter);
}

void TAppForm::WriteStepDone(std::unique_ptr<WriteStep> step) {
    course_.Answered();
    try {
        writeTimeColumn_.Record(step->letter, cycleNumber_, step->micros, cycleStatus_);
        // With Show Errors on, the next drive waits until the box is closed.
        if (std::optional<CycleFailure> failure = StepFailure(step->outcome); failure && ShowErrors1.Checked()) {
            ui::MessageBox(Handle(), CycleMessage(*failure, step->path, HasAdminRights(), cycleText_),
                           cycleText_("ERROR"), MB_OK | MB_ICONERROR);
        }
    } catch (...) {
        ServeNextRow();  // the cycle goes on; the failure is reported as any handler's
        throw;
    }
    ServeNextRow();
}

void TAppForm::EndCycle() {
    // With Show Write Times on: the cells, and the drives that woke up after the cycle's stamp in
    // the status bar. The bar stays empty once the cycle was stopped.
    if (writeTimeColumn_.Shown()) {
        writeTimeColumn_.RefreshCells();
        if (cycleStatus_ != cycleStamp_ && running_ && statusBar_.Text() == cycleStamp_)
            statusBar_.SetText(cycleStatus_);
    }
    if (running_ && !paused_) shownStatus_ = statusBar_.Text();
    UpdateTrayTip();
    if (course_.TakeWantedStart() && running_) BeginCycle();
}

int TAppForm::IntervalSeconds() const { return ParseIntervalText(SpinEdit1.Text()); }

void TAppForm::SpinEdit1Change() {
    int value = IntervalSeconds();
    Timer1.SetInterval(static_cast<UINT>(value) * 1000u);
    UpdateTrayTip();
    SettingsIni.WriteInteger(kSectionSettings, kKeyInterval, value);
    SettingsIni.Flush();
}

// ---- Pause on Battery Power ----

bool TAppForm::CyclePausedNow() const {
    if (!PauseOnBattery1.Checked()) return false;
    SYSTEM_POWER_STATUS power{};
    // A system that cannot tell counts as mains (255, as an unknown state).
    return CyclePaused(true, GetSystemPowerStatus(&power) ? power.ACLineStatus : 255);
}

// The option or the power source changed: a running cycle shows at once whether it is paused.
void TAppForm::PauseChanged(bool) {
    if (running_) ShowPause(CyclePausedNow());
}

// The status bar says so while paused and shows the latest cycle that wrote again afterwards;
// the Last Write cells are greyed meanwhile, their values kept.
void TAppForm::ShowPause(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    CheckListBox1.Invalidate();
    statusBar_.SetText(paused ? cycleText_("Paused: on battery power") : shownStatus_);
    UpdateTrayTip();
}

// ---- after a restart ----

// Called by the command line and again by the first answer of the drive list: running at once
// (STOP works from here on), the first cycle as soon as the stored ticks are on the rows.
void TAppForm::Resume() {
    if (!resumeWanted_) {
        SetRunning(true);
        writeTimeColumn_.Records().Restart();
        Timer1.SetEnabled(true);
        resumeWanted_ = true;
    }
    if (!TicksRestored) return;
    resumeWanted_ = false;
    if (!running_) return;  // stopped meanwhile
    // As after Start: the first cycle now, the next one an interval later.
    Timer1.SetEnabled(false);
    if (course_.Start()) BeginCycle();
    if (running_) Timer1.SetEnabled(true);
}

// ---- the tray tip ----

void TAppForm::UpdateTrayTip() {
    if (!writeTimeColumn_.Shown()) {
        TrayIcon1.SetHint(AppFullName());
        return;
    }
    const CycleState state = !running_ ? CycleState::Stopped : paused_ ? CycleState::Paused : CycleState::Running;
    TrayIcon1.SetHint(TrayTip(AppFullName(), state, IntervalSeconds(), writeTimeColumn_.Records(), cycleText_));
}
