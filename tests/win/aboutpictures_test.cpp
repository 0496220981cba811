// The about box's pictures inside dvwake.exe: each one under the name the box asks for, and
// decodable by the system's imaging component into the size and the pixels it was made with.
#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/winstr.h"

namespace {

using Microsoft::WRL::ComPtr;

// The build folder holding dvwake.exe. A cross build passes a Unix path; under Wine the Unix
// root is drive Z:.
std::wstring ProgramExe() {
    std::wstring dir = dw::Widen(DW_TEST_EXE_DIR);
    for (wchar_t& c : dir)
        if (c == L'/') c = L'\\';
    if (dir.size() > 1 && dir[0] == L'\\' && dir[1] != L'\\') dir.insert(0, L"Z:");
    return dir + L"\\dvwake.exe";
}

struct Picture {
    UINT width = 0;
    UINT height = 0;
    std::vector<BYTE> bgra;  // premultiplied, top row first

    // Blue, green, red and alpha of one pixel.
    std::vector<int> At(UINT x, UINT y) const {
        const BYTE* p = &bgra[4 * (static_cast<size_t>(y) * width + x)];
        return {p[0], p[1], p[2], p[3]};
    }
};

// Decodes a picture held in memory the way the program does: the imaging component picks the
// decoder, then converts to 32-bit premultiplied BGRA.
Picture Decode(const void* bytes, DWORD size) {
    Picture picture;
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
    if (SUCCEEDED(hr)) hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr)) hr = stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(bytes)), size);
    if (SUCCEEDED(hr)) hr = factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder);
    if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, &frame);
    if (SUCCEEDED(hr)) hr = factory->CreateFormatConverter(&converter);
    if (SUCCEEDED(hr)) {
        hr = converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom);
    }
    if (SUCCEEDED(hr)) hr = converter->GetSize(&picture.width, &picture.height);
    if (SUCCEEDED(hr)) {
        picture.bgra.resize(4 * static_cast<size_t>(picture.width) * picture.height);
        hr = converter->CopyPixels(nullptr, 4 * picture.width, static_cast<UINT>(picture.bgra.size()), picture.bgra.data());
    }
    EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    return picture;
}

class AboutPictures : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        module_ = LoadLibraryExW(ProgramExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
        CoUninitialize();
    }

    // The picture stored under `name` as RCDATA in the given format (a PNG, or a JPEG for the
    // photograph), decoded; an empty picture when it is missing or of another format.
    Picture Load(const wchar_t* name, bool jpeg = false) {
        HRSRC info = FindResourceW(module_, name, RT_RCDATA);
        if (!info) {
            ADD_FAILURE() << "no RCDATA " << dw::Narrow(name);
            return {};
        }
        HGLOBAL data = LoadResource(module_, info);
        const DWORD size = SizeofResource(module_, info);
        const void* bytes = data ? LockResource(data) : nullptr;
        const char* signature = jpeg ? "\xFF\xD8\xFF" : "\x89PNG\r\n\x1a\n";
        const size_t length = jpeg ? 3 : 8;
        if (!bytes || size < length || std::memcmp(bytes, signature, length) != 0) {
            ADD_FAILURE() << dw::Narrow(name) << " is not a " << (jpeg ? "JPEG" : "PNG");
            return {};
        }
        return Decode(bytes, size);
    }

    HMODULE module_ = nullptr;
};

TEST_F(AboutPictures, LogoIsWhiteOnOpaqueBlack) {
    const Picture logo = Load(L"quarvel-logo-big-ai-black");  // names match without regard to case
    ASSERT_EQ(logo.width, 688u);
    ASSERT_EQ(logo.height, 210u);
    EXPECT_EQ(logo.At(0, 0), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(logo.At(687, 209), (std::vector<int>{0, 0, 0, 255}));
    // The letters' stems cross the middle row: pure white there.
    bool white = false;
    for (UINT x = 0; x < logo.width && !white; ++x) white = logo.At(x, 105) == std::vector<int>{255, 255, 255, 255};
    EXPECT_TRUE(white);
}

TEST_F(AboutPictures, ArrowIsALightChevronOnTransparency) {
    const Picture arrow = Load(L"ARROW");
    ASSERT_EQ(arrow.width, 128u);
    ASSERT_EQ(arrow.height, 128u);
    EXPECT_EQ(arrow.At(0, 0), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(arrow.At(64, 64), (std::vector<int>{0, 0, 0, 0}));      // inside the V
    EXPECT_EQ(arrow.At(64, 76), (std::vector<int>{255, 255, 255, 255}));  // its point
}

TEST_F(AboutPictures, CatIsThePhotograph) {
    const Picture cat = Load(L"CAT", true);
    ASSERT_EQ(cat.width, 451u);
    ASSERT_EQ(cat.height, 300u);
    // A JPEG decodes close to the original photograph's pixels (blue, green, red there): the
    // nose, the pupil of the left eye, the top-left corner.
    struct Spot {
        UINT x, y;
        std::vector<int> original;
    };
    for (const Spot& spot : {Spot{262, 240, {5, 39, 129, 255}}, Spot{165, 115, {5, 7, 8, 255}},
                             Spot{10, 10, {122, 135, 157, 255}}}) {
        const std::vector<int> got = cat.At(spot.x, spot.y);
        for (size_t channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(got[channel], spot.original[channel], 8) << spot.x << "," << spot.y << " channel " << channel;
    }
}

}  // namespace
