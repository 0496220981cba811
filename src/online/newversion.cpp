#include "online/newversion.h"

#include <shellapi.h>

#include "base/winstr.h"
#include "i18n/language.h"
#include "online/newversionids.h"
#include "online/weblink.h"
#include "settings/identity.h"
#include "settings/servicehost.h"
#include "ui/images.h"
#include "ui/picture.h"

using namespace dw;
namespace ids = dw::newversionids;

namespace {

// Layout in design pixels (96 DPI).
constexpr int kWidth = 320, kHeight = 68;
constexpr int kBevel = 1;                                   // the body's raised edge
constexpr int kImageMargin = 4, kImageSize = 60, kIconSize = 48;
constexpr int kCloseWidth = 22, kCloseGlyph = 16;           // the close strip and Button1
constexpr int kTextLeft = kImageMargin + kImageSize + kImageMargin;
constexpr int kCloseLeft = kWidth - kBevel - kCloseWidth;
constexpr int kInnerHeight = kHeight - 2 * kBevel;
constexpr int kHeadingMargin = 4, kHeadingTop = 6, kHeadingHeight = 18;
constexpr int kLinkTop = kHeadingTop + kHeadingHeight;
constexpr int kScreenGap = 5;  // device pixels from the primary screen's top and right edges

constexpr UINT kStartMs = 1, kCloseMs = 1000, kLinkMs = 100;
constexpr DWORD kAnimateMs = 100;

ui::FormParams NewVerParams() {
    ui::FormParams p;
    p.className = ids::kClass;
    p.style = WS_POPUP | WS_CLIPCHILDREN;
    // Always on top, and no button on the taskbar.
    p.exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
    p.designWidth = kWidth;
    p.designHeight = kHeight;
    p.centre = false;  // FormCreate places it
    return p;
}

}  // namespace

TNewVer::TNewVer(HWND mainWindow, std::string latestVersion, std::string downloadUrl, bool announcedOverPlainHttp)
    : ui::Form(NewVerParams()),
      bodyPanel_(*this, ids::Panel1),
      iconImage_(*this, ids::Image1, &bodyPanel_),
      textPanel_(*this, ids::Panel2, &bodyPanel_),
      headingLabel_(*this, ids::Label1, SS_CENTER, &textPanel_),
      Label2(*this, ids::Label2, &textPanel_),
      closeStrip_(*this, ids::Panel3, &bodyPanel_),
      Button1(*this, ids::Button1, 0, &closeStrip_),
      TimerStart(*this, kStartMs, true),
      TimerClose(*this, kCloseMs, true),
      TimerLink(*this, kLinkMs, true),
      mainWindow_(mainWindow),
      drag_(*this, {&bodyPanel_, &iconImage_, &headingLabel_, &closeStrip_}),
      latestVersion_(std::move(latestVersion)),
      downloadUrl_(std::move(downloadUrl)),
      announcedOverPlainHttp_(announcedOverPlainHttp) {
    bodyPanel_.SetBevel(ui::Panel::Bevel::Raised);
    headingLabel_.SetFont(ui::FontSpec{L"Tahoma", 13, true});
    headingLabel_.SetText("UPDATE AVAILABLE");
    ui::FontSpec link{L"Tahoma", 13};
    link.underline = true;
    Label2.SetFont(link);
    Label2.SetAlignment(DT_CENTER | DT_VCENTER | DT_WORDBREAK);
    Label2.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    Button1.SetCursor(IDC_HAND);

    TimerStart.OnTimer = [this] { TimerStartTimer(); };
    TimerClose.OnTimer = [this] { TimerCloseTimer(); };
    TimerLink.OnTimer = [this] { TimerLinkTimer(); };
    Label2.OnClick = [this] { Label2Click(); };
    Button1.OnClick = [this] { Button1Click(); };
    OnCreate = [this] { FormCreate(); };
    OnClose = [this] { FormClose(); };
    OnDpiChanged = [this] { LoadPictures(); };
}

