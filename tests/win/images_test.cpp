// Icons turned into the 32-bit bitmaps of menu items: what is transparent in the icon stays
// transparent (alpha 0, colour 0), what is opaque keeps its colour with alpha 255, and a background
// colour fills what the icon leaves free. Pictures drawn into a mirrored DC keep their orientation.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/handle.h"
#include "ui/images.h"
#include "ui/picture.h"

namespace {

constexpr int kPx = 16;
constexpr uint32_t kRed = 0xFFFF0000u;  // opaque red, as ARGB

// A 16 x 16 icon with a 32-bit colour bitmap: an opaque red square in the middle (4..11), fully
// transparent around it.
dw::UniqueIcon RedSquareIcon() {
    void* bits = nullptr;
    dw::UniqueBitmap colour = ui::CreateBitmap32(kPx, kPx, &bits);
    if (!colour) return {};
    auto* p = static_cast<uint32_t*>(bits);
    for (int y = 0; y < kPx; ++y)
        for (int x = 0; x < kPx; ++x) p[y * kPx + x] = (x >= 4 && x < 12 && y >= 4 && y < 12) ? kRed : 0u;
    // The mask: set (1) where the picture is transparent.
    std::vector<uint16_t> rows(kPx);
    for (int y = 0; y < kPx; ++y) {
        uint16_t row = 0xFFFF;
        if (y >= 4 && y < 12) row = static_cast<uint16_t>(~0x0FF0u);  // bits 4..11 from the left are clear
        rows[y] = static_cast<uint16_t>((row >> 8) | (row << 8));      // the mask's bytes go left to right
    }
    dw::UniqueBitmap mask(CreateBitmap(kPx, kPx, 1, 1, rows.data()));
    ICONINFO ii{TRUE, 0, 0, mask.get(), colour.get()};
    return dw::UniqueIcon(CreateIconIndirect(&ii));
}

std::vector<uint32_t> Pixels(HBITMAP bitmap) {
    DIBSECTION dib{};
    if (GetObjectW(bitmap, sizeof dib, &dib) != sizeof dib || !dib.dsBm.bmBits) return {};
    auto* p = static_cast<const uint32_t*>(dib.dsBm.bmBits);
    return {p, p + kPx * kPx};
}

TEST(MenuPictures, TransparentStaysTransparentAndOpaqueKeepsItsColour) {
    dw::UniqueIcon icon = RedSquareIcon();
    ASSERT_TRUE(icon);
    dw::UniqueBitmap bitmap = ui::IconToBitmap(icon.get(), kPx);
    ASSERT_TRUE(bitmap);
    std::vector<uint32_t> px = Pixels(bitmap.get());
    ASSERT_EQ(px.size(), static_cast<size_t>(kPx * kPx));
    // A 32-bit DIB with a bottom-up or top-down layout: the square is symmetric, so both agree.
    EXPECT_EQ(px[0], 0u) << "corner";
    EXPECT_EQ(px[kPx * kPx - 1], 0u) << "corner";
    EXPECT_EQ(px[8 * kPx + 8], kRed) << "middle";
}

TEST(MenuPictures, BackgroundFillsWhatTheIconLeavesFree) {
    dw::UniqueIcon icon = RedSquareIcon();
    ASSERT_TRUE(icon);
    dw::UniqueBitmap bitmap = ui::IconToBitmap(icon.get(), kPx, RGB(0, 0, 255));
    ASSERT_TRUE(bitmap);
    std::vector<uint32_t> px = Pixels(bitmap.get());
    ASSERT_EQ(px.size(), static_cast<size_t>(kPx * kPx));
    EXPECT_EQ(px[0], 0xFF0000FFu) << "corner: opaque blue";
    EXPECT_EQ(px[8 * kPx + 8], kRed) << "middle";
}

// A picture drawn into a mirrored DC (a window laid out right to left) goes to the mirrored place
// but keeps its own orientation: a flag must not read backwards.
TEST(Pictures, KeepTheirOrientationInAMirroredDc) {
    constexpr uint32_t kBlue = 0xFF0000FFu;
    ui::Pixels picture;
    picture.width = 2;
    picture.height = 1;
    picture.data = {kRed, kBlue};  // red on the left, blue on the right
    dw::UniqueBitmap bitmap = ui::ToBitmap(picture);
    ASSERT_TRUE(bitmap);

    constexpr int kWidth = 10;
    void* bits = nullptr;
    dw::UniqueBitmap target = ui::CreateBitmap32(kWidth, 1, &bits);
    ASSERT_TRUE(target);
    dw::MemoryDC dc(nullptr);
    dw::ScopedSelect select(dc.get(), target.get());
    ASSERT_NE(SetLayout(dc.get(), LAYOUT_RTL), GDI_ERROR);
    ui::DrawPicture(dc.get(), bitmap.get(), 0, 0);
    GdiFlush();
    EXPECT_EQ(GetLayout(dc.get()), static_cast<DWORD>(LAYOUT_RTL)) << "the DC's layout is not given back";

    const auto* p = static_cast<const uint32_t*>(bits);
    int red = -1, blue = -1;
    for (int x = 0; x < kWidth; ++x) {
        if ((p[x] & 0x00FFFFFFu) == (kRed & 0x00FFFFFFu)) red = x;
        if ((p[x] & 0x00FFFFFFu) == (kBlue & 0x00FFFFFFu)) blue = x;
    }
    ASSERT_GE(red, 0);
    ASSERT_GE(blue, 0);
    EXPECT_EQ(blue, red + 1) << "the picture was turned round";
    EXPECT_GE(red, kWidth / 2) << "the picture is not at the mirrored place (the right-hand end)";
}

}  // namespace
