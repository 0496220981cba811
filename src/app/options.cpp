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

// ---- start-up ----

void TAppForm::ReadOptionsBeforeLanguage(const StartupSettings& s) {
    AutoHideTemporaryFile1.SetChecked(s.hidden);
    AutoDeleteTemporaryFile1.SetChecked(s.autoDelete);
    AutoHideTemporaryFile1.SetEnabled(s.autoHideEnabled);
    ShowErrors1.SetChecked(s.showErrors);
    ShowWriteTimes1.SetChecked(s.showWriteTimes);
    ShowWriteTimeColumn(s.showWriteTimes);  // translated with the other columns' titles
}

void TAppForm::ReadOptionsAfterLanguage(const StartupSettings& s) {
    RefreshDeviceList1.SetChecked(s.refreshDrives);
    TimerRefreshDrives.SetEnabled(s.refreshDrives);
    MinimizetoSystemTray1.SetChecked(s.minimizeToTray);
    StartMinimized1.SetChecked(s.minimizeStartup);
}

void TAppForm::ReadAutostartState() {
    autostart_.Open(AppFullName());
    // Ticked only for a value that starts this copy, not one of another copy with the same name.
    bool on = autostart_.Starts(AutostartCommand(Narrow(ExePath())));
    Autostartatstartup1.SetChecked(on);
    StartMinimized1.SetEnabled(on);
}

// ---- toggles ----

void TAppForm::ToggleFlag(ui::MenuItem& item, std::string_view key) {
    item.SetChecked(!item.Checked());
    SettingsIni.WriteString(kSectionSettings, key, FlagText(item.Checked()));
    SettingsIni.Flush();
}

void TAppForm::StartMinimized1Click() { ToggleFlag(StartMinimized1, kKeyMinimizeStartup); }
void TAppForm::AutoHideTemporaryFile1Click() { ToggleFlag(AutoHideTemporaryFile1, kKeyHidden); }
void TAppForm::MinimizetoSystemTray1Click() { ToggleFlag(MinimizetoSystemTray1, kKeyMinimizeToSystemTray); }
void TAppForm::ShowErrors1Click() { ToggleFlag(ShowErrors1, kKeyShowErrors); }

void TAppForm::ShowWriteTimes1Click() {
    // The column follows the tick even when the flush that stores it fails.
    ShowWriteTimeColumn(!ShowWriteTimes1.Checked());
    ToggleFlag(ShowWriteTimes1, kKeyShowWriteTimes);
}

void TAppForm::RefreshDeviceList1Click() {
    // The timer follows the tick even when the flush that stores it fails.
    TimerRefreshDrives.SetEnabled(!RefreshDeviceList1.Checked());
    ToggleFlag(RefreshDeviceList1, kKeyRefreshDrives);
}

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

