// The main window's options: their ticks at start-up, the toggles that store them, autostart in
// the Run key, Reset to Defaults, and the language choice the language dialog makes.
#include "app/main.h"

#include "app/links.h"
#include "base/files.h"
#include "base/winerror.h"
#include "base/winstr.h"
#include "i18n/language.h"
#include "i18n/restart.h"
#include "settings/identity.h"
#include "settings/settings.h"
#include "settings/settingsrules.h"
#include "ui/app.h"

using namespace dw;

// ---- the option table ----

// One row per plain toggle: its menu item, its flag, and what it switches besides its tick. The
// write cycle and the other handlers read the ticks themselves. A new toggle is a row here, its
// item (a member, an id, its place in BuildMenus) and its texts.
const TAppForm::Toggle TAppForm::kToggles[] = {
    {&TAppForm::StartMinimized1, kMinimizeStartupFlag, nullptr},               // StartMinimized1Click
    {&TAppForm::AutoHideTemporaryFile1, kHiddenFlag, nullptr},                 // AutoHideTemporaryFile1Click
    {&TAppForm::RefreshDeviceList1, kRefreshDrivesFlag, &TAppForm::RefreshDrivesSwitched},  // RefreshDeviceList1Click
    {&TAppForm::MinimizetoSystemTray1, kMinimizeToSystemTrayFlag, nullptr},    // MinimizetoSystemTray1Click
    {&TAppForm::ShowErrors1, kShowErrorsFlag, nullptr},                        // ShowErrors1Click
    {&TAppForm::ShowWriteTimes1, kShowWriteTimesFlag, &TAppForm::WriteTimesSwitched},
    {&TAppForm::PauseOnBattery1, kPauseOnBatteryFlag, &TAppForm::PauseChanged},
};

void TAppForm::ConnectToggles() {
    for (const Toggle& toggle : kToggles) (this->*toggle.item).OnClick = [this, &toggle] { ToggleClick(toggle); };
}

// A click: the tick turns over, what it switches follows (even when the flush that stores it
// fails), and the flag is stored.
void TAppForm::ToggleClick(const Toggle& toggle) {
    ui::MenuItem& item = this->*toggle.item;
    const bool on = !item.Checked();
    item.SetChecked(on);
    if (toggle.effect) (this->*toggle.effect)(on);
    SettingsIni.WriteString(kSectionSettings, toggle.flag.key, FlagText(on));
    SettingsIni.Flush();
}

void TAppForm::ReadToggles() {
    for (const Toggle& toggle : kToggles) {
        const bool on = ReadFlag(SettingsIni.Store(), toggle.flag);
        (this->*toggle.item).SetChecked(on);
        if (toggle.effect) (this->*toggle.effect)(on);
    }
}

void TAppForm::RefreshDrivesSwitched(bool on) { TimerRefreshDrives.SetEnabled(on); }

void TAppForm::WriteTimesSwitched(bool on) {
    if (writeTimeColumn_.Show(on)) {
        FitListColumns();
        writeTimeColumn_.RefreshCells();
    }
    UpdateTrayTip();
}

// ---- start-up ----

// Auto-Delete on unticks and disables Auto-Hide, whatever its own flag says.
void TAppForm::ReadAutoDelete(const StartupSettings& s) {
    AutoDeleteTemporaryFile1.SetChecked(s.autoDelete);
    AutoHideTemporaryFile1.SetChecked(s.hidden);
    AutoHideTemporaryFile1.SetEnabled(s.autoHideEnabled);
}

void TAppForm::ReadAutostartState() {
    autostart_.Open(AppFullName());
    // Ticked only for a value that starts this copy, not one of another copy with the same name.
    bool on = autostart_.Starts(AutostartCommand(Narrow(ExePath())));
    Autostartatstartup1.SetChecked(on);
    StartMinimized1.SetEnabled(on);
}

// ---- Auto-Delete ----

void TAppForm::AutoDeleteTemporaryFile1Click() {
    if (AutoDeleteTemporaryFile1.Checked()) {
        AutoDeleteTemporaryFile1.SetChecked(false);
        SettingsIni.WriteString(kSectionSettings, kKeyAutoDelete, kOff);
        AutoHideTemporaryFile1.SetEnabled(true);
    } else {
        AutoDeleteTemporaryFile1.SetChecked(true);
        SettingsIni.WriteString(kSectionSettings, kKeyAutoDelete, kOn);
        SettingsIni.WriteString(kSectionSettings, kKeyHidden, kOff);
        AutoHideTemporaryFile1.SetChecked(false);
        AutoHideTemporaryFile1.SetEnabled(false);
    }
    SettingsIni.Flush();
}

// ---- autostart, reset and language ----

void TAppForm::Autostartatstartup1Click() {
    if (Autostartatstartup1.Checked()) {
        Autostartatstartup1.SetChecked(false);
        autostart_.TurnOff(AutostartCommand(Narrow(ExePath())));
        // Minimize at Startup is unticked and disabled even when storing its "OFF" fails; the
        // failure is reported once the menu is in its new state.
        std::exception_ptr failure;
        if (StartMinimized1.Checked()) {
            try {
                StartMinimized1.Click();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        StartMinimized1.SetEnabled(false);
        if (failure) std::rethrow_exception(failure);
        return;
    }
    Autostartatstartup1.SetChecked(true);
    // A failure is reported with the item ticked already.
    autostart_.TurnOn(AutostartCommand(Narrow(ExePath())));
    StartMinimized1.SetEnabled(true);
}

void TAppForm::ResettoDefaults1Click() {
    if (!ConfirmRestart(Handle())) return;
    // Autostart goes first. A failure to store Minimize at Startup does not matter here: the
    // whole settings file is deleted next.
    if (Autostartatstartup1.Checked()) {
        try {
            Autostartatstartup1.Click();
        } catch (const std::exception&) {
        }
    }
    SettingsIni.StopWriting();
    if (!DeleteFileW(SettingsIni.Path().c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
        // Restarting now would bring the old settings back: say so and go on with them instead.
        DWORD error = GetLastError();
        SettingsIni.ResumeWriting();
        throw Win32Error(error, "Cannot delete \"" + Narrow(SettingsIni.Path()) + "\"");
    }
    ui::ProcessMessages();
    try {
        RestartApplication(Handle(), Translate);
    } catch (...) {
        // Nothing was started: this instance goes on, and later changes are saved again.
        SettingsIni.ResumeWriting();
        throw;
    }
}

void TAppForm::SetLanguageFile(const std::string& filename) {
    SettingsIni.WriteString(kSectionSettings, kKeyLanguageFile, filename);
    SettingsIni.Flush();
}

