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

namespace dw {

// Window class and control IDs of the popup (test drivers use them too).
namespace newver {
inline constexpr wchar_t kClass[] = L"TNewVer";
enum Control : int { Panel1 = 301, Image1, Panel2, Label1, Label2, Panel3, Button1 };
}  // namespace newver

}  // namespace dw

class TNewVer : public ui::Form {
public:
    // Announces `latestVersion` (LatestVersion) of AppProduct, with a link to `downloadUrl`
    // (DownloadURL; the maker's home page when empty). `mainWindow` gets the focus back once the
    // popup is shown.
    TNewVer(HWND mainWindow, std::string latestVersion, std::string downloadUrl);

    void FormCreate();
    void FormClose();
    void TimerStartTimer();
    void TimerCloseTimer();
    void TimerLinkTimer();
    void Label2Click();
    void Button1Click();
    // Dragging with any button but the right one; points are in the sender's client coordinates.
    void FormMouseDown(ui::Control& sender, ui::MouseButton button, POINT point);
    void FormMouseMove(ui::Control& sender, POINT point);
    void FormMouseUp();

    ui::Panel Panel1;
    ui::Image Image1;
    ui::Panel Panel2;
    ui::Label Label1;
    ui::LinkLabel Label2;
    ui::Panel Panel3;
    ui::Button Button1;
    ui::Timer TimerStart;
    ui::Timer TimerClose;
    ui::Timer TimerLink;

    bool dragging = false;
    int dx = 0;  // screen position of the mouse at the last drag step
    int dy = 0;

protected:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    void Layout() override;

private:
    void LoadPictures();

    HWND mainWindow_;
    std::string latestVersion_;
    std::string downloadUrl_;
    // CloseCountdown: TimerClose ticks still to wait before the popup closes itself. The popup is
    // made once per run, so it starts at 11 and is never reset.
    std::int64_t closeCountdown_ = 11;
    dw::UniqueIcon icon_;
    dw::UniqueBitmap closeGlyph_;
};
