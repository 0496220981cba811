#include "ui/picture.h"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "ui/images.h"
#include "ui/resample.h"

namespace ui {

namespace {

// Holds one COM reference and releases it at the end of the scope. put() hands out the address
// without releasing what is there, so use it on an empty pointer.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (p_) p_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    T** put() { return &p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

Pixels Decode(const wchar_t* name) {
    Pixels out;
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!found) return out;
    HGLOBAL loaded = LoadResource(module, found);
    DWORD size = SizeofResource(module, found);
    auto* bytes = static_cast<BYTE*>(LockResource(loaded));
    if (!bytes || size == 0) return out;

    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    // Destruction runs in reverse order of declaration, so the converter and frame go before the
    // decoder, stream and factory they came from.
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    // The chain stops at the first failure, so no later call goes through a null pointer. The
    // stream reads the resource bytes in place; they stay mapped as long as the module is loaded.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.put()))) ||
        FAILED(factory->CreateStream(stream.put())) || FAILED(stream->InitializeFromMemory(bytes, size)) ||
        FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                decoder.put())) ||
        FAILED(decoder->GetFrame(0, frame.put())) || FAILED(factory->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return out;
    UINT w = 0, h = 0;
    // The limit also keeps the byte count within a UINT: 8192 x 8192 x 4 is 268435456.
    if (FAILED(converter->GetSize(&w, &h)) || w == 0 || h == 0 || w > 8192 || h > 8192) return out;
    std::vector<uint32_t> data(static_cast<size_t>(w) * h);
    if (FAILED(converter->CopyPixels(nullptr, w * 4, static_cast<UINT>(data.size() * 4),
                                     reinterpret_cast<BYTE*>(data.data()))))
        return out;
    // The size is set last, so the early returns above hand back a picture with no size and no
    // data.
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.data = std::move(data);
    return out;
}

}  // namespace

// The returned reference stays valid while other names are added, since a std::map does not move
// its elements. A failed decode is cached as well, so it is not tried again.
const Pixels& PictureResource(const wchar_t* name) {
    static std::map<std::wstring, Pixels> cache;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, Decode(name)).first;
    return it->second;
}

Pixels Crop(const Pixels& picture, const RECT& source) {
    Pixels out;
    // Clips the source to the picture: {6, -2, 12, 4} on an 8 x 8 picture becomes {6, 0, 8, 4}, a
    // result of 2 x 4.
    RECT r{std::max(0L, source.left), std::max(0L, source.top), std::min<LONG>(picture.width, source.right),
           std::min<LONG>(picture.height, source.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return out;
    out.width = r.right - r.left;
    out.height = r.bottom - r.top;
    out.data.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.data[static_cast<size_t>(y) * out.width],
                    &picture.data[static_cast<size_t>(r.top + y) * picture.width + r.left],
                    static_cast<size_t>(out.width) * 4);
    return out;
}

Pixels Resize(const Pixels& picture, int width, int height) {
    Pixels out;
    out.data = Resample(picture.data, picture.width, picture.height, width, height);
    // An empty result keeps width and height at 0, in line with Empty().
    if (!out.data.empty()) {
        out.width = width;
        out.height = height;
    }
    return out;
}

dw::UniqueBitmap ToBitmap(const Pixels& pixels) {
    if (pixels.Empty()) return {};
    void* bits = nullptr;
    dw::UniqueBitmap bitmap = CreateBitmap32(pixels.width, pixels.height, &bits);
    if (!bitmap) return {};
    std::memcpy(bits, pixels.data.data(), pixels.data.size() * 4);
    return bitmap;
}

dw::UniqueBitmap PictureBitmap(const wchar_t* name, int width, int height) {
    return ToBitmap(Resize(PictureResource(name), width, height));
}

void DrawPicture(HDC dc, HBITMAP bitmap, int x, int y) {
    BITMAP bm{};
    if (!bitmap || !GetObjectW(bitmap, sizeof(bm), &bm)) return;
    DrawPicture(dc, bitmap, RECT{x, y, x + bm.bmWidth, y + std::abs(bm.bmHeight)});
}

void DrawPicture(HDC dc, HBITMAP bitmap, const RECT& target, int opacity) {
    BITMAP bm{};
    if (!bitmap || !GetObjectW(bitmap, sizeof(bm), &bm)) return;
    dw::MemoryDC mem(dc);
    if (!mem.get()) return;
    dw::ScopedSelect select(mem.get(), bitmap);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(std::clamp(opacity, 0, 255)), AC_SRC_ALPHA};
    SetStretchBltMode(dc, HALFTONE);
    // In a mirrored DC (a window laid out right to left) the picture goes to the mirrored place but
    // is not turned round itself: a flag or a logo must not read backwards.
    const DWORD layout = GetLayout(dc);
    const bool mirrored = layout != GDI_ERROR && (layout & LAYOUT_RTL) && !(layout & LAYOUT_BITMAPORIENTATIONPRESERVED);
    if (mirrored) SetLayout(dc, layout | LAYOUT_BITMAPORIENTATIONPRESERVED);
    // gdi32's own entry: msimg32's AlphaBlend only passes the call on, and would be one more DLL
    // to load at start.
    GdiAlphaBlend(dc, target.left, target.top, target.right - target.left, target.bottom - target.top, mem.get(), 0,
                  0, bm.bmWidth, std::abs(bm.bmHeight), blend);
    if (mirrored) SetLayout(dc, layout);
}

}  // namespace ui
