// The keep-awake write cycle of the main window: Start and STOP, one cycle over the ticked drives,
// and the interval.
#include "app/main.h"
#include "engine/keepawake.h"
#include "i18n/language.h"
#include "settings/identity.h"
#include "settings/settings.h"
#include "settings/settingsrules.h"
#include "ui/app.h"

using namespace dw;

void TAppForm::SetRunning(bool running) {
    running_ = running;
    CheckListBox1.Invalidate();  // the Last Write cells of a stopped cycle are greyed
    BitBtn1.SetText(Translate(running ? "STOP" : "Start"));
    BitBtn1.SetFont(ui::FontSpec{L"Tahoma", 11, running});
    if (running) EnsurePictures();
    BitBtn1.SetIcon(running ? runningIcon_.get() : nullptr);
}

void TAppForm::BitBtn1Click() {
    if (Timer1.Enabled()) {
        SetRunning(false);
        Timer1.SetEnabled(false);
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
    writeTimes_.Restart();  // wake-ups are counted since Start
    Timer1Timer();
    Timer1.SetInterval(static_cast<UINT>(IntervalSeconds()) * 1000u);
    // A Stop pressed while the first cycle served messages wins.
    if (running_) Timer1.SetEnabled(true);
}

void TAppForm::Timer1Timer() {
    const std::string stamp = LocalStamp();
    statusBar_.SetText(stamp);
    const unsigned long long cycle = writeTimes_.BeginCycle();
    std::string status = stamp;  // with the drives that woke up in this cycle
    CycleHost host;
    host.rowCount = [this] { return CheckListBox1.RowCount(); };
    host.ticked = [this](int row) { return CheckListBox1.Checked(row); };
    host.fileLocation = [this](int row) { return CheckListBox1.RowText(row, 1); };
    host.autoDelete = [this] { return AutoDeleteTemporaryFile1.Checked(); };
    host.autoHide = [this] { return AutoHideTemporaryFile1.Checked(); };
    host.showErrors = [this] { return ShowErrors1.Checked(); };
    host.processMessages = [] { ui::ProcessMessages(); };
    host.showError = [this](const std::string& text) {
        ui::MessageBox(Handle(), text, Translate("ERROR"), MB_OK | MB_ICONERROR);
    };
    host.timed = [this, cycle, &status](int row, std::optional<long long> micros) {
        RecordWriteTime(row, cycle, micros, status);
    };
    RunWriteCycle(stamp, AppCompany(), host);
    ShowCycleWriteTimes(stamp, status);
}

int TAppForm::IntervalSeconds() const { return ParseIntervalText(SpinEdit1.Text()); }

void TAppForm::SpinEdit1Change() {
    int value = IntervalSeconds();
    Timer1.SetInterval(static_cast<UINT>(value) * 1000u);
    SettingsIni.WriteInteger(kSectionSettings, kKeyInterval, value);
    SettingsIni.Flush();
}
