#include "ui/controls.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "base/handle.h"
#include "base/winerror.h"
#include "base/winstr.h"
#include "ui/app.h"
#include "ui/picture.h"

namespace ui {

namespace {


// Our own window classes: they paint themselves and pass what their children tell them on to
// their parent, so that the form routes it as if the children were its own.
LRESULT CALLBACK OwnClassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        return SendMessageW(GetParent(hwnd), msg, wp, lp);
    default:
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

const wchar_t* OwnClass(const wchar_t* name) {
    static std::set<std::wstring> registered;
    if (!registered.count(name)) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = OwnClassProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = name;
        RegisterClassExW(&wc);
        registered.insert(name);
    }
    return name;
}

void FillSolid(HDC dc, const RECT& r, COLORREF color) {
    dw::UniqueHandle<HGDIOBJ, DeleteObject> brush(CreateSolidBrush(color));
    FillRect(dc, &r, static_cast<HBRUSH>(brush.get()));
}

}  // namespace

// ---- Control ----

Control::Control(Form& owner, int id, Control* parent) : owner_(owner), parent_(parent), id_(id) {
    owner_.RegisterControl(this);
}

Control::~Control() {
    // The window goes with the form's; from here on none of its messages reach this object.
    if (hwnd_ && previousProc_) {
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc_));
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    }
    if (fontHeld_) owner_.ReleaseFont(font_);
    owner_.ForgetId(id_);
    owner_.UnregisterControl(this);
}

void Control::Define(const wchar_t* className, DWORD style, DWORD exStyle) {
    className_ = className;
    style_ = style;
    exStyle_ = exStyle;
}

HWND Control::ParentHandle() const { return parent_ ? parent_->Handle() : owner_.Handle(); }

void Control::CreateHandle() {
    if (hwnd_) return;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | style_ | (visible_ ? WS_VISIBLE : 0u) | (enabled_ ? 0u : WS_DISABLED);
    const RECT place = CreationBounds();
    hwnd_ = CreateWindowExW(exStyle_, className_, text_.c_str(), style, place.left, place.top, place.right - place.left,
                            place.bottom - place.top, ParentHandle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)),
                            GetModuleHandleW(nullptr), nullptr);
    if (!hwnd_) dw::ThrowLastError("A control could not be created");
    if (KeepsLeftToRight()) {
        // Made in a mirrored form, the window inherited the form's layout: it keeps its own, and
        // its frame (a border, a scroll bar) is laid out again for it.
        const LONG exStyle = GetWindowLongW(hwnd_, GWL_EXSTYLE);
        if (exStyle & WS_EX_LAYOUTRTL) {
            SetWindowLongW(hwnd_, GWL_EXSTYLE, (exStyle & ~WS_EX_LAYOUTRTL) | WS_EX_RTLREADING);
            SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    owner_.byHandle_[hwnd_] = this;
    // Subclassed the classic way: the control's own procedure is kept and called for whatever the
    // control does not handle. (The window's user data is the application's, not the class's.)
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    previousProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Control::SubclassProc)));
    heldFont_ = owner_.AcquireFont(font_);
    fontHeld_ = true;
    ApplyFont(heldFont_);
    HandleCreated();
    // Made where its bounds put it: the layout finds it there.
    if (placed_) {
        appliedTarget_ = ScaledBounds();
        appliedResult_ = WindowBounds();
    }
}

void Control::ApplyFont(HFONT font) {
    heldFont_ = font;
    // A control that is not on screen (being created in a hidden form) paints with its font when it
    // shows; asking it to repaint now would only cost server round trips.
    if (hwnd_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), IsWindowVisible(hwnd_));
}

void Control::SetFont(const FontSpec& spec) {
    if (spec == font_ && fontHeld_) return;
    FontSpec old = font_;
    font_ = spec;
    if (!hwnd_) return;
    // The new font reaches the control before the old one may be deleted.
    ApplyFont(owner_.AcquireFont(font_));
    if (fontHeld_) owner_.ReleaseFont(old);
    fontHeld_ = true;
    Invalidate();
}

