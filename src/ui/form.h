// Form: a top-level window that owns its controls, timers and menus, laid out in design pixels
// at 96 DPI and scaled to the window's DPI.
//
// A form is built in two steps. Its constructor makes a complete object: controls, menus, timers
// and event handlers are members that only record what they will be. Create() then makes the
// window and every control's window, in the order the controls were constructed, arms the timers
// and runs OnCreate. Child creation sends the parent messages at once (WM_PARENTNOTIFY,
// WM_NOTIFYFORMAT, WM_MEASUREITEM, EN_CHANGE ...); they can only ever reach a finished form.
//
// Member names: a data member of ours ends in an underscore (`grid_`, `drag_`), except the public
// fields of plain structs and the events (`FormParams::style`, `OnClick`). A member the design
// names keeps the design's spelling, without one (`tmTimer`, `dragging`, `dx`, `outCanvas`), and
// so does a control the design names by kind and number when a handler carries that name too
// (`BitBtn1` of `BitBtn1Click`, `CheckListBox1`). A control that only the design numbers gets a
// readable name of our own with the design's name in a comment at its declaration
// (`contentPanel_;  // Panel1: the content`); the ids headers keep the design's names.
//
// The identifiers of a window that tests reach from outside live in `<module>ids.h` beside its
// `<module>.cpp` (app/mainids.h, about/aboutids.h ...): namespace dw::<module>ids with kClass (the
// window class), enum Control (child controls) and enum Command (menu items), named as the design
// names them. The window's own source calls them `ids::` (namespace ids = dw::<module>ids).
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "base/handle.h"

namespace ui {

class Control;
class Menu;
class Timer;

enum class MouseButton { Left, Right, Middle, Other };
// The button of a WM_xBUTTONDOWN, ...UP or ...DBLCLK message.
MouseButton MouseButtonOf(UINT msg);

// The text of a window: a form's caption or a control's text.
std::wstring WindowText(HWND window);

// The mouse events of a window (a form or a control), points in its client coordinates. While a
// button is down and a move or up handler is set, the window keeps the mouse, so that a drag can
// leave it.
struct MouseEvents {
    std::function<void(MouseButton, POINT)> OnMouseDown;
    std::function<void(MouseButton, POINT)> OnMouseUp;
    std::function<void(POINT)> OnMouseMove;
    // Of the left button. The second press of a double-click is a press as well: OnMouseDown
    // sees it first.
    std::function<void()> OnDblClick;

    // Runs the handler of a mouse message of `hwnd`; true when one ran (never for other messages).
    bool ServeMouse(HWND hwnd, UINT msg, LPARAM lp);
};

class Form;

// Dragging a form by its body, for windows without a caption to drag by (the borderless update
// popup, the about box): a press of any button but the right one on one of its surfaces starts a
// drag, every move then shifts the window by as much as the mouse moved, and a release of any
// button ends it. The surfaces are controls of the form, or nullptr for the form's own client
// area; the drag becomes their mouse handlers (the design's FormMouseDown, FormMouseMove and
// FormMouseUp). A member of its form, made after the surfaces.
class FormDrag {
public:
    FormDrag(Form& form, std::initializer_list<Control*> surfaces);
    FormDrag(const FormDrag&) = delete;
    FormDrag& operator=(const FormDrag&) = delete;

    bool dragging = false;
    int dx = 0;  // screen position of the mouse at the last drag step
    int dy = 0;

private:
    // `sender` is the surface the mouse is on, `point` in its client coordinates.
    void MouseDown(const Control* sender, MouseButton button, POINT point);
    void MouseMove(const Control* sender, POINT point);

