// The keep-awake write cycle of the main window: Start and STOP, one cycle over the ticked drives,
// and the interval.
#include "settings/identity.h"
#include "app/main.h"
#include "settings/settings.h"
#include "settings/settingsrules.h"
#include "base/files.h"
#include "base/winstr.h"
#include "engine/keepawake.h"
#include "engine/writecycle.h"
#include "i18n/language.h"
#include "ui/app.h"

using namespace dw;

// ---- write cycle ----

bool TAppForm::IsStopCaption() const { return BitBtn1.Text() == Translate("STOP"); }

void TAppForm::SetRunning(bool running) {
    BitBtn1.SetText(Translate(running ? "STOP" : "Start"));
    BitBtn1.SetFont(ui::FontSpec{L"Tahoma", 11, running});
    BitBtn1.SetIcon(running ? runningIcon_.get() : nullptr);
}

void TAppForm::BitBtn1Click() {
    if (Timer1.Enabled()) {
        SetRunning(false);
        Timer1.SetEnabled(false);
        StatusBar1.SetText("");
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
    Timer1Timer();
    Timer1.SetInterval(static_cast<UINT>(SpinEdit1.Value()) * 1000u);
    // A Stop pressed while the first cycle served messages wins.
    if (IsStopCaption()) Timer1.SetEnabled(true);
}

void TAppForm::Timer1Timer() {
    const std::string stamp = LocalStamp();
    const std::string content = ToAnsi(stamp + "\r\n");
    StatusBar1.SetText(stamp);
    auto translate = [](std::string_view text) { return Translate(text); };
    // Rows and options are read anew at every step: messages are served between drives.
    for (int i = 0; i < CheckListBox1.RowCount(); ++i) {
        if (!CheckListBox1.Checked(i)) continue;
        std::string path;
        try {
            path = CheckListBox1.RowText(i, 1);
            if (IsDefaultFolder(path, AppCompany())) CreateDirectoryW(Widen(FolderPart(path)).c_str(), nullptr);
            SetFileNormal(path);
            WriteKeepAwakeFile(path, content);
            ui::ProcessMessages();
            if (FileExists(path)) {
                switch (AfterWriteAction(AutoDeleteTemporaryFile1.Checked(), AutoHideTemporaryFile1.Checked())) {
                case AfterWrite::Delete: DeleteFileW(Widen(path).c_str()); break;
                case AfterWrite::HideSystem: SetFileHiddenSystem(path); break;
                case AfterWrite::Normal: SetFileNormal(path); break;
                }
            } else if (ShowErrors1.Checked()) {
                ui::MessageBox(Handle(), CycleMessage(CycleFailure::FileMissing, path, HasAdminRights(), translate),
                               Translate("ERROR"), MB_OK | MB_ICONERROR);
            }
        } catch (const std::exception&) {
            if (ShowErrors1.Checked())
                ui::MessageBox(Handle(), CycleMessage(CycleFailure::WriteFailed, path, HasAdminRights(), translate),
                               Translate("ERROR"), MB_OK | MB_ICONERROR);
        }
    }
}

void TAppForm::SpinEdit1Change() {
    int value = SpinEdit1.Value();
    Timer1.SetInterval(static_cast<UINT>(value) * 1000u);
    SettingsIni.WriteInteger(kSectionSettings, kKeyInterval, value);
    SettingsIni.Flush();
}