void Control::Place(int x, int y, int w, int h) {
    bounds_ = RECT{x, y, x + w, y + h};
    placed_ = true;
    ApplyBounds();
}

void Control::SendBehindIfClientPanel() {
    if (hwnd_ && !parent_ && dynamic_cast<Panel*>(this))
        SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

RECT Control::ScaledBounds() const {
    const int x = owner_.Scale(bounds_.left), y = owner_.Scale(bounds_.top);
    return RECT{x, y, x + owner_.Scale(bounds_.right - bounds_.left), y + owner_.Scale(bounds_.bottom - bounds_.top)};
}

void Control::ApplyBounds() {
    if (!hwnd_ || !placed_) return;
    const RECT target = ScaledBounds();
    // A form lays out again on every size message, mostly to the same places. A move to where the
    // control already is, or to where the same placement left it before, would still cost server
    // round trips under Wine and a relayout of the control, so it is left out.
    RECT now = WindowBounds();
    if (EqualRect(&now, &target) || (EqualRect(&target, &appliedTarget_) && EqualRect(&now, &appliedResult_))) return;
    PlaceWindow(target);
    appliedTarget_ = target;
    appliedResult_ = WindowBounds();
}

void Control::PlaceWindow(const RECT& target) {
    SetWindowPos(hwnd_, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}


RECT Control::WindowBounds() const {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(hwnd_), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void Control::SetVisible(bool visible) {
    visible_ = visible;
    if (hwnd_) ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}

void Control::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (hwnd_) EnableWindow(hwnd_, enabled);
}

void Control::SetText(const std::string& text) {
    text_ = dw::Widen(text);
    if (!hwnd_) return;
    // The text the control already shows (the captions at start-up without a language file): the
    // system would still store it anew, a server round trip under Wine, and repaint the control.
    if (WindowText(hwnd_) == text_) return;
    SetWindowTextW(hwnd_, text_.c_str());
    Invalidate();
}

std::string Control::Text() const { return dw::Narrow(hwnd_ ? WindowText(hwnd_) : text_); }

void Control::SetBackground(COLORREF color) {
    background_ = color;
    Invalidate();
}

void Control::SetTextColor(COLORREF color) {
    textColor_ = color;
    Invalidate();
}

COLORREF Control::EffectiveBackground() const {
    for (const Control* c = this; c; c = c->parent_)
        if (c->background_ != CLR_INVALID) return c->background_;
    COLORREF form = owner_.Params().background;
    return form != CLR_INVALID ? form : GetSysColor(COLOR_BTNFACE);
}

void Control::SetFocus() {
    if (hwnd_) ::SetFocus(hwnd_);
}

bool Control::Focused() const { return hwnd_ && GetFocus() == hwnd_; }

void Control::Invalidate() {
    // A window that is not on screen (hidden, or in a hidden form) is painted whole once it shows;
    // marking it now would only cost a server round trip under Wine.
    if (hwnd_ && IsWindowVisible(hwnd_)) InvalidateRect(hwnd_, nullptr, TRUE);
}

bool Control::HasNonClientArea() const {
    RECT window{}, client{};
    GetWindowRect(hwnd_, &window);
    GetClientRect(hwnd_, &client);
    return window.right - window.left != client.right || window.bottom - window.top != client.bottom;
}

RECT Control::ClientRect() const {
    RECT rc{};
    if (hwnd_) GetClientRect(hwnd_, &rc);
    return rc;
}

LRESULT Control::CallDefault(UINT msg, WPARAM wp, LPARAM lp) {
    return CallWindowProcW(previousProc_, hwnd_, msg, wp, lp);
}

LRESULT CALLBACK Control::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        WNDPROC previous = self->previousProc_;
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->owner_.byHandle_.erase(hwnd);
        self->hwnd_ = nullptr;
        return CallWindowProcW(previous, hwnd, msg, wp, lp);
    }
    return Application::Guarded([&] { return self->WindowProc(msg, wp, lp); });
}

