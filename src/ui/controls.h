// Child controls over the standard Win32 controls, plus three small window classes of our own
// (panel, picture and link); the list-like controls are in ui/lists.h. A control is a member of
// its form: its constructor only records what it will be (class, style, text, font, colours,
// place); the form makes its window in Form::Create, in construction order, so a panel
// constructed before the controls placed in it exists when they are made. Positions are design
// pixels at 96 DPI, relative to the parent's client area, scaled by the form.
//
// Front to back, siblings lie in construction order (the first one made is in front), except
// that the panels of the form's client area lie behind all other controls of the client area
// (again the first one made in front). That order is set when the windows are made; placing or
// moving a control later never changes it.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

#include "ui/form.h"

namespace ui {

class Control : public MouseEvents {
public:
    // `parent`: the panel the control sits in, or nullptr for the form's client area.
    Control(Form& owner, int id, Control* parent = nullptr);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    HWND Handle() const { return hwnd_; }
    int Id() const { return id_; }
    Form& Owner() const { return owner_; }
    Control* Parent() const { return parent_; }

    // Bounds in design pixels (scaled to the form's DPI), relative to the parent.
    void Place(int x, int y, int w, int h);
    const RECT& DesignBounds() const { return bounds_; }
    void SetVisible(bool visible);
    bool Visible() const { return visible_; }
    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }
    void SetText(const std::string& text);
    std::string Text() const;
    void SetFont(const FontSpec& spec);
    const FontSpec& Font() const { return font_; }
    // Colours of static controls, panels, pictures and links (CLR_INVALID: the system's).
    void SetBackground(COLORREF color);
    COLORREF Background() const { return background_; }
    void SetTextColor(COLORREF color);
    COLORREF TextColor() const { return textColor_; }
    // The mouse cursor over the control (a system cursor such as IDC_HAND), nullptr: the class's.
    void SetCursor(const wchar_t* systemCursor) { cursor_ = systemCursor; }
    void SetFocus();
    bool Focused() const;
    void Invalidate();
    // Client rectangle in device pixels.
    RECT ClientRect() const;

    // Events of any control besides the mouse events (MouseEvents).
    // A key went down while the control has the focus; true when handled (the control does not
    // see it then).
    std::function<bool(UINT virtualKey)> OnKeyDown;
    // A character was typed; true swallows it.
    std::function<bool(wchar_t ch)> OnKeyPress;
    // With either key handler set, the control sees Escape (and its character) before the dialog
    // navigation turns it into Cancel.
    // The context menu was asked for (right click or the menu key); the point is on the screen,
    // (-1, -1) from the keyboard.
    std::function<void(POINT screen)> OnContextMenu;

    // The window holding this control's children: the panel's, or the form's.
    HWND ParentHandle() const;

protected:
    // What the window will be; called by the derived constructor.
    void Define(const wchar_t* className, DWORD style, DWORD exStyle = 0);
    // After the window exists and the recorded state is applied to it.
    virtual void HandleCreated() {}
    // The control's messages (subclassed). Default: the events above, then the class's handling.
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT CallDefault(UINT msg, WPARAM wp, LPARAM lp);
    // Hands the control its font (at creation, after SetFont, and at a DPI change).
    virtual void ApplyFont(HFONT font);
    // Puts the window at `target` (parent client coordinates, device pixels): when it is placed
    // anew (after Place, at a DPI change, when the form is mirrored). A control made of more than
    // one window places them all.
    virtual void PlaceWindow(const RECT& target);
    // Where the window is made: its bounds (a control made of more than one window gives the
    // place of the one it is).
    virtual RECT CreationBounds() const { return ScaledBounds(); }
    RECT ScaledBounds() const;  // the bounds in device pixels at the form's DPI
    // A control that shows a picture the system would draw mirrored keeps a left-to-right layout
    // in a mirrored form (its text still reads right to left); it puts its picture on the other
    // side itself where the picture has a side.
    virtual bool KeepsLeftToRight() const { return false; }
    // The form has been mirrored after the control was made (Form::MirrorLayout).
    virtual void LayoutMirrored() {}
    // The control lies in a mirrored form.
    bool InMirroredForm() const { return owner_.Mirrored(); }
    // Owner-drawn parts, routed by the form; true when handled.
    virtual bool DrawItem(const DRAWITEMSTRUCT&) { return false; }
    virtual bool MeasureItem(MEASUREITEMSTRUCT&) { return false; }
    // The font the control has now (own window classes draw with it).
    HFONT CurrentFont() const { return heldFont_; }
    // The colour behind the control: its own, else its panel's, else the form's, else button face.
    COLORREF EffectiveBackground() const;
    RECT WindowBounds() const;  // the window's rectangle in its parent's client coordinates

