/*
 * Runs a top-level window: makes it and its child controls, hands its messages to handlers, and
 * keeps fonts, places and layout in step with the DPI and the reading direction. Controls and
 * timers register with the form, and Create makes the windows of the one and arms the other.
 * Messages then go from WndProc through HandleMessage to Dispatch, which answers them or leaves
 * them to the system's default. ShowModal adds a message loop of its own that runs until a result
 * is set or the window is gone. Fonts are shared by specification and counted by holder, so a DPI
 * change can replace them in one place.
 */
#include "ui/form.h"

#include <windowsx.h>

#include <algorithm>
#include <optional>
#include <set>

#include "base/winerror.h"
#include "base/winstr.h"
#include "ui/app.h"
#include "ui/controls.h"
#include "ui/dpi.h"
#include "ui/menu.h"
#include "ui/timer.h"

namespace ui {

MouseButton MouseButtonOf(UINT msg) {
    switch (msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: return MouseButton::Left;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: return MouseButton::Right;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK: return MouseButton::Middle;
    default: return MouseButton::Other;
    }
}

// Returns true when a handler took the message, and the caller then skips its own handling. Each
// press needs OnMouseDown to be served, so a handler for the release alone gets no capture.
bool MouseEvents::ServeMouse(HWND hwnd, UINT msg, LPARAM lp) {
    // The coordinates are signed: while the mouse is captured, a point left of or above the client
    // area is negative.
    const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (!OnMouseDown) return false;
        // The capture keeps moves and the release coming when the pointer leaves the window;
        // without it a drag would stick once the pointer is outside.
        if (OnMouseMove || OnMouseUp) SetCapture(hwnd);
        OnMouseDown(MouseButtonOf(msg), at);
        return true;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
        // The second press of a quick double-click comes as a double-click message: it is a press
        // all the same, and with the left button a double-click too.
        const UINT press = msg == WM_LBUTTONDBLCLK   ? WM_LBUTTONDOWN
                           : msg == WM_RBUTTONDBLCLK ? WM_RBUTTONDOWN
                                                     : WM_MBUTTONDOWN;
        bool served = ServeMouse(hwnd, press, lp);
        if (msg == WM_LBUTTONDBLCLK && OnDblClick) {
            OnDblClick();
            served = true;
        }
        return served;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        if (!OnMouseUp) return false;
        // Released before the handler runs, so that whatever the handler opens can receive the
        // mouse. A capture held by another window is left alone.
        if (GetCapture() == hwnd) ReleaseCapture();
        OnMouseUp(MouseButtonOf(msg), at);
        return true;
    case WM_MOUSEMOVE:
        if (!OnMouseMove) return false;
        OnMouseMove(at);
        return true;
    default:
        return false;
    }
}