    Form& form_;
};

struct FontSpec {
    std::wstring face = L"Tahoma";
    int height = 11;  // character height in design pixels
    bool bold = false;
    int points = 0;   // when set, the size in points instead of `height`
    bool underline = false;
    bool operator<(const FontSpec& o) const {
        return std::tie(face, height, bold, points, underline) < std::tie(o.face, o.height, o.bold, o.points, o.underline);
    }
    bool operator==(const FontSpec& o) const = default;
};

// How a form's window looks. Everything here is fixed before the window exists.
struct FormParams {
    const wchar_t* className = L"DwForm";
    DWORD style = WS_OVERLAPPEDWINDOW;
    DWORD exStyle = 0;
    int designWidth = 400;  // client area in design pixels
    int designHeight = 300;
    HWND owner = nullptr;
    HICON icon = nullptr;          // class icon (not owned)
    COLORREF background = CLR_INVALID;  // CLR_INVALID: the dialog colour
    bool centre = true;            // centred on its monitor's work area when created
};

// A dialog's window: a caption with the system menu only (no minimise or maximise box), a fixed
// size of designWidth x designHeight, centred, owned by `owner`.
FormParams DialogParams(const wchar_t* className, HWND owner, int designWidth, int designHeight);

class Form : public MouseEvents {
public:
    explicit Form(const FormParams& params);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Makes the window and its controls, then runs OnCreate. Does nothing the second time.
    void Create();
    // The menu bar the window is made with (call before Create); the window destroys it.
    void SetMenuBar(Menu& menu) { menuBar_ = &menu; }
    // The control that Layout measures the others by (call before Create): its window is made
    // first, and Layout then places the others before their windows exist, so that each is made
    // where it belongs instead of being moved there (Layout must cope with controls not made yet).
    void CreateFirst(Control& control) { createFirst_ = &control; }
    bool Created() const { return hwnd_ != nullptr; }

    HWND Handle() const { return hwnd_; }
    int Dpi() const { return dpi_; }
    int Scale(int designPx) const { return MulDiv(designPx, dpi_, 96); }
    const FormParams& Params() const { return params_; }

    void SetCaption(const std::string& caption);
    std::string Caption() const;
    void Show(int showCommand = SW_SHOWNORMAL);
    void Hide();
    bool Visible() const;
    void Close();  // posts WM_CLOSE
    // For the dialogs that close on Escape: Escape in one of `keys` (the key going down,
    // OnKeyDown) or of `characters` (the character typed, OnKeyPress) closes the form as its close
    // box does, and the control does not see it; other keys are left alone. The controls' key
    // handlers become this.
    void CloseOnEscape(std::initializer_list<Control*> keys, std::initializer_list<Control*> characters = {});

    // Modal showing (creates the form first when needed): disables the owner and runs a nested
    // loop until a modal result is set or the form closes. Returns the modal result (IDCANCEL
    // when closed without one).
    int ShowModal(HWND owner);
    void SetModalResult(int result) { modalResult_ = result; }
    int ModalResult() const { return modalResult_; }

    // Fonts of this form at its current DPI, shared by the controls that use the same spec. A
    // font lives while a control (or the form itself) holds it; at a new DPI every held font is
    // made anew and handed to its holders before the old one is deleted.
    HFONT AcquireFont(const FontSpec& spec);
    void ReleaseFont(const FontSpec& spec);
    // The font of `spec` for a moment's use (measuring): valid until the next font change.
    HFONT PeekFont(const FontSpec& spec);
    int FontCount() const { return static_cast<int>(fonts_.size()); }

    // Routing of child notifications and menu commands (used by controls and menus).
    void OnCommandId(int id, std::function<void(int code)> handler);
    void OnNotifyId(int id, std::function<LRESULT(NMHDR*)> handler);
    void ForgetId(int id);  // drops the handlers of a control or item that is going away
    void RegisterControl(Control* control);
    void UnregisterControl(Control* control);
    void RegisterTimer(Timer* timer);
    void UnregisterTimer(Timer* timer);
    Control* ControlOf(HWND child) const;
    Control* ControlById(int id) const;

