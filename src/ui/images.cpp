#include "ui/images.h"

#include <commctrl.h>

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

dw::UniqueBitmap IconToBitmap(HICON icon, int px, COLORREF background) {
    if (!icon) return {};
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = px;
    bi.bmiHeader.biHeight = -px;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!bitmap) return {};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    if (background != CLR_INVALID) {
        HBRUSH brush = CreateSolidBrush(background);
        RECT r{0, 0, px, px};
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    DrawIconEx(dc, 0, 0, icon, px, px, 0, nullptr, DI_NORMAL);
    SelectObject(dc, old);
    DeleteDC(dc);
    return dw::UniqueBitmap(bitmap);
}

}  // namespace ui
