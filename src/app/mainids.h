// Identifiers of the main window (TAppForm): its window class, its controls and its menu
// commands. The window and the test drivers include this header.
#pragma once

namespace dw::mainids {

// The window class (the caption is AppFullName).
inline constexpr wchar_t kClass[] = L"TAppForm";

// Child controls, by the design's names.
enum Control : int {
    PanelHint = 100,      // the hint strip at the top
    CheckListBox1 = 101,  // the drive list (a list view)
    SpinEdit1Edit = 102,  // the interval's text box (buddy of the up-down)
    SpinEdit1 = 103,      // the interval's up-down
    BitBtn1 = 104,        // Start / STOP
    StatusBar1 = 105,
    Panel1 = 106,         // the bottom strip: interval and Start
    Label1 = 107,         // the interval's label
    LabelHintTitle = 108,
    LabelHintText = 109,
    Image1 = 110,         // the hint's picture
};

// Menu commands (WM_COMMAND with these IDs runs the item's click handler).
enum Command : int {
    // main menu
    Exit2 = 1001,
    Autostartatstartup1 = 1101,
    StartMinimized1 = 1102,
    AutoDeleteTemporaryFile1 = 1103,
    AutoHideTemporaryFile1 = 1104,
    RefreshDeviceList1 = 1105,
    MinimizetoSystemTray1 = 1106,
    ShowErrors1 = 1107,
    ResettoDefaults1 = 1108,
    ShowWriteTimes1 = 1109,
    PauseOnBattery1 = 1110,
    Help3 = 1201,
    UpdateNotifications1 = 1202,
    Language2 = 1203,
    SendFeedback2 = 1204,
    About2 = 1205,
    // tray menu
    ShowWindow1 = 2001,
    Help1 = 2002,
    Language1 = 2003,
    SendFeedback1 = 2004,
    About1 = 2005,
    Exit1 = 2006,
    // drive list context menu
    ChangeFileLocation1 = 3001,
    Openfolderlocation1 = 3002,
    OpenFile1 = 3003,
    SelectAll1 = 3004,
    DeselectAll1 = 3005,
};

}  // namespace dw::mainids
