/*
 * Models the letter rain as a table of drops over a grid of cells and leaves the painting to a
 * callback. StartMatrix stores the size and DPI, ResetMatrix derives the grid from them and
 * reseeds, and each StepMatrix call then draws and advances the drops. The caller owns both rain
 * and grid; until they are started, a fresh table is empty and a step draws nothing.
 */
#include "about/matrix.h"

#include <algorithm>
#include <random>

namespace dw {

namespace {

constexpr int32_t TailLength = 40;  // rows between a head and the cell it erases

// Keeps the source's rule that range is positive: a box lower than one cell has matrixHeight 0,
// and its drops get row 0.
int32_t Pick(const MatrixRandom& random, int32_t range) {
    return range > 0 ? random(range) : 0;
}

}  // namespace

int32_t MatrixRandomNumber(int32_t range) {
    static std::minstd_rand engine{std::random_device{}()};
    if (range <= 0) return 0;
    return std::uniform_int_distribution<int32_t>(0, range - 1)(engine);
}

TMatrixColor MatrixColor(int32_t strength) {
    return {static_cast<uint8_t>(strength * 150 / 255), static_cast<uint8_t>(strength),
            static_cast<uint8_t>(strength * 100 / 255)};
}

void StartMatrix(TMatrixRain& rain, TMatrixGrid& grid, int32_t outerWidth, int32_t outerHeight, int32_t dpi,
                 const MatrixRandom& random) {
    rain.FrameCount = 0;
    grid.bitmapWidth = outerWidth;
    grid.bitmapHeight = outerHeight;
    grid.dpi = dpi > 0 ? dpi : 96;
    ResetMatrix(rain, grid, random);
}

namespace {
// Adding 48, half the divisor, rounds to nearest: 12 px at 100 DPI gives 1248 / 96 = 13. The
// minimum of 1 keeps ResetMatrix from dividing by zero.
int32_t ScaledCell(int32_t px, int32_t dpi) { return std::max<int32_t>(1, (px * dpi + 48) / 96); }
}  // namespace

int32_t MatrixCellWidth(int32_t dpi) { return ScaledCell(8, dpi); }
int32_t MatrixCellHeight(int32_t dpi) { return ScaledCell(12, dpi); }

void ResetMatrix(TMatrixRain& rain, TMatrixGrid& grid, const MatrixRandom& random) {
    grid.charWidth = MatrixCellWidth(grid.dpi);
    grid.charHeight = MatrixCellHeight(grid.dpi);
    grid.matrixWidth = grid.bitmapWidth / grid.charWidth;
    grid.matrixHeight = grid.bitmapHeight / grid.charHeight;
    SeedDrops(rain, grid, random);
}

void SeedDrops(TMatrixRain& rain, const TMatrixGrid& grid, const MatrixRandom& random) {
    rain.DropCount = 0;
    for (int32_t i = 0; i < 2 * grid.matrixWidth; ++i) AddDrop(rain, grid, random);
}

void AddDrop(TMatrixRain& rain, const TMatrixGrid& grid, const MatrixRandom& random) {
    if (rain.DropCount >= MaxDrops || grid.matrixWidth <= 0) return;
    TMatrixDrop& drop = rain.Drops[rain.DropCount];
    // The index wraps round the columns, so with 50 columns entries 7 and 57 share column 7.
    drop.Column = rain.DropCount % grid.matrixWidth;
    drop.Row = Pick(random, grid.matrixHeight);
    drop.Speed = 1 + Pick(random, 3);
    drop.Brightness = Pick(random, 100);
    ++rain.DropCount;
}

void StepMatrix(TMatrixRain& rain, const TMatrixGrid& grid, const MatrixRandom& random,
                const std::function<void(const TDropDraw&)>& draw) {
    for (int32_t i = 0; i < rain.DropCount; ++i) {
        TMatrixDrop& drop = rain.Drops[i];
        const char16_t letter = MatrixChars[static_cast<size_t>(Pick(random, static_cast<int32_t>(MatrixChars.size())))];
        draw(DrawDropChar(grid, drop, letter));
        // Speed is at least 1, so the remainder is defined; a drop of speed 3 moves on frames 0,
        // 3, 6. Drawing comes first, so the new row shows in the next frame.
        if (rain.FrameCount % drop.Speed == 0) {
            ++drop.Row;
            if (drop.Row > grid.matrixHeight + 1) {
                drop.Row = 0;
                drop.Speed = 1 + Pick(random, 3);
                drop.Brightness = Pick(random, 100);
            }
        }
    }
    // Wraps after about three years of frames instead of overflowing.
    rain.FrameCount = static_cast<int32_t>(static_cast<uint32_t>(rain.FrameCount) + 1u);
}

TDropDraw DrawDropChar(const TMatrixGrid& grid, TMatrixDrop& drop, char16_t letter) {
    TDropDraw cells;
    cells.X = drop.Column * grid.charWidth;

    // The tail ends 40 rows above the head, counted round the matrixHeight + 1 rows a head visits.
    int32_t erase = drop.Row - TailLength;
    // A remainder takes the dividend's sign, hence the second correction: with matrixHeight 30 and
    // Row 5, -35 % 31 is -4, which becomes row 27.
    if (erase < 0) {
        const int32_t rows = grid.matrixHeight + 1;
        erase %= rows;
        if (erase < 0) erase += rows;
    }
    cells.EraseY = erase * grid.charHeight;

    // Brightness 99 gives 252, and 84 for the dimmed letter.
    const int32_t bright = drop.Brightness * 255 / 100;
    cells.Bright = MatrixColor(bright);
    cells.Dim = MatrixColor(bright / 3);

    cells.DrawDim = drop.Row > 0 && drop.LastChar != 0;
    cells.DimY = (drop.Row - 1) * grid.charHeight;
    cells.DimChar = drop.LastChar;

    cells.HeadY = drop.Row * grid.charHeight;
    cells.HeadChar = letter;
    // Stored only after DimChar has taken the previous letter.
    drop.LastChar = letter;
    return cells;
}

}  // namespace dw