LRESULT SelfPainted::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        Paint(dc);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:  // AnimateWindow draws the window through WM_PRINT
        Paint(reinterpret_cast<HDC>(wp));
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Invalidate();
        break;
    default:
        break;
    }
    return Control::WindowProc(msg, wp, lp);
}

LRESULT Control::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    // A mouse message reaches the mouse events first; the control's own handling follows, unless
    // a double-click was taken.
    if (ServeMouse(hwnd_, msg, lp) && msg == WM_LBUTTONDBLCLK && OnDblClick) return 0;
    switch (msg) {
    case WM_GETDLGCODE:
        // A control with a key handler sees Escape before the dialog turns it into Cancel.
        if ((OnKeyDown || OnKeyPress) && lp) {
            auto* m = reinterpret_cast<const MSG*>(lp);
            if (m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE) return CallDefault(msg, wp, lp) | DLGC_WANTMESSAGE;
        }
        break;
    case WM_KEYDOWN:
        if (OnKeyDown && OnKeyDown(static_cast<UINT>(wp))) return 0;
        break;
    case WM_CHAR:
        if (OnKeyPress && OnKeyPress(static_cast<wchar_t>(wp))) return 0;
        break;
    case WM_SETCURSOR:
        if (const wchar_t* cursor = Application::Cursor()) {
            ::SetCursor(LoadCursorW(nullptr, cursor));
            return TRUE;
        }
        if (cursor_ && LOWORD(lp) == HTCLIENT) {
            ::SetCursor(LoadCursorW(nullptr, cursor_));
            return TRUE;
        }
        break;
    case WM_CONTEXTMENU:
        if (OnContextMenu) {
            OnContextMenu(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            return 0;
        }
        break;
    case WM_NCPAINT:
        // Nothing to draw outside the client area when there is none (no border, no scroll bar):
        // the default handling would still fetch a window DC and look up the window's theme, a
        // few server round trips under Wine for each control the form shows.
        if (!HasNonClientArea()) return 0;
        break;
    default:
        break;
    }
    return CallDefault(msg, wp, lp);
}

// ---- text in the reading direction ----

namespace {

// Whether a text holds a letter of a script written from right to left (Hebrew, Arabic, Syriac,
// Thaana, N'Ko ... and their presentation forms).
bool HasRightToLeftLetters(const std::wstring& text) {
    for (wchar_t c : text)
        if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)) return true;
    return false;
}

}  // namespace

int DrawDirectedText(HDC dc, const std::wstring& text, RECT& rect, UINT format) {
    const int length = static_cast<int>(text.size());
    if (!Application::RightToLeft()) return DrawTextW(dc, text.c_str(), length, &rect, format);
    const DWORD layout = GetLayout(dc);
    if (layout == GDI_ERROR || !(layout & LAYOUT_RTL)) return DrawTextW(dc, text.c_str(), length, &rect, format | DT_RTLREADING);
    // A mirrored DC starts from a right-to-left reading order on some systems and not on others
    // (and DT_RTLREADING turns it round on the first): a text with right-to-left letters is one
    // right-to-left embedding (RLE ... PDF), which the bidirectional algorithm orders from the right
    // either way. (A text of left-to-right letters reads the same both ways; Wine would draw the
    // two marks as blanks.)
    if (!HasRightToLeftLetters(text)) return DrawTextW(dc, text.c_str(), length, &rect, format);
    std::wstring embedded;
    embedded.reserve(text.size() + 2);
    embedded += L'\u202B';
    embedded += text;
    embedded += L'\u202C';
    return DrawTextW(dc, embedded.c_str(), static_cast<int>(embedded.size()), &rect, format);
}