std::wstring WindowText(HWND window) {
    int n = GetWindowTextLengthW(window);
    // One character more than the length, for the NUL that GetWindowTextW writes. The reported
    // length may be larger than the real one, so the text is cut to what was actually copied.
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    int got = GetWindowTextW(window, text.data(), n + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

// A null surface stands for the form's own client area. The three handlers replace those set
// before and hold a pointer to this object, so it must live as long as they can be called.
FormDrag::FormDrag(Form& form, std::initializer_list<Control*> surfaces) : form_(form) {
    for (Control* surface : surfaces) {
        MouseEvents& events = surface ? static_cast<MouseEvents&>(*surface) : form;
        events.OnMouseDown = [this, surface](MouseButton button, POINT point) { MouseDown(surface, button, point); };
        events.OnMouseMove = [this, surface](POINT point) { MouseMove(surface, point); };
        events.OnMouseUp = [this](MouseButton, POINT) { dragging = false; };
    }
}

void FormDrag::MouseDown(const Control* sender, MouseButton button, POINT point) {
    if (button == MouseButton::Right) return;
    // The anchor is kept in screen coordinates, because client coordinates shift with the window
    // that is being dragged.
    ClientToScreen(sender ? sender->Handle() : form_.Handle(), &point);
    dragging = true;
    dx = point.x;
    dy = point.y;
}

void FormDrag::MouseMove(const Control* sender, POINT point) {
    if (!dragging) return;
    ClientToScreen(sender ? sender->Handle() : form_.Handle(), &point);
    RECT bounds{};
    GetWindowRect(form_.Handle(), &bounds);
    // The window moves by the distance since the last point, and the anchor then follows. From an
    // anchor at (500, 300), a move to (510, 305) shifts the window 10 right and 5 down, and the
    // next move counts from (510, 305).
    SetWindowPos(form_.Handle(), nullptr, bounds.left + point.x - dx, bounds.top + point.y - dy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    dx = point.x;
    dy = point.y;
}

FormParams DialogParams(const wchar_t* className, HWND owner, int designWidth, int designHeight) {
    FormParams p;
    p.className = className;
    p.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    p.designWidth = designWidth;
    p.designHeight = designHeight;
    p.owner = owner;
    p.centre = true;
    return p;
}

Form::Form(const FormParams& params) : params_(params) {}

Form::~Form() {
    if (hwnd_) {
        // Members are gone by now: no message may reach this object again.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

void Form::Create() {
    // Does nothing for a form that has its window already, so ShowModal can call this each time.
    // The flag also stops a second call made from a message that arrives during creation.
    if (hwnd_ || creating_) return;
    creating_ = true;
    static std::set<std::wstring> registered;
    if (!registered.count(params_.className)) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        // Without this style Windows sends no double-click messages, and OnDblClick would never be
        // served.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = WndProc;
        wc.hInstance = Application::Instance();
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.hIcon = params_.icon;
        wc.hIconSm = params_.icon;
        wc.lpszClassName = params_.className;
        RegisterClassExW(&wc);
        registered.insert(params_.className);
    }
    // Made hidden, with its menu bar, at the size it needs at the system's DPI, which is the
    // window's unless it lands on a monitor with another one; SetDesignClientSize then only
    // corrects that. (Each change of a top-level window's frame costs X server and wineserver
    // round trips under Wine before the first paint.)
    HMENU menu = menuBar_ ? menuBar_->HandOver() : nullptr;
    menuBar_ = nullptr;  // destroyed with the window
    // Right to left, the window and (by inheritance) its controls are mirrored.
    if (Application::RightToLeft()) params_.exStyle |= WS_EX_LAYOUTRTL;
    const SIZE outer = WindowSizeFor(params_.designWidth, params_.designHeight, params_.style & ~WS_VISIBLE,
                                 params_.exStyle, menu != nullptr, ScreenDpi());
    CreateWindowExW(params_.exStyle, params_.className, L"", params_.style & ~WS_VISIBLE, CW_USEDEFAULT,
                    CW_USEDEFAULT, outer.cx, outer.cy, params_.owner, menu, Application::Instance(), this);
    // The handle is recorded by WndProc at WM_NCCREATE, not taken from the return value, as
    // messages sent during creation need it already. If creation fails after that, WM_NCDESTROY
    // has set it back to null.
    if (!hwnd_) {
        const DWORD error = GetLastError();
        creating_ = false;
        throw dw::Win32Error(error, "The window could not be created");
    }
    // The real DPI is known only now that the window is on a monitor. The font and the size set
    // next both depend on it, so this comes first.
    dpi_ = WindowDpi(hwnd_);
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(AcquireFont(formFont_)), FALSE);
    SetDesignClientSize(params_.designWidth, params_.designHeight, params_.centre);
    // One control can be made ahead of the others, and the layout runs once with it before they
    // get their windows. This call is direct, since Resized does no layout while creating_ is set.
    if (createFirst_) {
        createFirst_->CreateHandle();
        Layout();
    }
    for (Control* c : controls_) c->CreateHandle();
    // A pass of its own, because a panel can only go behind siblings that already exist. Going in
    // construction order, each panel sent back lands below the one before it, which leaves the
    // first made in front.
    for (Control* c : controls_) c->SendBehindIfClientPanel();
    for (auto& [id, timer] : timers_) timer->Arm();
    creating_ = false;
    Layout();
    if (OnCreate) OnCreate();
}

// The outer size for a client area given in design pixels. At 144 DPI a client of 400 by 200
// becomes 600 by 300, and the frame and menu bar for that DPI are added around it.
SIZE Form::WindowSizeFor(int designW, int designH, DWORD style, DWORD exStyle, bool hasMenu, int dpi) {
    RECT r{0, 0, MulDiv(designW, dpi, 96), MulDiv(designH, dpi, 96)};
    AdjustRectForDpi(r, style, exStyle, hasMenu, dpi);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

void Form::SetDesignClientSize(int designW, int designH, bool centre) {
    // The styles are read from the window itself, so the frame is computed for what it has now.
    // Needs the window and dpi_.
    const SIZE outer = WindowSizeFor(designW, designH, static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)),
                                 static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_EXSTYLE)), GetMenu(hwnd_) != nullptr,
                                 dpi_);
    const int w = outer.cx, h = outer.cy;
    if (!centre) {
        RECT now{};
        GetWindowRect(hwnd_, &now);
        // An unchanged size is not set again, which spares a needless frame change.
        if (now.right - now.left != w || now.bottom - now.top != h)
            SetWindowPos(hwnd_, nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        return;
    }
    HWND owner = GetWindow(hwnd_, GW_OWNER);
    // Centred in the work area, without the taskbar, of the owner's monitor. With a work area from
    // 0 to 1920 and a width of 600, x is 660.
    HMONITOR mon = MonitorFromWindow(owner ? owner : hwnd_, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    GetMonitorInfoW(mon, &mi);
    int x = mi.rcWork.left + (mi.rcWork.right - mi.rcWork.left - w) / 2;
    int y = mi.rcWork.top + (mi.rcWork.bottom - mi.rcWork.top - h) / 2;
    SetWindowPos(hwnd_, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK Form::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Form* self = nullptr;
    // The first message that carries the creation parameter: from here on the window knows its
    // form. Messages before it find no pointer and get the default handling.
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        self = static_cast<Form*>(cs->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        // The window is gone, by whichever way it was destroyed. The null handle ends a running
        // ShowModal loop and lets Create make a new window; the child handles are dropped, as
        // Windows may reuse their values.
        self->hwnd_ = nullptr;
        self->byHandle_.clear();
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    return Application::Guarded([&] { return self->HandleMessage(msg, wp, lp); });
}

LRESULT Form::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) { return Dispatch(msg, wp, lp); }

Control* Form::ControlOf(HWND child) const {
    auto it = byHandle_.find(child);
    return it == byHandle_.end() ? nullptr : it->second;
}

Control* Form::ControlById(int id) const {
    for (Control* c : controls_)
        if (c->Id() == id) return c;
    return nullptr;
}

HBRUSH Form::Brush(COLORREF color) {
    // One brush per colour, kept for later calls. A brush returned for a WM_CTLCOLOR message is
    // used after the handler has returned, so it must not be deleted there.
    auto& brush = brushes_[color];
    if (!brush) brush.reset(CreateSolidBrush(color));
    return static_cast<HBRUSH>(brush.get());
}

// Looks for the background in the control, then in its panels from the nearest outwards, then in
// the form. With neither a background nor a text colour found, the system's colours stay.
std::optional<LRESULT> Form::ChildColors(HDC dc, HWND child) {
    Control* c = ControlOf(child);
    COLORREF back = c ? c->Background() : CLR_INVALID;
    if (back == CLR_INVALID) {
        // A control inside a coloured panel takes the panel's colour.
        for (Control* p = c ? c->Parent() : nullptr; p && back == CLR_INVALID; p = p->Parent()) back = p->Background();
        if (back == CLR_INVALID) back = params_.background;
    }
    COLORREF text = c ? c->TextColor() : CLR_INVALID;
    if (back == CLR_INVALID && text == CLR_INVALID) return std::nullopt;
    if (text != CLR_INVALID) ::SetTextColor(dc, text);
    // A text colour alone still needs a brush as the answer, so the button face stands in for the
    // background.
    if (back == CLR_INVALID) back = GetSysColor(COLOR_BTNFACE);
    SetBkColor(dc, back);
    return reinterpret_cast<LRESULT>(Brush(back));
}

LRESULT Form::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
    if (ServeMouse(hwnd_, msg, lp)) return 0;  // the mouse events of the form's own client area
    std::optional<LRESULT> answer;  // nothing: the system's default handling
    switch (msg) {
    case WM_COMMAND:
        answer = RouteCommand(LOWORD(wp), HIWORD(wp));
        break;
    case WM_NOTIFY:
        answer = RouteNotify(reinterpret_cast<NMHDR*>(lp));
        break;
    case WM_TIMER:
        answer = FireTimer(wp);
        break;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        answer = RouteOwnerDraw(msg, lp);
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        answer = ChildColors(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
        break;
    case WM_SIZE:
        Resized(wp);
        answer = 0;
        break;
    case WM_SHOWWINDOW:
        // No answer is set, so the default handling still follows the handler.
        if (wp && OnShow) OnShow();
        break;
    case WM_ACTIVATE:
        answer = Activated(wp);
        break;
    case WM_ERASEBKGND:
        answer = EraseBackground(reinterpret_cast<HDC>(wp));
        break;
    case WM_PAINT:
        answer = PaintClient();
        break;
    case WM_NEXTDLGCTL:
        FocusNextControl(wp, lp);
        answer = 0;
        break;
    case WM_SETCURSOR:
        if (const wchar_t* cursor = Application::Cursor()) {
            ::SetCursor(LoadCursorW(nullptr, cursor));
            // TRUE ends the cursor handling; otherwise the default would go on and set the cursor
            // of the class.
            answer = TRUE;
        }
        break;
    case WM_DPICHANGED:
        ApplyDpi(HIWORD(wp), reinterpret_cast<RECT*>(lp));
        answer = 0;
        break;
    case WM_CLOSE:
        Closing();
        answer = 0;
        break;
    default:
        break;
    }
    return answer ? *answer : DefWindowProcW(hwnd_, msg, wp, lp);
}

// A registered handler comes first, so a form can take IDCANCEL for itself. Without one, the
// IDCANCEL that dialog navigation makes of Escape closes a modal form, while in any other form it
// goes to the default.
std::optional<LRESULT> Form::RouteCommand(int id, int code) {
    auto it = commands_.find(id);
    if (it != commands_.end()) {
        auto handler = it->second;  // the handler may change the map
        handler(code);
        return 0;
    }
    if (id == IDCANCEL && inModal_) {
        Close();
        return 0;
    }
    return std::nullopt;
}

std::optional<LRESULT> Form::RouteNotify(NMHDR* hdr) {
    auto it = notifies_.find(static_cast<int>(hdr->idFrom));
    if (it == notifies_.end()) return std::nullopt;
    // Copied for the same reason as in RouteCommand: the handler may forget or replace its own
    // entry while it runs.
    auto handler = it->second;
    return handler(hdr);
}

std::optional<LRESULT> Form::FireTimer(UINT_PTR id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return std::nullopt;
    it->second->Fire();
    return 0;
}

std::optional<LRESULT> Form::RouteOwnerDraw(UINT msg, LPARAM lp) {
    if (msg == WM_DRAWITEM) {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        // Menu items are left out, because CtlID means nothing for them and might match the id of
        // a control.
        if (Control* c = dis->CtlType == ODT_MENU ? nullptr : ControlById(static_cast<int>(dis->CtlID)))
            if (c->DrawItem(*dis)) return TRUE;
        return std::nullopt;
    }
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
    if (Control* c = mis->CtlType == ODT_MENU ? nullptr : ControlById(static_cast<int>(mis->CtlID)))
        if (c->MeasureItem(*mis)) return TRUE;
    return std::nullopt;
}

std::optional<LRESULT> Form::Activated(WPARAM wp) {
    if (!remembersFocus_) return std::nullopt;
    if (LOWORD(wp) == WA_INACTIVE) {
        // Remember where the focus was, to bring it back on the next activation.
        if (Control* focused = FocusedControl()) activeControl_ = focused;
        return std::nullopt;
    }
    HWND target = activeControl_ ? activeControl_->Handle() : nullptr;
    if (target && IsWindowEnabled(target) && !IsIconic(hwnd_)) {
        ::SetFocus(target);
        // The default handling would put the focus on the form itself and undo this, so it is
        // skipped. A remembered control that is disabled or has no window leaves the activation to
        // the default.
        return 0;
    }
    return std::nullopt;
}

void Form::Resized(WPARAM kind) {
    // A minimized window has no useful client area, so nothing is laid out for it. Sizes reported
    // during creation are passed over too, since controls may still lack windows; Create runs the
    // layout at its end.
    if (kind == SIZE_MINIMIZED) {
        if (OnMinimize) OnMinimize();
    } else if (!creating_) {
        Layout();
        if (OnResize) OnResize();
    }
}

std::optional<LRESULT> Form::EraseBackground(HDC dc) {
    if (params_.background == CLR_INVALID) return std::nullopt;
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    FillRect(dc, &rc, Brush(params_.background));
    return 1;
}

std::optional<LRESULT> Form::PaintClient() {
    if (!OnPaint) return std::nullopt;
    PAINTSTRUCT ps;
    // BeginPaint also marks the area as painted; without it WM_PAINT would come again and again.
    HDC dc = BeginPaint(hwnd_, &ps);
    OnPaint(dc);
    EndPaint(hwnd_, &ps);
    return 0;
}

void Form::FocusNextControl(WPARAM wp, LPARAM lp) {
    // A multi-line edit asks for this on Tab, as it keeps the key from the dialog navigation.
    HWND next = LOWORD(lp) ? reinterpret_cast<HWND>(wp) : GetNextDlgTabItem(hwnd_, GetFocus(), wp != 0);
    if (next) ::SetFocus(next);
}

void Form::Closing() {
    // Runs before the result is looked at, so the handler can set one of its own; a modal form
    // closed without a result returns IDCANCEL.
    if (OnClose) OnClose();
    if (inModal_) {
        if (modalResult_ == 0) modalResult_ = IDCANCEL;
        // A modal window is not destroyed: the result ends the loop in ShowModal, which hides it,
        // and the form can be shown again.
        return;
    }
    DestroyWindow(hwnd_);
}

// Makes the font at the first request and counts each further holder. Every call needs its own
// ReleaseFont with the same specification, or the font stays until the form goes.
HFONT Form::AcquireFont(const FontSpec& spec) {
    HeldFont& held = fonts_[spec];
    if (!held.font) {
        LOGFONTW lf{};
        // Points are 1/72 inch, heights are design pixels at 96 DPI. 9 points give -12 at 96 DPI
        // and -18 at 144; the minus sign asks for the height of the characters, without the
        // internal leading.
        lf.lfHeight = spec.points > 0 ? -MulDiv(spec.points, dpi_, 72) : -MulDiv(spec.height, dpi_, 96);
        lf.lfWeight = spec.bold ? FW_BOLD : FW_NORMAL;
        lf.lfUnderline = spec.underline ? TRUE : FALSE;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = CLEARTYPE_QUALITY;
        // The structure starts zeroed and at most 31 characters are copied, so the name keeps its
        // terminating NUL.
        wcsncpy(lf.lfFaceName, spec.face.c_str(), LF_FACESIZE - 1);
        held.font.reset(CreateFontIndirectW(&lf));
    }
    ++held.holders;
    return held.font.get();
}

void Form::ReleaseFont(const FontSpec& spec) {
    auto it = fonts_.find(spec);
    if (it == fonts_.end()) return;
    if (--it->second.holders <= 0) fonts_.erase(it);
}

// A font for brief use, such as measuring, without becoming a holder. A spare is valid only until
// the next call for a font that nobody holds, or until a DPI change, so the handle must not be
// kept.
HFONT Form::PeekFont(const FontSpec& spec) {
    auto held = fonts_.find(spec);
    if (held != fonts_.end()) return held->second.font.get();
    // Not held by anyone: one spare is kept, the previous one is let go.
    peeked_.clear();
    HFONT font = AcquireFont(spec);
    // Taking the entry out of the map again undoes the count that AcquireFont added, while the
    // font itself lives on as the spare.
    auto node = fonts_.extract(spec);
    peeked_.emplace(spec, std::move(node.mapped().font));
    return font;
}

void Form::ApplyDpi(int dpi, const RECT* suggested) {
    dpi_ = dpi;
    // Every held font is made anew at the new size and handed to its holders; the old fonts are
    // deleted only afterwards, so that no control ever holds a deleted font.
    std::map<FontSpec, HeldFont> old;
    old.swap(fonts_);
    peeked_.clear();
    for (auto& [spec, held] : old) {
        HFONT font = AcquireFont(spec);
        // AcquireFont has counted one holder; the real number is carried over so that later
        // releases still balance.
        fonts_[spec].holders = held.holders;
        (void)font;
    }
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_[formFont_].font.get()), FALSE);
    for (Control* c : controls_)
        if (c->fontHeld_) c->ApplyFont(fonts_[c->Font()].font.get());
    old.clear();
    if (suggested)
        SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    // The bounds come after the fonts and the new window size, since they are scaled with the new
    // DPI. The form's own layout then has the last word.
    for (Control* c : controls_) c->ApplyBounds();
    Layout();
    if (OnDpiChanged) OnDpiChanged();
    InvalidateRect(hwnd_, nullptr, TRUE);
}

// Asks the window, not the parameters, so the answer is false until the window exists.
bool Form::Mirrored() const {
    return hwnd_ && (GetWindowLongW(hwnd_, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
}

// Turns an existing form right to left when the interface has become so. It works in that
// direction only and does nothing for a form already mirrored.
void Form::MirrorLayout() {
    if (!hwnd_ || !Application::RightToLeft() || Mirrored()) return;
    params_.exStyle |= WS_EX_LAYOUTRTL;
    // Every window inside the form (the controls' own parts too: the list's header, the up-down)
    // is mirrored as it would have been made in a mirrored form.
    std::vector<HWND> windows{hwnd_};
    EnumChildWindows(
        hwnd_,
        [](HWND child, LPARAM param) CALLBACK -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(param)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows) {
        Control* c = ControlOf(window);
        const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
        // Controls that keep left to right only get the reading order. Windows that are no control
        // of the form, such as parts of a control, are mirrored.
        SetWindowLongW(window, GWL_EXSTYLE, exStyle | (c && c->KeepsLeftToRight() ? WS_EX_RTLREADING : WS_EX_LAYOUTRTL));
    }
    // The frame (caption, menu bar) is laid out anew; the controls go to their mirrored places.
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (Control* c : controls_) c->ApplyBounds();
    // Called after all controls are in place, so one that adjusts its own parts finds the final
    // positions.
    for (Control* c : controls_) c->LayoutMirrored();
    Layout();
    if (IsWindowVisible(hwnd_)) RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

// The reverse of the scaling in WindowSizeFor: a client width of 600 at 144 DPI gives 400.
SIZE Form::DesignClientSize() const {
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    return SIZE{MulDiv(rc.right, 96, dpi_), MulDiv(rc.bottom, 96, dpi_)};
}

void Form::SetCaption(const std::string& caption) {
    if (hwnd_) SetWindowTextW(hwnd_, dw::Widen(caption).c_str());
}

std::string Form::Caption() const { return dw::Narrow(WindowText(hwnd_)); }

void Form::Show(int showCommand) { ShowWindow(hwnd_, showCommand); }
void Form::Hide() { ShowWindow(hwnd_, SW_HIDE); }
bool Form::Visible() const { return hwnd_ && IsWindowVisible(hwnd_) != FALSE; }
// Posted, not sent: a handler that calls this finishes before the window closes.
void Form::Close() { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }

// One handler serves both events, and true keeps Escape from the control. It replaces any key or
// character handler these controls had.
void Form::CloseOnEscape(std::initializer_list<Control*> keys, std::initializer_list<Control*> characters) {
    // Escape is 27 both as a virtual key and as a character.
    auto closeOnEscape = [this](UINT key) {
        if (key != VK_ESCAPE) return false;
        Close();
        return true;
    };
    for (Control* control : keys) control->OnKeyDown = closeOnEscape;
    for (Control* control : characters) control->OnKeyPress = closeOnEscape;
}

int Form::ShowModal(HWND owner) {
    Create();
    modalResult_ = 0;
    inModal_ = true;
    // An owner that was disabled already, for instance by another modal form, must stay so
    // afterwards; only what is disabled here is enabled again.
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    Show(SW_SHOWNORMAL);
    SetForegroundWindow(hwnd_);
    MSG msg;
    while (modalResult_ == 0 && hwnd_) {
        // Takes the messages of every window of the thread, so the other windows keep painting and
        // their timers keep running. IsDialogMessageW handles Tab, Enter and Escape for this form.
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            PostQuitMessage(0);  // the application is ending: leave the quit for the main loop
            if (modalResult_ == 0) modalResult_ = IDCANCEL;
            break;
        }
        if (!IsDialogMessageW(hwnd_, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // The owner is enabled before the form is hidden. With the owner still disabled, Windows would
    // activate some other window, possibly one of another program.
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    inModal_ = false;
    if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
    if (owner) SetForegroundWindow(owner);
    // This is 0 when the window was destroyed from elsewhere without a result.
    return modalResult_;
}

// One handler per id: registering again replaces the earlier one.
void Form::OnCommandId(int id, std::function<void(int)> handler) { commands_[id] = std::move(handler); }
void Form::OnNotifyId(int id, std::function<LRESULT(NMHDR*)> handler) { notifies_[id] = std::move(handler); }
void Form::ForgetId(int id) {
    commands_.erase(id);
    notifies_.erase(id);
}
void Form::RegisterControl(Control* control) { controls_.push_back(control); }
void Form::UnregisterControl(Control* control) {
    // A control that goes away must leave no pointer behind, or the next activation or message
    // would reach a dead object.
    if (activeControl_ == control) activeControl_ = nullptr;
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    for (auto it = byHandle_.begin(); it != byHandle_.end();)
        it = it->second == control ? byHandle_.erase(it) : std::next(it);
}
void Form::RegisterTimer(Timer* timer) { timers_[timer->Id()] = timer; }
void Form::UnregisterTimer(Timer* timer) { timers_.erase(timer->Id()); }

}  // namespace ui