void TNewVer::FormCreate() {
    LoadPictures();
    // The top right corner of the primary screen; the taskbar and the work area do not count.
    SetWindowPos(Handle(), nullptr, GetSystemMetrics(SM_CXSCREEN) - Scale(kWidth) - kScreenGap, kScreenGap, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    headingLabel_.SetText(Translate("UPDATE AVAILABLE"));
    Label2.SetText(Translate("Click to download") + " " + AppProduct() + " " + latestVersion_);
}

// Closing only hides the popup (see HandleMessage); there is nothing to do here.
void TNewVer::FormClose() {}

void TNewVer::LoadPictures() {
    iconImage_.SetIcon(nullptr);
    icon_ = ui::LoadIconAtSize(MAKEINTRESOURCEW(1), Scale(kIconSize));
    iconImage_.SetIcon(icon_.get());
    Button1.SetCentredImage(nullptr);
    closeGlyph_ = ui::PictureBitmap(L"CLOSE", Scale(kCloseGlyph), Scale(kCloseGlyph));
    Button1.SetCentredImage(closeGlyph_.get());
}

void TNewVer::Layout() {
    bodyPanel_.Place(0, 0, kWidth, kHeight);
    iconImage_.Place(kImageMargin, kImageMargin, kImageSize, kImageSize);
    textPanel_.Place(kTextLeft, kBevel, kCloseLeft - kTextLeft, kInnerHeight);
    const int textWidth = kCloseLeft - kTextLeft;
    headingLabel_.Place(kHeadingMargin, kHeadingTop, textWidth - 2 * kHeadingMargin, kHeadingHeight);
    Label2.Place(0, kLinkTop, textWidth, kInnerHeight - kLinkTop);
    closeStrip_.Place(kCloseLeft, kBevel, kCloseWidth, kInnerHeight);
    Button1.Place(0, 0, kCloseWidth, kCloseWidth);
}

void TNewVer::TimerStartTimer() {
    TimerStart.SetEnabled(false);
    // The window that has the focus now (on this thread), so that it can have it back.
    HWND focus = GetFocus();
    AnimateWindow(Handle(), kAnimateMs, AW_CENTER | AW_HOR_POSITIVE | AW_HOR_NEGATIVE);  // grows from its centre
    Show(SW_SHOW);
    // Back to the main window; not possible while it is hidden in the tray or minimised, and then
    // the popup keeps the focus.
    if (mainWindow_ && IsWindowVisible(mainWindow_) && !IsIconic(mainWindow_)) {
        SetForegroundWindow(mainWindow_);
        if (focus && (focus == mainWindow_ || IsChild(mainWindow_, focus))) SetFocus(focus);
    }
}

void TNewVer::TimerCloseTimer() {
    if (--closeCountdown_ != 0) return;
    TimerClose.SetEnabled(false);
    // Shrinks into its centre; on a window that is hidden already this fails, and changes nothing.
    AnimateWindow(Handle(), kAnimateMs, AW_HIDE | AW_CENTER);
    Close();
}

void TNewVer::TimerLinkTimer() {
    POINT cursor{};
    if (!GetCursorPos(&cursor) || !Label2.Handle()) return;
    ScreenToClient(Label2.Handle(), &cursor);
    RECT rc = Label2.ClientRect();
    COLORREF color = GetSysColor(PtInRect(&rc, cursor) ? COLOR_MENUHILIGHT : COLOR_WINDOWTEXT);
    if (color != Label2.TextColor()) Label2.SetTextColor(color);
}

void TNewVer::Label2Click() {
    try {
        // An empty address, or one that is not a plain web address, opens the maker's home page;
        // an announcement over plain HTTP opens it over HTTPS.
        std::string target = PopupLinkTarget(downloadUrl_, announcedOverPlainHttp_, ServiceHost());
        ShellExecuteW(GetDesktopWindow(), L"open", Widen(target).c_str(), nullptr, nullptr, SW_HIDE);
    } catch (...) {
        // Opening the page is not reported; the popup closes all the same.
    }
    Close();
}

void TNewVer::Button1Click() { Close(); }

LRESULT TNewVer::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CLOSE) {
        // The popup is never destroyed before the program ends: closing hides it.
        if (OnClose) OnClose();
        Hide();
        return 0;
    }
    return ui::Form::HandleMessage(msg, wp, lp);
}