UnmirroredDrawing::UnmirroredDrawing(HDC dc) : dc_(dc), layout_(GetLayout(dc)) {
    if (layout_ == GDI_ERROR || !(layout_ & LAYOUT_RTL)) return;
    RECT client{};
    HWND window = WindowFromDC(dc);
    if (!window || !GetClientRect(window, &client)) return;
    width_ = client.right;
    SetLayout(dc_, layout_ & ~LAYOUT_RTL);
}

UnmirroredDrawing::~UnmirroredDrawing() {
    if (Mirrored()) SetLayout(dc_, layout_);
}

// ---- Label ----

Label::Label(Form& owner, int id, DWORD style, Control* parent) : Control(owner, id, parent), style_(style) {
    Define(L"STATIC", SS_NOPREFIX | SS_NOTIFY | style);
}

void Label::HandleCreated() {
    if (InMirroredForm()) DrawOwnText();
}

void Label::LayoutMirrored() { DrawOwnText(); }

void Label::DrawOwnText() {
    const LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
    SetWindowLongW(hwnd_, GWL_STYLE, (style & ~SS_TYPEMASK & ~SS_CENTERIMAGE) | SS_OWNERDRAW);
    Invalidate();
}

bool Label::DrawItem(const DRAWITEMSTRUCT& dis) {
    if (dis.CtlType != ODT_STATIC) return false;
    HDC dc = dis.hDC;
    RECT rc = dis.rcItem;
    FillSolid(dc, rc, EffectiveBackground());
    const std::wstring text = WindowText(hwnd_);
    dw::ScopedSelect font(dc, CurrentFont());
    SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, !IsWindowEnabled(hwnd_)     ? GetSysColor(COLOR_GRAYTEXT)
                       : textColor_ != CLR_INVALID ? textColor_
                                                   : GetSysColor(COLOR_WINDOWTEXT));
    // The static's own alignment and wrapping.
    UINT format = DT_NOPREFIX | DT_EXPANDTABS;
    switch (style_ & SS_TYPEMASK) {
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_LEFTNOWORDWRAP: format |= DT_LEFT | DT_SINGLELINE; break;
    default: format |= DT_LEFT | DT_WORDBREAK; break;
    }
    if (style_ & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    DrawDirectedText(dc, text, rc, format);
    return true;
}

