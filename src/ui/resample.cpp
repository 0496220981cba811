/*
 * Resizes in two passes, first across the rows and then down the columns. Taps works out, for one
 * axis, which source pixels feed each target pixel and with what weight; Resample applies those
 * weights to the four channels alike. The values between the passes stay doubles, so rounding
 * happens once, at the end.
 */
#include "ui/resample.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Weights of the source pixels that make up each target pixel along one axis.
struct Tap {
    int first = 0;              // index of the first source pixel
    std::vector<double> weight;  // weights of the source pixels from `first` on; they sum to 1
};

// Both sizes must be positive, which Resample checks first.
std::vector<Tap> Taps(int from, int to) {
    std::vector<Tap> taps(static_cast<size_t>(to));
    const double scale = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        Tap& tap = taps[static_cast<size_t>(i)];
        // A scale of 1, when just the other axis changes, also lands here and gives each pixel a
        // single weight of 1.
        if (scale >= 1.0) {
            // Area: the target pixel covers [i * scale, (i + 1) * scale) of the source.
            const double lo = i * scale, hi = (i + 1) * scale;
            // From 5 to 2 pixels the scale is 2.5. Target 0 covers 0 to 2.5 and takes pixels 0, 1,
            // 2 with weights 0.4, 0.4, 0.2; target 1 takes pixels 2, 3, 4 with 0.2, 0.4, 0.4.
            tap.first = static_cast<int>(std::floor(lo));
            // The bound keeps a rounding error in hi from reaching past the last source pixel.
            const int last = std::min(from - 1, static_cast<int>(std::ceil(hi)) - 1);
            for (int s = tap.first; s <= last; ++s)
                tap.weight.push_back((std::min<double>(hi, s + 1) - std::max<double>(lo, s)) / scale);
        } else {
            // Linear between the centres of the two nearest source pixels.
            const double centre = (i + 0.5) * scale - 0.5;
            // From 2 to 4 pixels, target 1 has its centre at 0.25 and mixes pixels 0 and 1 as 0.75
            // and 0.25. Target 0 has its centre at -0.25, so both neighbours clamp to pixel 0.
            const int left = static_cast<int>(std::floor(centre));
            const double t = centre - left;
            const int a = std::clamp(left, 0, from - 1), b = std::clamp(left + 1, 0, from - 1);
            tap.first = a;
            // Beyond the outermost centres there is one neighbour left, which takes the full
            // weight.
            if (a == b) {
                tap.weight = {1.0};
            } else {
                tap.weight = {1.0 - t, t};
            }
        }
    }
    return taps;
}

}  // namespace

std::vector<uint32_t> Resample(const std::vector<uint32_t>& pixels, int width, int height, int newWidth,
                               int newHeight) {
    if (width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0 ||
        pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return {};
    // An unchanged size returns an exact copy, with no filtering or alpha correction.
    if (width == newWidth && height == newHeight) return pixels;
    const std::vector<Tap> across = Taps(width, newWidth), down = Taps(height, newHeight);

    // Horizontal pass into channels of doubles, then the vertical pass.
    std::vector<double> mid(static_cast<size_t>(newWidth) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < newWidth; ++x) {
            const Tap& tap = across[static_cast<size_t>(x)];
            double c[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < tap.weight.size(); ++k) {
                const uint32_t p = row[tap.first + static_cast<int>(k)];
                for (int ch = 0; ch < 4; ++ch) c[ch] += tap.weight[k] * ((p >> (8 * ch)) & 0xFF);
            }
            double* out = &mid[(static_cast<size_t>(y) * static_cast<size_t>(newWidth) + static_cast<size_t>(x)) * 4];
            std::copy(c, c + 4, out);
        }
    }
    std::vector<uint32_t> result(static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight));
    for (int y = 0; y < newHeight; ++y) {
        const Tap& tap = down[static_cast<size_t>(y)];
        for (int x = 0; x < newWidth; ++x) {
            double c[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < tap.weight.size(); ++k) {
                const double* in =
                    &mid[(static_cast<size_t>(tap.first + static_cast<int>(k)) * static_cast<size_t>(newWidth) +
                          static_cast<size_t>(x)) * 4];
                for (int ch = 0; ch < 4; ++ch) c[ch] += tap.weight[k] * in[ch];
            }
            uint32_t p = 0;
            for (int ch = 0; ch < 4; ++ch)
                p |= static_cast<uint32_t>(std::clamp(static_cast<int>(std::lround(c[ch])), 0, 255)) << (8 * ch);
            // Premultiplied colour never exceeds its alpha.
            const uint32_t alpha = p >> 24;
            // Premultiplied blending can overflow when a colour exceeds its alpha, so such a
            // channel is lowered: colour 101 with alpha 100 becomes 100.
            for (int ch = 0; ch < 3; ++ch) {
                const uint32_t v = (p >> (8 * ch)) & 0xFF;
                if (v > alpha) p = (p & ~(0xFFu << (8 * ch))) | (alpha << (8 * ch));
            }
            result[static_cast<size_t>(y) * static_cast<size_t>(newWidth) + static_cast<size_t>(x)] = p;
        }
    }
    return result;
}

}  // namespace ui