    Form& owner_;
    Control* parent_;
    int id_;
    HWND hwnd_ = nullptr;
    FontSpec font_;
    COLORREF background_ = CLR_INVALID;
    COLORREF textColor_ = CLR_INVALID;

private:
    friend class Form;
    void CreateHandle();
    void ApplyBounds();
    bool HasNonClientArea() const;  // a border or a scroll bar around the client area
    void SendBehindIfClientPanel();
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    WNDPROC previousProc_ = nullptr;

    const wchar_t* className_ = L"STATIC";
    DWORD style_ = 0;
    DWORD exStyle_ = 0;
    std::wstring text_;
    RECT bounds_{0, 0, 0, 0};
    bool placed_ = false;
    // The last placement: the rectangle asked for and where the window was after it (a control
    // may adjust itself, as the spin edit does for its up-down).
    RECT appliedTarget_{0, 0, 0, 0};
    RECT appliedResult_{0, 0, 0, 0};
    bool visible_ = true;
    bool enabled_ = true;
    const wchar_t* cursor_ = nullptr;
    HFONT heldFont_ = nullptr;
    bool fontHeld_ = false;
};

// A control of our own window class that paints itself (with Paint) on the effective background.
class SelfPainted : public Control {
public:
    using Control::Control;

protected:
    virtual void Paint(HDC dc) = 0;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

// DrawTextW for what a control paints itself, in the interface's reading direction: right to left
// (Application::RightToLeft) the text reads from right to left. (In a mirrored DC, DT_LEFT is the
// right-hand side, where a line begins.)
int DrawDirectedText(HDC dc, const std::wstring& text, RECT& rect, UINT format);

// Drawing into a DC in the pixels of its window, for as long as this lives: a mirrored DC (a window
// laid out right to left) is switched to left to right, and Rect gives where a rectangle of the
// mirrored layout lies in the window's pixels. What has a side is then placed by hand (Mirrored:
// the side where a line begins is the right).
class UnmirroredDrawing {
public:
    explicit UnmirroredDrawing(HDC dc);
    ~UnmirroredDrawing();
    UnmirroredDrawing(const UnmirroredDrawing&) = delete;
    UnmirroredDrawing& operator=(const UnmirroredDrawing&) = delete;
    bool Mirrored() const { return width_ >= 0; }
    RECT Rect(const RECT& logical) const {
        return Mirrored() ? RECT{width_ - logical.right, logical.top, width_ - logical.left, logical.bottom} : logical;
    }

private:
    HDC dc_;
    DWORD layout_;
    int width_ = -1;  // the window's client width while the DC is switched; -1: not mirrored
};

// A static text. `style` adds SS_* flags (SS_RIGHT, SS_CENTER, SS_CENTERIMAGE ...).
class Label : public Control {
public:
    Label(Form& owner, int id, DWORD style = 0, Control* parent = nullptr);
    // Width and height of the text in the label's current font, in device pixels (single line).
    SIZE TextExtent() const;

protected:
    // In a mirrored form the label draws its text itself (it stays a static text, SS_OWNERDRAW),
    // so that the text reads from right to left wherever the system's static would not.
    void HandleCreated() override;
    void LayoutMirrored() override;
    bool DrawItem(const DRAWITEMSTRUCT& dis) override;

private:
    void DrawOwnText();
    DWORD style_;
};

// A text that looks and acts as a link: coloured and underlined, hand cursor, reachable with Tab,
// opened with a click, Enter or Space, and a tooltip (its hint). Drawn by the control itself.
// A click is a press and a release of the left button over the link (a press that began
// elsewhere opens nothing); the second press of a double-click is a press too.
class LinkLabel : public SelfPainted {
public:
    LinkLabel(Form& owner, int id, Control* parent = nullptr);
    // DT_* alignment of the text (DT_LEFT by default; DT_CENTER, DT_WORDBREAK, and vertical
    // centring of wrapped text with DT_VCENTER).
    void SetAlignment(UINT drawTextFlags) {
        format_ = drawTextFlags;
        Invalidate();
    }
    void SetHint(const std::string& hint);
    std::function<void()> OnClick;

protected:
    void HandleCreated() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void Paint(HDC dc) override;

private:
    UINT format_ = DT_LEFT;
    std::wstring hint_;
    HWND tooltip_ = nullptr;
    bool pressed_ = false;  // the left button went down over the link and has not come up
};

// A rectangle that holds other controls (pass it as their parent), with a colour, an optional
// bevel and an optional centred caption. It can be made focusable (one tab stop of its own, a focus
// rectangle, and Space or Enter as a click) for panels that act as toggles; Tab does not visit the
// children of a focusable panel.
class Panel : public SelfPainted {
public:
    enum class Bevel { None, Raised, Lowered };
    Panel(Form& owner, int id, Control* parent = nullptr);
    void SetBevel(Bevel bevel) {
        bevel_ = bevel;
        Invalidate();
    }
    Bevel GetBevel() const { return bevel_; }
    void SetFocusable(bool focusable);
    // Where the caption is drawn, in design pixels from the left edge (0: centred).
    void SetCaptionLeft(int designPx) {
        captionLeft_ = designPx;
        Invalidate();
    }
    // Space or Enter while the panel has the focus (mouse presses arrive as OnMouseDown).
    std::function<void()> OnClick;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void Paint(HDC dc) override;

private:
    Bevel bevel_ = Bevel::None;
    bool focusable_ = false;
    int captionLeft_ = 0;
};

// A picture: an icon or a 32-bit bitmap with premultiplied alpha, drawn centred or stretched to
// the control, over the control's background colour.
class Image : public SelfPainted {
public:
    Image(Form& owner, int id, Control* parent = nullptr);
    void SetBitmap(HBITMAP bitmap);  // not owned; nullptr clears
    void SetIcon(HICON icon);        // not owned; nullptr clears
    void SetStretch(bool stretch) {
        stretch_ = stretch;
        Invalidate();
    }

protected:
    void Paint(HDC dc) override;
    // Pictures are never shown mirrored (the system would mirror an icon in a mirrored window).
    bool KeepsLeftToRight() const override { return true; }

private:
    HBITMAP bitmap_ = nullptr;
    HICON icon_ = nullptr;
    bool stretch_ = false;
};

// What the two text boxes share: a limit on the characters the user can type.
class TextBox : public Control {
public:
    // 0: the system's limit.
    void SetMaxLength(int characters);

protected:
    using Control::Control;
    void HandleCreated() override;
    // Right to left a text box is not mirrored but aligned to the right and its text read from the
    // right (Wine orders the text of a mirrored edit wrongly). Its scroll bar stays on the right.
    bool KeepsLeftToRight() const override { return true; }
    static DWORD DirectionStyle();
    static DWORD DirectionExStyle();

private:
    int maxLength_ = 0;
};

// A single-line text box.
class Edit : public TextBox {
public:
    Edit(Form& owner, int id, bool readOnly, Control* parent = nullptr);
};

// A multi-line text box with a vertical scroll bar; Enter starts a new line.
class Memo : public TextBox {
public:
    Memo(Form& owner, int id, Control* parent = nullptr);
};

class Button : public Control {
public:
    Button(Form& owner, int id, DWORD style = 0, Control* parent = nullptr);
    std::function<void()> OnClick;
    // A picture beside the caption (not owned; nullptr removes it): an icon on the left, or an
    // image list's picture on the left or right, or centred on a button without a caption.
    void SetIcon(HICON icon);
    void SetImage(HBITMAP bitmap, bool right);
    void SetCentredImage(HBITMAP bitmap);
    void Click() {
        if (OnClick) OnClick();
    }
    ~Button() override;

protected:
    void HandleCreated() override;
    // The button draws its picture itself, mirrored in a mirrored window: it keeps a left-to-right
    // layout, and right to left its picture goes to the other side of the caption.
    bool KeepsLeftToRight() const override { return true; }
    void LayoutMirrored() override { ApplyPicture(); }

private:
    void ApplyPicture();
    HICON icon_ = nullptr;
    HBITMAP image_ = nullptr;
    UINT imageAlign_ = BUTTON_IMAGELIST_ALIGN_LEFT;
    HIMAGELIST imageList_ = nullptr;
};

}  // namespace ui
