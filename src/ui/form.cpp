#include "ui/form.h"

#include <algorithm>
#include <set>

#include "base/winstr.h"
#include "ui/app.h"
#include "ui/controls.h"
#include "ui/dpi.h"
#include "ui/timer.h"

namespace ui {


Form::~Form() {
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

Form::Form(const FormParams& p) {
    const wchar_t* className = p.className;
    HICON icon = p.icon;
    static std::set<std::wstring> registered;
    if (!registered.count(className)) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = WndProc;
        wc.hInstance = Application::Instance();
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.hIcon = icon;
        wc.hIconSm = icon;
        wc.lpszClassName = className;
        RegisterClassExW(&wc);
        registered.insert(className);
    }
    // Created hidden at a provisional size; the real size follows once the window's DPI is known.
    CreateWindowExW(p.exStyle, className, L"", p.style & ~WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, p.designWidth,
                    p.designHeight, p.owner, nullptr, Application::Instance(), this);
    if (!hwnd_) throw std::runtime_error("The window could not be created.");
    dpi_ = WindowDpi(hwnd_);
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font(FontSpec{})), FALSE);
    SetDesignClientSize(p.designWidth, p.designHeight, true);
}

void Form::SetDesignClientSize(int designW, int designH, bool centre) {
    DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE));
    DWORD exStyle = static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_EXSTYLE));
    RECT r{0, 0, Scale(designW), Scale(designH)};
    AdjustRectForDpi(r, style, exStyle, GetMenu(hwnd_) != nullptr, dpi_);
    int w = r.right - r.left, h = r.bottom - r.top;
    if (!centre) {
        SetWindowPos(hwnd_, nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        return;
    }
    HWND owner = GetWindow(hwnd_, GW_OWNER);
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
        self->hwnd_ = nullptr;
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    // Whatever escapes a handler is shown in the standard error box; the program goes on.
    try {
        return self->HandleMessage(msg, wp, lp);
    } catch (const std::exception& e) {
        Application::ShowException(e);
    } catch (...) {
        Application::ShowUnknownException();
    }
    return 0;
}

LRESULT Form::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) { return Dispatch(msg, wp, lp); }

LRESULT Form::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND: {
        int id = LOWORD(wp);
        auto it = commands_.find(id);
        if (it != commands_.end()) {
            auto handler = it->second;  // the handler may change the map
            handler(HIWORD(wp));
            return 0;
        }
        if (id == IDCANCEL && inModal_) {
            Close();
            return 0;
        }
        break;
    }
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        auto it = notifies_.find(static_cast<int>(hdr->idFrom));
        if (it != notifies_.end()) {
            auto handler = it->second;
            return handler(hdr);
        }
        break;
    }
    case WM_TIMER: {
        auto it = timers_.find(wp);
        if (it != timers_.end()) {
            it->second->Fire();
            return 0;
        }
        break;
    }
    case WM_SIZE:
        if (wp == SIZE_MINIMIZED) {
            if (OnMinimize) OnMinimize();
        } else {
            Layout();
        }
        return 0;
    case WM_SHOWWINDOW:
        if (wp && OnShow) OnShow();
        break;
    case WM_CTLCOLORSTATIC: {
        COLORREF color = CLR_INVALID;
        for (Control* c : controls_)
            if (c->Handle() == reinterpret_cast<HWND>(lp)) color = c->Background();
        if (color == CLR_INVALID) break;
        SetBkColor(reinterpret_cast<HDC>(wp), color);
        auto& brush = brushes_[color];
        if (!brush) brush.reset(CreateSolidBrush(color));
        return reinterpret_cast<LRESULT>(brush.get());
    }
    case WM_DPICHANGED:
        ApplyDpi(HIWORD(wp), reinterpret_cast<RECT*>(lp));
        return 0;
    case WM_CLOSE:
        if (OnClose) OnClose();
        if (inModal_) {
            if (modalResult_ == 0) modalResult_ = IDCANCEL;
            return 0;
        }
        DestroyWindow(hwnd_);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

void Form::ApplyDpi(int dpi, const RECT* suggested) {
    dpi_ = dpi;
    fonts_.clear();  // fonts are made anew at the new size by the controls below
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font(FontSpec{})), FALSE);
    for (Control* c : controls_) c->ApplyFont();
    if (suggested)
        SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
    if (OnDpiChanged) OnDpiChanged();
    InvalidateRect(hwnd_, nullptr, TRUE);
}

SIZE Form::DesignClientSize() const {
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    return SIZE{MulDiv(rc.right, 96, dpi_), MulDiv(rc.bottom, 96, dpi_)};
}

HFONT Form::Font(const FontSpec& spec) {
    auto it = fonts_.find(spec);
    if (it != fonts_.end()) return it->second.get();
    LOGFONTW lf{};
    lf.lfHeight = spec.points > 0 ? -MulDiv(spec.points, dpi_, 72) : -MulDiv(spec.height, dpi_, 96);
    lf.lfWeight = spec.bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    wcsncpy(lf.lfFaceName, spec.face.c_str(), LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectW(&lf);
    fonts_.emplace(spec, dw::UniqueFont(font));
    return font;
}

void Form::SetCaption(const std::string& caption) { SetWindowTextW(hwnd_, dw::Widen(caption).c_str()); }

std::string Form::Caption() const {
    int n = GetWindowTextLengthW(hwnd_);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    GetWindowTextW(hwnd_, text.data(), n + 1);
    text.resize(static_cast<size_t>(n));
    return dw::Narrow(text);
}

void Form::Show(int showCommand) { ShowWindow(hwnd_, showCommand); }
void Form::Hide() { ShowWindow(hwnd_, SW_HIDE); }
bool Form::Visible() const { return IsWindowVisible(hwnd_) != FALSE; }
void Form::Close() { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }

int Form::ShowModal(HWND owner) {
    modalResult_ = 0;
    inModal_ = true;
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    Show(SW_SHOWNORMAL);
    SetForegroundWindow(hwnd_);
    MSG msg;
    while (modalResult_ == 0 && hwnd_) {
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
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    inModal_ = false;
    if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
    if (owner) SetForegroundWindow(owner);
    return modalResult_;
}

void Form::OnCommandId(int id, std::function<void(int)> handler) { commands_[id] = std::move(handler); }
void Form::OnNotifyId(int id, std::function<LRESULT(NMHDR*)> handler) { notifies_[id] = std::move(handler); }
void Form::ForgetId(int id) {
    commands_.erase(id);
    notifies_.erase(id);
}
void Form::RegisterControl(Control* control) { controls_.push_back(control); }
void Form::UnregisterControl(Control* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}
void Form::RegisterTimer(Timer* timer) { timers_[timer->Id()] = timer; }
void Form::UnregisterTimer(Timer* timer) { timers_.erase(timer->Id()); }

}  // namespace ui
