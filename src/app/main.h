// The main window: drive list, interval, Start button, status bar, menus and tray icon.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "ui/controls.h"
#include "ui/form.h"
#include "ui/menu.h"
#include "ui/timer.h"

class TAppForm : public ui::Form {
public:
    TAppForm();
    ~TAppForm() override;

    // Start-up, in its fixed order.
    void FormCreate();

    // Drive list.
    void GetDriveLetters();
    void TimerRefreshDrivesTimer();

    // Picture of the hint panel at the current resolution.
    void HighDPIImageYukle();
    int ScaleDimension(int x) const;

    // Exit.
    void Exit1Click();

    ui::Panel PanelHint;
    ui::Image Image1;
    ui::Label LabelHintTitle;
    ui::Label LabelHintText;
    ui::ListView CheckListBox1;
    ui::Panel Panel1;
    ui::Label Label1;
    ui::SpinEdit SpinEdit1;
    ui::Button BitBtn1;
    ui::StatusBar StatusBar1;

    ui::Timer TimerRefreshDrives;

    ui::Menu MainMenu1;
    ui::Menu File1;
    ui::MenuItem Exit2;

protected:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    void Layout() override;

private:
    void BuildMenus();
    void FitListColumns();

    dw::UniqueBitmap hintBitmap_;
};

// The one main window of the process.
extern TAppForm* AppForm;
