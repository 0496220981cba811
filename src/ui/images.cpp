#include "ui/images.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace ui {

dw::UniqueIcon LoadIconAtSize(const wchar_t* name, int px) {
    // LoadIconWithScaleDown (common controls 6) picks the best entry and scales it down smoothly.
    using ScaleDown = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
    static auto scaleDown = reinterpret_cast<ScaleDown>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"comctl32.dll"), "LoadIconWithScaleDown")));
    HICON icon = nullptr;
    if (!scaleDown || FAILED(scaleDown(GetModuleHandleW(nullptr), name, px, px, &icon)) || !icon)
        icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_ICON, px, px, LR_DEFAULTCOLOR));
    return dw::UniqueIcon(icon);
}

dw::UniqueBitmap CreateBitmap32(int width, int height, void** bits) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return dw::UniqueBitmap(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, bits, nullptr, 0));
}

namespace {

// What `draw` paints over a solid colour, as 32-bit BGRX pixels, top-down.
std::vector<uint32_t> DrawOver(int width, int height, COLORREF color, const std::function<void(HDC)>& draw) {
    void* bits = nullptr;
    dw::UniqueBitmap bitmap = CreateBitmap32(width, height, &bits);
    std::vector<uint32_t> pixels;
    if (!bitmap) return pixels;
    dw::MemoryDC dc(nullptr);
    dw::ScopedSelect select(dc.get(), bitmap.get());
    dw::UniqueHandle<HGDIOBJ, DeleteObject> brush(CreateSolidBrush(color));
    RECT r{0, 0, width, height};
    FillRect(dc.get(), &r, static_cast<HBRUSH>(brush.get()));
    draw(dc.get());
    GdiFlush();
    auto* p = static_cast<const uint32_t*>(bits);
    pixels.assign(p, p + static_cast<size_t>(width) * height);
    return pixels;
}

}  // namespace

dw::UniqueBitmap DrawTransparent(int width, int height, const std::function<void(HDC)>& draw) {
    // The alpha of every pixel follows from the drawing over black and over white
    // (a = 255 - (white - black)); the colour over black is already premultiplied.
    std::vector<uint32_t> black = DrawOver(width, height, RGB(0, 0, 0), draw);
    std::vector<uint32_t> white = DrawOver(width, height, RGB(255, 255, 255), draw);
    if (black.empty() || black.size() != white.size()) return {};
    void* bits = nullptr;
    dw::UniqueBitmap bitmap = CreateBitmap32(width, height, &bits);
    if (!bitmap) return {};
    auto* out = static_cast<uint32_t*>(bits);
    for (size_t i = 0; i < black.size(); ++i) {
        int diff = static_cast<int>(white[i] >> 8 & 0xFF) - static_cast<int>(black[i] >> 8 & 0xFF);
        uint32_t alpha = static_cast<uint32_t>(255 - std::clamp(diff, 0, 255));
        out[i] = (alpha << 24) | (black[i] & 0x00FFFFFFu);
    }
    return bitmap;
}

dw::UniqueBitmap IconToBitmap(HICON icon, int px, COLORREF background) {
    if (!icon) return {};
    auto draw = [&](HDC dc) { DrawIconEx(dc, 0, 0, icon, px, px, 0, nullptr, DI_NORMAL); };
    if (background == CLR_INVALID) return DrawTransparent(px, px, draw);
    std::vector<uint32_t> over = DrawOver(px, px, background, draw);
    if (over.empty()) return {};
    void* bits = nullptr;
    dw::UniqueBitmap bitmap = CreateBitmap32(px, px, &bits);
    if (!bitmap) return {};
    auto* out = static_cast<uint32_t*>(bits);
    for (size_t i = 0; i < over.size(); ++i) out[i] = over[i] | 0xFF000000u;
    return bitmap;
}

}  // namespace ui
