// A push button that the program draws in colours of its own: for dark windows, where a themed
// button keeps its light face and ignores the text colour it is given. It acts as a standard
// button (Tab, Space and Enter, BM_CLICK, BN_CLICKED, screen readers see a button with its text)
// and can show a picture beside its caption.
#pragma once

#include <windows.h>

#include <functional>

#include "ui/controls.h"

namespace ui {

class ColorButton : public Control {
public:
    struct Colors {
        COLORREF face = RGB(38, 38, 38);
        COLORREF hotFace = RGB(58, 58, 58);      // the mouse is over it
        COLORREF pressedFace = RGB(18, 18, 18);  // pushed down
        COLORREF border = RGB(105, 105, 105);
        COLORREF hotBorder = RGB(165, 165, 165);
        COLORREF focusBorder = RGB(0, 190, 0);   // it has the keyboard focus
        COLORREF text = RGB(255, 255, 255);
        COLORREF disabledText = RGB(110, 110, 110);
    };

    ColorButton(Form& owner, int id, Control* parent = nullptr);
    void SetColors(const Colors& colors) {
        colors_ = colors;
        Invalidate();
    }
    // A 32-bit picture with premultiplied alpha (not owned; nullptr removes it), on the left or
    // the right of the caption; picture and caption are centred together.
    void SetImage(HBITMAP bitmap, bool right);
    void Click() {
        if (OnClick) OnClick();
    }
    std::function<void()> OnClick;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    bool DrawItem(const DRAWITEMSTRUCT& dis) override;

private:
    Colors colors_;
    HBITMAP image_ = nullptr;
    bool imageRight_ = false;
    bool hot_ = false;
};

}  // namespace ui