SIZE Label::TextExtent() const {
    std::wstring text = dw::Widen(Text());
    SIZE size{};
    dw::WindowDC dc(hwnd_);
    dw::ScopedSelect font(dc.get(), CurrentFont());
    GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

// ---- LinkLabel ----

LinkLabel::LinkLabel(Form& owner, int id, Control* parent) : SelfPainted(owner, id, parent) {
    Define(OwnClass(L"DwLink"), WS_TABSTOP);
    SetCursor(IDC_HAND);
    textColor_ = RGB(0, 0, 255);
}

void LinkLabel::SetHint(const std::string& hint) {
    hint_ = dw::Widen(hint);
    if (!tooltip_) return;
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.hwnd = ParentHandle();
    ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    ti.lpszText = hint_.data();
    SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void LinkLabel::HandleCreated() {
    // The tooltip belongs to the link's window and goes with it.
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST | (InMirroredForm() ? WS_EX_LAYOUTRTL : 0u), TOOLTIPS_CLASSW, nullptr,
                               WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0, hwnd_, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (!tooltip_) return;
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = ParentHandle();
    ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    ti.lpszText = hint_.empty() ? LPSTR_TEXTCALLBACKW : hint_.data();
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void LinkLabel::Paint(HDC dc) {
    RECT rc = ClientRect();
    FillSolid(dc, rc, EffectiveBackground());
    std::wstring text = WindowText(hwnd_);
    dw::ScopedSelect font(dc, CurrentFont());
    SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, textColor_ != CLR_INVALID ? textColor_ : GetSysColor(COLOR_HOTLIGHT));
    UINT format = format_ | DT_NOPREFIX;
    RECT textRect = rc;
    if ((format & DT_VCENTER) && (format & DT_WORDBREAK)) {
        // DrawText centres only single lines: measure the wrapped text and centre it by hand.
        RECT measure = rc;
        DrawDirectedText(dc, text, measure, (format & ~DT_VCENTER) | DT_CALCRECT);
        int h = measure.bottom - measure.top;
        textRect.top = rc.top + std::max(0L, (rc.bottom - rc.top - h) / 2);
        format &= ~DT_VCENTER;
    } else if (!(format & DT_WORDBREAK)) {
        format |= DT_SINGLELINE;
    }
    DrawDirectedText(dc, text, textRect, format);
    if (Focused()) {
        RECT focus = textRect;
        DrawDirectedText(dc, text, focus, format | DT_CALCRECT);
        if (format & DT_CENTER) OffsetRect(&focus, (textRect.right - focus.right - (focus.left - textRect.left)) / 2, 0);
        InflateRect(&focus, 1, 0);
        DrawFocusRect(dc, &focus);
    }
}

LRESULT LinkLabel::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_GETDLGCODE:
        if (lp) {
            auto* m = reinterpret_cast<const MSG*>(lp);
            if (m->message == WM_KEYDOWN && m->wParam == VK_RETURN) return DLGC_WANTMESSAGE;
        }
        return SelfPainted::WindowProc(msg, wp, lp);
    case WM_KEYDOWN:
        if ((wp == VK_RETURN || wp == VK_SPACE) && OnClick) {
            OnClick();
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The link keeps the mouse until the release, wherever that happens.
        pressed_ = true;
        SetCapture(hwnd_);
        break;
    case WM_LBUTTONUP: {
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        RECT rc = ClientRect();
        const bool click = pressed_ && PtInRect(&rc, pt);
        pressed_ = false;
        if (GetCapture() == hwnd_) ReleaseCapture();
        LRESULT r = SelfPainted::WindowProc(msg, wp, lp);
        if (click && OnClick) OnClick();
        return r;
    }
    case WM_CAPTURECHANGED:
        pressed_ = false;  // the press was taken away (a menu, a dialog, another window)
        break;
    default:
        break;
    }
    return SelfPainted::WindowProc(msg, wp, lp);
}

// ---- Panel ----

Panel::Panel(Form& owner, int id, Control* parent) : SelfPainted(owner, id, parent) {
    Define(OwnClass(L"DwPanel"), WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
}

void Panel::SetFocusable(bool focusable) {
    focusable_ = focusable;
    // A focusable panel is one tab stop: the dialog navigation would pass over a control parent
    // and look for tab stops among its children instead.
    DWORD style = focusable ? WS_CLIPCHILDREN | WS_TABSTOP : WS_CLIPCHILDREN;
    DWORD exStyle = focusable ? 0 : WS_EX_CONTROLPARENT;
    Define(OwnClass(L"DwPanel"), style, exStyle);
    if (!hwnd_) return;
    SetWindowLongW(hwnd_, GWL_STYLE, (GetWindowLongW(hwnd_, GWL_STYLE) & ~WS_TABSTOP) | (focusable ? WS_TABSTOP : 0));
    SetWindowLongW(hwnd_, GWL_EXSTYLE, (GetWindowLongW(hwnd_, GWL_EXSTYLE) & ~WS_EX_CONTROLPARENT) | exStyle);
}

void Panel::Paint(HDC dc) {
    RECT rc = ClientRect();
    FillSolid(dc, rc, EffectiveBackground());
    if (bevel_ != Bevel::None) DrawEdge(dc, &rc, bevel_ == Bevel::Raised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
    std::wstring text = WindowText(hwnd_);
    if (!text.empty()) {
        dw::ScopedSelect font(dc, CurrentFont());
        SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, textColor_ != CLR_INVALID ? textColor_ : GetSysColor(COLOR_BTNTEXT));
        RECT textRect = rc;
        UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
        if (captionLeft_ > 0)
            textRect.left += owner_.Scale(captionLeft_);
        else
            format |= DT_CENTER;
        DrawDirectedText(dc, text, textRect, format);
        if (focusable_ && Focused()) {
            RECT focus = textRect;
            DrawDirectedText(dc, text, focus, format | DT_CALCRECT);
            if (!(format & DT_CENTER)) {
                int h = focus.bottom - focus.top;
                focus.top = rc.top + (rc.bottom - rc.top - h) / 2;
                focus.bottom = focus.top + h;
            } else {
                int w = focus.right - focus.left, h = focus.bottom - focus.top;
                focus.left = rc.left + (rc.right - rc.left - w) / 2;
                focus.top = rc.top + (rc.bottom - rc.top - h) / 2;
                focus.right = focus.left + w;
                focus.bottom = focus.top + h;
            }
            InflateRect(&focus, 2, 1);
            DrawFocusRect(dc, &focus);
        }
    } else if (focusable_ && Focused()) {
        RECT focus = rc;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
}

LRESULT Panel::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (focusable_) ::SetFocus(hwnd_);
        break;
    case WM_GETDLGCODE:
        if (focusable_ && lp) {
            auto* m = reinterpret_cast<const MSG*>(lp);
            if (m->message == WM_KEYDOWN && m->wParam == VK_RETURN) return DLGC_WANTMESSAGE;
        }
        return SelfPainted::WindowProc(msg, wp, lp);
    case WM_KEYDOWN:
        if (focusable_ && (wp == VK_SPACE || wp == VK_RETURN) && OnClick) {
            OnClick();
            return 0;
        }
        break;
    default:
        break;
    }
    return SelfPainted::WindowProc(msg, wp, lp);
}

// ---- Image ----

Image::Image(Form& owner, int id, Control* parent) : SelfPainted(owner, id, parent) { Define(OwnClass(L"DwImage"), 0); }

void Image::SetBitmap(HBITMAP bitmap) {
    bitmap_ = bitmap;
    icon_ = nullptr;
    Invalidate();
}

void Image::SetIcon(HICON icon) {
    icon_ = icon;
    bitmap_ = nullptr;
    Invalidate();
}

void Image::Paint(HDC dc) {
    RECT rc = ClientRect();
    FillSolid(dc, rc, EffectiveBackground());
    int cw = rc.right - rc.left, ch = rc.bottom - rc.top;
    if (icon_) {
        ICONINFO info{};
        int w = cw, h = ch;
        if (!stretch_ && GetIconInfo(icon_, &info)) {
            BITMAP bm{};
            GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
            w = bm.bmWidth;
            h = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
            if (info.hbmColor) DeleteObject(info.hbmColor);
            if (info.hbmMask) DeleteObject(info.hbmMask);
        }
        DrawIconEx(dc, (cw - w) / 2, (ch - h) / 2, icon_, w, h, 0, nullptr, DI_NORMAL);
    } else if (bitmap_) {
        BITMAP bm{};
        GetObjectW(bitmap_, sizeof(bm), &bm);
        int w = stretch_ ? cw : bm.bmWidth, h = stretch_ ? ch : std::abs(bm.bmHeight);
        DrawPicture(dc, bitmap_, RECT{(cw - w) / 2, (ch - h) / 2, (cw - w) / 2 + w, (ch - h) / 2 + h});
    }
}


// ---- TextBox, Edit, Memo ----

void TextBox::SetMaxLength(int characters) {
    maxLength_ = characters;
    if (hwnd_) SendMessageW(hwnd_, EM_LIMITTEXT, static_cast<WPARAM>(characters), 0);
}

void TextBox::HandleCreated() {
    if (maxLength_ > 0) SendMessageW(hwnd_, EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

DWORD TextBox::DirectionStyle() { return Application::RightToLeft() ? ES_RIGHT : 0u; }
DWORD TextBox::DirectionExStyle() { return Application::RightToLeft() ? WS_EX_RTLREADING : 0u; }

Edit::Edit(Form& owner, int id, bool readOnly, Control* parent) : TextBox(owner, id, parent) {
    Define(L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL | (readOnly ? ES_READONLY : 0u) | DirectionStyle(),
           WS_EX_CLIENTEDGE | DirectionExStyle());
}

Memo::Memo(Form& owner, int id, Control* parent) : TextBox(owner, id, parent) {
    Define(L"EDIT", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | DirectionStyle(),
           WS_EX_CLIENTEDGE | DirectionExStyle());
}

// ---- Button ----

Button::Button(Form& owner, int id, DWORD style, Control* parent) : Control(owner, id, parent) {
    Define(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON | style);
    owner_.OnCommandId(id, [this](int code) {
        if (code == BN_CLICKED) Click();
    });
}

Button::~Button() {
    if (imageList_) ImageList_Destroy(imageList_);
}

void Button::SetIcon(HICON icon) {
    icon_ = icon;
    image_ = nullptr;
    ApplyPicture();
}

void Button::SetImage(HBITMAP bitmap, bool right) {
    image_ = bitmap;
    imageAlign_ = right ? BUTTON_IMAGELIST_ALIGN_RIGHT : BUTTON_IMAGELIST_ALIGN_LEFT;
    icon_ = nullptr;
    ApplyPicture();
}

void Button::SetCentredImage(HBITMAP bitmap) {
    image_ = bitmap;
    imageAlign_ = BUTTON_IMAGELIST_ALIGN_CENTER;
    icon_ = nullptr;
    ApplyPicture();
}

void Button::HandleCreated() { ApplyPicture(); }

void Button::ApplyPicture() {
    if (!hwnd_) return;
    // In a mirrored form the picture goes to the other side of the caption (the button itself is
    // not mirrored, so that the picture is not either).
    const bool swap = InMirroredForm();
    SendMessageW(hwnd_, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(swap ? nullptr : icon_));
    BUTTON_IMAGELIST bil{};
    if (imageList_) {
        bil.himl = nullptr;
        SendMessageW(hwnd_, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&bil));
        ImageList_Destroy(imageList_);
        imageList_ = nullptr;
    }
    UINT align = imageAlign_;
    if (swap && align != BUTTON_IMAGELIST_ALIGN_CENTER)
        align = align == BUTTON_IMAGELIST_ALIGN_LEFT ? BUTTON_IMAGELIST_ALIGN_RIGHT : BUTTON_IMAGELIST_ALIGN_LEFT;
    if (image_) {
        BITMAP bm{};
        GetObjectW(image_, sizeof(bm), &bm);
        imageList_ = ImageList_Create(bm.bmWidth, std::abs(bm.bmHeight), ILC_COLOR32, 1, 0);
        ImageList_Add(imageList_, image_, nullptr);
    } else if (icon_ && swap) {
        // An icon sits left of the caption; only an image list can put it on the right.
        ICONINFO info{};
        if (!GetIconInfo(icon_, &info)) return;
        BITMAP bm{};
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
        const int h = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        imageList_ = ImageList_Create(bm.bmWidth, h, ILC_COLOR32 | ILC_MASK, 1, 0);
        ImageList_AddIcon(imageList_, icon_);
        align = BUTTON_IMAGELIST_ALIGN_RIGHT;
    }
    if (!imageList_) return;
    bil.himl = imageList_;
    if (align != BUTTON_IMAGELIST_ALIGN_CENTER) bil.margin = RECT{owner_.Scale(4), 0, owner_.Scale(4), 0};
    bil.uAlign = align;
    SendMessageW(hwnd_, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&bil));
}

}  // namespace ui
