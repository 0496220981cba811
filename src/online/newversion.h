// The update popup: a small borderless, always-on-top window at the top right of the primary
// screen that announces another version and links to its download page. The update check's
// hand-off creates it once; closing only hides it, and it lives until the program ends.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "base/handle.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/timer.h"

class TNewVer : public ui::Form {
public:
    // Announces `latestVersion` (LatestVersion) of AppProduct, with a link to `downloadUrl`
    // (DownloadURL; the maker's home page when empty, and its HTTPS form when the announcement came
    // over plain HTTP, see PopupLinkTarget). `mainWindow` gets the focus back once the popup is
    // shown.
    TNewVer(HWND mainWindow, std::string latestVersion, std::string downloadUrl, bool announcedOverPlainHttp);

    void FormCreate();
    void FormClose();
    void TimerStartTimer();  // brings the popup into view
    void TimerCloseTimer();  // counts down to closing it
    void TimerLinkTimer();   // the link's hover colour
    void Label2Click();      // the download link
    void Button1Click();     // close

    // Controls that the design names by kind and number keep that name where a handler carries it
    // too; the others have names of their own, with the design's beside them.
    ui::Panel bodyPanel_;     // Panel1: fills the popup
    ui::Image iconImage_;     // Image1: the program icon
    ui::Panel textPanel_;     // Panel2: holds the heading and the link
    ui::Label headingLabel_;  // Label1: the heading
    ui::LinkLabel Label2;     // the download link
    ui::Panel closeStrip_;    // Panel3: the close button's strip
    ui::Button Button1;       // close
    ui::Timer TimerStart;
    ui::Timer TimerClose;
    ui::Timer TimerLink;

protected:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    void Layout() override;

private:
    void LoadPictures();

    HWND mainWindow_;
    // Dragging the popup by its body, the icon, the heading and the close button's strip (the
    // form itself is covered by the body; the text panel, Label2 and Button1 do not drag): the
    // design's FormMouseDown, FormMouseMove and FormMouseUp, dragging, dx and dy.
    ui::FormDrag drag_;
    std::string latestVersion_;
    std::string downloadUrl_;
    bool announcedOverPlainHttp_;
    // CloseCountdown: TimerClose ticks still to wait before the popup closes itself. The popup is
    // made once per run, so it starts at 11 and is never reset.
    std::int64_t closeCountdown_ = 11;
    dw::UniqueIcon icon_;
    dw::UniqueBitmap closeGlyph_;
};
