// Pictures kept as PNG files (JPEG for a photograph) inside the executable (RCDATA resources),
// decoded by the Windows Imaging Component and drawn at the pixel size that the window's DPI asks
// for.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "base/handle.h"

namespace ui {

// A decoded picture: width x height pixels, top-down BGRA with premultiplied alpha.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> data;
    bool Empty() const { return data.empty(); }
};

// The picture resource `name` (RCDATA, PNG or JPEG) of this executable, decoded; empty when it is missing or
// cannot be decoded. Decoded once per name and kept for the life of the process.
const Pixels& PictureResource(const wchar_t* name);

// A part of a picture (source rectangle in its pixels) resized smoothly to width x height.
Pixels Crop(const Pixels& picture, const RECT& source);
Pixels Resize(const Pixels& picture, int width, int height);

// A 32-bit top-down DIB section holding the pixels (for AlphaBlend, image lists, pictures).
dw::UniqueBitmap ToBitmap(const Pixels& pixels);

// Shorthand: the whole resource at width x height.
dw::UniqueBitmap PictureBitmap(const wchar_t* name, int width, int height);

// Draws a bitmap made by ToBitmap at its own size with its alpha, its top-left corner at (x, y).
// In a mirrored DC the place is mirrored, the picture itself is not.
void DrawPicture(HDC dc, HBITMAP bitmap, int x, int y);
// The same into a rectangle of another size (halftone stretching), at an overall opacity 0..255.
void DrawPicture(HDC dc, HBITMAP bitmap, const RECT& target, int opacity = 255);

}  // namespace ui
