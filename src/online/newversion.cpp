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
constexpr int kBevel = 1;                                   // Panel1's raised edge
constexpr int kImageMargin = 4, kImageSize = 60, kIconSize = 48;
constexpr int kCloseWidth = 22, kCloseGlyph = 16;           // Panel3 and Button1
constexpr int kPanel2Left = kImageMargin + kImageSize + kImageMargin;
constexpr int kPanel3Left = kWidth - kBevel - kCloseWidth;
constexpr int kInnerHeight = kHeight - 2 * kBevel;
constexpr int kLabel1Margin = 4, kLabel1Top = 6, kLabel1Height = 18;
constexpr int kLabel2Top = kLabel1Top + kLabel1Height;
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
      Panel1(*this, ids::Panel1),
      Image1(*this, ids::Image1, &Panel1),
      Panel2(*this, ids::Panel2, &Panel1),
      Label1(*this, ids::Label1, SS_CENTER, &Panel2),
      Label2(*this, ids::Label2, &Panel2),
      Panel3(*this, ids::Panel3, &Panel1),
      Button1(*this, ids::Button1, 0, &Panel3),
      TimerStart(*this, kStartMs, true),
      TimerClose(*this, kCloseMs, true),
      TimerLink(*this, kLinkMs, true),
      mainWindow_(mainWindow),
      drag_(*this, {&Panel1, &Image1, &Label1, &Panel3}),
      latestVersion_(std::move(latestVersion)),
      downloadUrl_(std::move(downloadUrl)),
      announcedOverPlainHttp_(announcedOverPlainHttp) {
    Panel1.SetBevel(ui::Panel::Bevel::Raised);
    Label1.SetFont(ui::FontSpec{L"Tahoma", 13, true});
    Label1.SetText("UPDATE AVAILABLE");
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
    Label1.SetText(Translate("UPDATE AVAILABLE"));
    Label2.SetText(Translate("Click to download") + " " + AppProduct() + " " + latestVersion_);
}

// Closing only hides the popup (see HandleMessage); there is nothing to do here.
void TNewVer::FormClose() {}

void TNewVer::LoadPictures() {
    Image1.SetIcon(nullptr);
    icon_ = ui::LoadIconAtSize(MAKEINTRESOURCEW(1), Scale(kIconSize));
    Image1.SetIcon(icon_.get());
    Button1.SetCentredImage(nullptr);
    closeGlyph_ = ui::PictureBitmap(L"CLOSE", Scale(kCloseGlyph), Scale(kCloseGlyph));
    Button1.SetCentredImage(closeGlyph_.get());
}

void TNewVer::Layout() {
    Panel1.Place(0, 0, kWidth, kHeight);
    Image1.Place(kImageMargin, kImageMargin, kImageSize, kImageSize);
    Panel2.Place(kPanel2Left, kBevel, kPanel3Left - kPanel2Left, kInnerHeight);
    const int panel2Width = kPanel3Left - kPanel2Left;
    Label1.Place(kLabel1Margin, kLabel1Top, panel2Width - 2 * kLabel1Margin, kLabel1Height);
    Label2.Place(0, kLabel2Top, panel2Width, kInnerHeight - kLabel2Top);
    Panel3.Place(kPanel3Left, kBevel, kCloseWidth, kInnerHeight);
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
