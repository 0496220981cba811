/*
 * Draws a push button in its own colours on top of the system's owner-drawn BUTTON, which still
 * handles the mouse and Space. Those clicks come back as BN_CLICKED through the form's command
 * handler, while Enter is caught in the window procedure; both end in Click(). The window
 * procedure also keeps the hover flag and invalidates the button when it changes. Painting reads
 * that flag, the item state, the colours and the picture afresh each time.
 */
#include "ui/colorbutton.h"

#include <string>

#include "base/handle.h"
#include "ui/picture.h"

namespace ui {

namespace {

using UniqueGdi = dw::UniqueHandle<HGDIOBJ, DeleteObject>;

}  // namespace

ColorButton::ColorButton(Form& owner, int id, Control* parent) : Control(owner, id, parent) {
    Define(L"BUTTON", WS_TABSTOP | BS_OWNERDRAW);
    owner_.OnCommandId(id, [this](int code) {
        if (code == BN_CLICKED) Click();
    });
}

// Only the handle is kept, and its size is read at each paint, so the bitmap must stay alive while
// it is set here.
void ColorButton::SetImage(HBITMAP bitmap, bool right) {
    image_ = bitmap;
    imageRight_ = right;
    Invalidate();
}

LRESULT ColorButton::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_LBUTTONDBLCLK:
        // An owner-drawn button reports a quick second click as a double click and does not push
        // down; here it is a click like any other, as on a standard push button.
        return WindowProc(WM_LBUTTONDOWN, wp, lp);
    case WM_MOUSEMOVE:
        // Leave tracking ends once WM_MOUSELEAVE is sent, so each entry asks for it again; the
        // flag keeps further moves from repainting.
        if (!hot_) {
            hot_ = true;
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd_, 0};
            TrackMouseEvent(&track);
            Invalidate();
        }
        break;
    case WM_MOUSELEAVE:
        hot_ = false;
        Invalidate();
        break;
    case WM_GETDLGCODE:
        // Enter clicks the focused button (the dialog manager would send it to the default one).
        if (lp) {
            auto* m = reinterpret_cast<const MSG*>(lp);
            if (m->message == WM_KEYDOWN && m->wParam == VK_RETURN) return CallDefault(msg, wp, lp) | DLGC_WANTMESSAGE;
        }
        break;
    case WM_KEYDOWN:
        if (wp == VK_RETURN) {
            // OnKeyDown may take the key by returning true. Returning here also keeps the base
            // class from offering it the same key twice.
            if (!(OnKeyDown && OnKeyDown(VK_RETURN))) Click();
            return 0;
        }
        break;
    default:
        break;
    }
    return Control::WindowProc(msg, wp, lp);
}

bool ColorButton::DrawItem(const DRAWITEMSTRUCT& dis) {
    HDC dc = dis.hDC;
    const RECT rc = dis.rcItem;
    const bool pressed = (dis.itemState & ODS_SELECTED) != 0;
    const bool focused = (dis.itemState & ODS_FOCUS) != 0;
    const bool disabled = (dis.itemState & ODS_DISABLED) != 0;

    // The corners outside the rounded face show what is behind the button.
    {
        UniqueGdi back(CreateSolidBrush(EffectiveBackground()));
        FillRect(dc, &rc, static_cast<HBRUSH>(back.get()));
    }
    // Pressed outranks hover for the face, focus outranks hover for the edge, and a disabled
    // button shows no hover.
    const COLORREF face = pressed ? colors_.pressedFace : hot_ && !disabled ? colors_.hotFace : colors_.face;
    const COLORREF edge = focused ? colors_.focusBorder : hot_ && !disabled ? colors_.hotBorder : colors_.border;
    const int line = owner_.Scale(1);
    const int round = owner_.Scale(6);
    {
        UniqueGdi pen(CreatePen(PS_INSIDEFRAME, line, edge));
        UniqueGdi brush(CreateSolidBrush(face));
        // Declared after the pen and brush, the selections end first: GDI objects must not be
        // deleted while still selected.
        dw::ScopedSelect selectPen(dc, pen.get());
        dw::ScopedSelect selectBrush(dc, brush.get());
        RoundRect(dc, rc.left, rc.top, rc.right, rc.bottom, round, round);
    }

    // Caption and picture, centred together; pushed down a pixel while pressed.
    const std::wstring text = WindowText(hwnd_);
    // Selected before measuring, so that the text is measured and drawn in the same font.
    dw::ScopedSelect font(dc, CurrentFont());
    RECT textSize{0, 0, 0, 0};
    if (!text.empty())
        DrawDirectedText(dc, text, textSize, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    BITMAP bm{};
    if (image_) GetObjectW(image_, sizeof(bm), &bm);
    const int imageW = image_ ? bm.bmWidth : 0, imageH = image_ ? (bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight) : 0;
    const int gap = image_ && !text.empty() ? owner_.Scale(6) : 0;
    const int textW = textSize.right - textSize.left;
    const int push = pressed ? line : 0;
    // In a 100 wide button, text 40, gap 6 and picture 16 make 62, so x is 19. Picture left:
    // picture at 19, text at 41; picture right: text at 19, picture at 65.
    int x = rc.left + (rc.right - rc.left - (textW + gap + imageW)) / 2 + push;
    const int textX = imageRight_ ? x : x + imageW + gap;
    const int imageX = imageRight_ ? x + textW + gap : x;

    if (!text.empty()) {
        RECT textRect{textX, rc.top + push, textX + textW, rc.bottom + push};
        SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, disabled ? colors_.disabledText : colors_.text);
        DrawDirectedText(dc, text, textRect, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_LEFT);
    }
    if (image_) {
        int y = rc.top + (rc.bottom - rc.top - imageH) / 2 + push;
        DrawPicture(dc, image_, RECT{imageX, y, imageX + imageW, y + imageH}, disabled ? 110 : 255);
    }
    return true;
}

}  // namespace ui
