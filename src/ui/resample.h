// Smooth resizing of 32-bit pictures with premultiplied alpha (BGRA), in plain code so that the
// result is the same on every system. Pure: no Win32 here.
#pragma once

#include <cstdint>
#include <vector>

namespace ui {

// Resizes a width x height picture (rows top-down, 4 bytes per pixel, premultiplied alpha) to
// newWidth x newHeight. Shrinking averages every source pixel by the share of it that falls into
// the target pixel (an area filter); enlarging interpolates linearly between pixel centres. An
// empty source or target size gives an empty result.
std::vector<uint32_t> Resample(const std::vector<uint32_t>& pixels, int width, int height, int newWidth,
                               int newHeight);

}  // namespace ui