    std::function<void()> OnCreate;      // the creation handler: the window and controls exist
    std::function<void()> OnShow;        // every time the window becomes visible
    std::function<void()> OnClose;       // the window is closing
    std::function<void()> OnDpiChanged;  // after relayout for a new DPI
    std::function<void()> OnMinimize;    // the user minimises the window
    std::function<void(HDC)> OnPaint;    // paints the client area (between BeginPaint and EndPaint)
    std::function<void()> OnResize;      // the client area changed size (after Layout)
    // The mouse events (MouseEvents) are those of the form's own client area, not its controls'.

    // Focus memory, as a dialog has it. Once SetActiveControl has named a control (nullptr: none
    // for now), the form gives the focus to its active control whenever it becomes active, unless
    // that control is disabled (the window itself takes the focus then, as it does in a form that
    // never named one); and when the form is deactivated, the control that has the focus then
    // becomes the active one. So the focus comes back where the user left it.
    void SetActiveControl(Control* control) {
        activeControl_ = control;
        remembersFocus_ = true;
    }
    Control* ActiveControl() const { return activeControl_; }
    // The form's control that has the focus now, or nullptr.
    Control* FocusedControl() const { return ControlOf(GetFocus()); }

    // Mirrors the layout of a form that was made before the interface became right to left
    // (Application::RightToLeft): the window and its controls are laid out from the right, with
    // their text read from right to left, as a form made afterwards is from the start. Does
    // nothing left to right or when the form is mirrored already.
    void MirrorLayout();
    bool Mirrored() const;

    // Sizes the window for a client area of designW x designH design pixels at the current DPI,
    // centred on the work area of its owner's (or its own) monitor when `centre`.
    void SetDesignClientSize(int designW, int designH, bool centre);
    // Client size in design pixels (the current size scaled back to 96 DPI).
    SIZE DesignClientSize() const;

protected:
    virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    // Positions the controls for the current client size and DPI. Runs after the controls exist,
    // at every size change and after a DPI change.
    virtual void Layout() {}

private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Dispatch(UINT msg, WPARAM wp, LPARAM lp);
    // Parts of Dispatch. An empty answer leaves the message to the system's default handling.
    std::optional<LRESULT> RouteCommand(int id, int code);
    std::optional<LRESULT> RouteNotify(NMHDR* hdr);
    std::optional<LRESULT> FireTimer(UINT_PTR id);
    std::optional<LRESULT> RouteOwnerDraw(UINT msg, LPARAM lp);
    std::optional<LRESULT> ChildColors(HDC dc, HWND child);
    std::optional<LRESULT> Activated(WPARAM wp);
    std::optional<LRESULT> EraseBackground(HDC dc);
    std::optional<LRESULT> PaintClient();
    void Resized(WPARAM kind);
    void FocusNextControl(WPARAM wp, LPARAM lp);
    void Closing();
    void ApplyDpi(int dpi, const RECT* suggested);
    // The window size for a client area of designW x designH design pixels at `dpi`.
    static SIZE WindowSizeFor(int designW, int designH, DWORD style, DWORD exStyle, bool hasMenu, int dpi);
    HBRUSH Brush(COLORREF color);

    struct HeldFont {
        dw::UniqueFont font;
        int holders = 0;
    };

    FormParams params_;
    Menu* menuBar_ = nullptr;
    Control* createFirst_ = nullptr;
    HWND hwnd_ = nullptr;
    int dpi_ = 96;
    int modalResult_ = 0;
    bool inModal_ = false;
    bool creating_ = false;
    FontSpec formFont_;
    std::map<FontSpec, HeldFont> fonts_;
    std::map<FontSpec, dw::UniqueFont> peeked_;
    std::map<COLORREF, dw::UniqueHandle<HGDIOBJ, DeleteObject>> brushes_;
    std::map<int, std::function<void(int)>> commands_;
    std::map<int, std::function<LRESULT(NMHDR*)>> notifies_;
    std::vector<Control*> controls_;  // in construction order
    std::unordered_map<HWND, Control*> byHandle_;
    std::map<UINT_PTR, Timer*> timers_;
    Control* activeControl_ = nullptr;
    bool remembersFocus_ = false;
    friend class Control;
};

}  // namespace ui
