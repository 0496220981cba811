// Pictures from the executable's icon resources, rendered at the size a DPI asks for.
#pragma once

#include <windows.h>

#include <functional>

#include "base/handle.h"

namespace ui {

// A width x height 32-bit top-down DIB section: four bytes a pixel (blue, green, red and alpha or
// unused), top row first. `bits` receives its pixels; empty when the system refuses it.
dw::UniqueBitmap CreateBitmap32(int width, int height, void** bits);

// The icon resource `name` at `px` x `px` (the closest entry, scaled down when needed).
dw::UniqueIcon LoadIconAtSize(const wchar_t* name, int px);

// A width x height 32-bit top-down bitmap with premultiplied alpha of what `draw` paints into a
// DC; what it leaves untouched is transparent.
dw::UniqueBitmap DrawTransparent(int width, int height, const std::function<void(HDC)>& draw);

// A 32-bit top-down bitmap of the icon with premultiplied alpha (for menu items), or, when
// `background` is a colour, painted over that colour.
dw::UniqueBitmap IconToBitmap(HICON icon, int px, COLORREF background = CLR_INVALID);

}  // namespace ui
