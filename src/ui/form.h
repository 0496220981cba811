// Form: a top-level window that owns its controls, timers and menus, laid out in design pixels
// at 96 DPI and scaled to the window's DPI.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "base/handle.h"

namespace ui {

class Control;
class Timer;

struct FontSpec {
    std::wstring face = L"Tahoma";
    int height = 11;  // character height in design pixels
    bool bold = false;
    int points = 0;   // when set, the size in points instead of `height`
    bool operator<(const FontSpec& o) const {
        return std::tie(face, height, bold, points) < std::tie(o.face, o.height, o.bold, o.points);
    }
};

// Creation parameters of a form. The window exists once the Form base is constructed, so that the
// derived form's control members can be created as its children.
struct FormParams {
    const wchar_t* className = L"DwForm";
    DWORD style = WS_OVERLAPPEDWINDOW;
    DWORD exStyle = 0;
    int designWidth = 400;   // client area in design pixels
    int designHeight = 300;
    HWND owner = nullptr;
    HICON icon = nullptr;
};

class Form {
public:
    explicit Form(const FormParams& params);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    HWND Handle() const { return hwnd_; }
    int Dpi() const { return dpi_; }
    int Scale(int designPx) const { return MulDiv(designPx, dpi_, 96); }

    void SetCaption(const std::string& caption);
    std::string Caption() const;
    void Show(int showCommand = SW_SHOWNORMAL);
    void Hide();
    bool Visible() const;
    void Close();

    // Modal showing: disables the owner and runs a nested loop until ModalResult is set or the
    // form closes. Returns the modal result (IDCANCEL when closed without one).
    int ShowModal(HWND owner);
    void SetModalResult(int result) { modalResult_ = result; }
    int ModalResult() const { return modalResult_; }

    // A font of this form at its current DPI (cached; recreated on DPI change).
    HFONT Font(const FontSpec& spec);

    // Routing of child notifications and menu commands (used by controls and menus).
    void OnCommandId(int id, std::function<void(int code)> handler);
    void OnNotifyId(int id, std::function<LRESULT(NMHDR*)> handler);
    void ForgetId(int id);  // drops the handlers of a control or item that is going away
    void RegisterControl(Control* control);
    void UnregisterControl(Control* control);
    void RegisterTimer(Timer* timer);
    void UnregisterTimer(Timer* timer);

    std::function<void()> OnShow;           // every time the window becomes visible
    std::function<void()> OnClose;          // the window is closing
    std::function<void()> OnDpiChanged;     // after relayout for a new DPI
    std::function<void()> OnMinimize;       // the user minimises the window

    // Sizes the window for a client area of designW x designH design pixels at the current DPI
    // and centres it on the work area of its monitor.
    void SetDesignClientSize(int designW, int designH, bool centre);

protected:
    virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    // Positions the controls for the current client size and DPI.
    virtual void Layout() {}
    // Client size in design pixels (the current size scaled back to 96 DPI).
    SIZE DesignClientSize() const;

private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Dispatch(UINT msg, WPARAM wp, LPARAM lp);
    void ApplyDpi(int dpi, const RECT* suggested);

    HWND hwnd_ = nullptr;
    int dpi_ = 96;
    int modalResult_ = 0;
    bool inModal_ = false;
    bool shownOnce_ = false;
    std::map<FontSpec, dw::UniqueFont> fonts_;
    std::map<COLORREF, dw::UniqueHandle<HGDIOBJ, DeleteObject>> brushes_;
    std::map<int, std::function<void(int)>> commands_;
    std::map<int, std::function<LRESULT(NMHDR*)>> notifies_;
    std::vector<Control*> controls_;
    std::map<UINT_PTR, Timer*> timers_;
};

}  // namespace ui
