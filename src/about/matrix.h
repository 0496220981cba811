// The about box's letter rain, apart from the window: the drop table, the letter grid, the
// stepping and what every step draws. The window keeps a TMatrixGrid, fills itself black when the
// rain starts or is reset, and on each timer tick paints the cells StepMatrix hands to it.
// Seeding and stepping allocate nothing: the drop table is one fixed array.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace dw {

// One falling head of letters.
struct TMatrixDrop {
    int32_t Column = 0;      // grid column, 0 .. matrixWidth - 1
    int32_t Row = 0;         // grid row of the head, 0 .. matrixHeight + 1
    int32_t Speed = 0;       // the head moves down one row every Speed frames, 1 .. 3
    int32_t Brightness = 0;  // colour strength, 0 .. 99
    char16_t LastChar = 0;   // letter last drawn at the head; 0 while the entry has never drawn
};

inline constexpr int32_t MaxDrops = 5000;

// The rain's state: the drop table and the frame counter. The about box keeps one for the whole
// process: one box exists at a time, the rain outlives it, and each new box seeds the table again
// (LastChar is the one field a reseed leaves alone).
struct TMatrixRain {
    TMatrixDrop Drops[MaxDrops];
    int32_t DropCount = 0;   // used entries of Drops, 0 .. MaxDrops
    int32_t FrameCount = 0;  // frames stepped since the rain started
};

// The letters that rain down; every position is equally likely.
inline constexpr std::u16string_view MatrixChars = u"zek";

// The letter grid of one box, fixed by the box's outer size and DPI when the rain started.
struct TMatrixGrid {
    int32_t bitmapWidth = 0;   // outer width of the box when the rain started, in pixels
    int32_t bitmapHeight = 0;  // outer height likewise
    int32_t dpi = 96;          // the box's DPI when the rain started
    int32_t charWidth = 8;     // letter cell, in pixels: 8 x 12 at 96 DPI, scaled to `dpi`
    int32_t charHeight = 12;
    int32_t matrixWidth = 0;   // columns: bitmapWidth / charWidth
    int32_t matrixHeight = 0;  // rows: bitmapHeight / charHeight
};

// A source of random numbers: given range > 0, a number from 0 to range - 1.
using MatrixRandom = std::function<int32_t(int32_t range)>;

// The process's own source (a seeded pseudo-random engine); what the box passes in.
int32_t MatrixRandomNumber(int32_t range);

// A letter colour: red v * 150 / 255, green v, blue v * 100 / 255 for a strength v of 0 .. 255.
struct TMatrixColor {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
    bool operator==(const TMatrixColor&) const = default;
};
TMatrixColor MatrixColor(int32_t strength);

// What one drop draws in one frame, in this order, on the window's own surface. Every cell is
// charWidth x charHeight pixels at the given top-left corner; letters are drawn opaque on black.
struct TDropDraw {
    int32_t X = 0;           // left edge of the drop's column
    int32_t EraseY = 0;      // 1. fill this cell black: the end of the tail, 40 rows up (wrapping)
    bool DrawDim = false;    // 2. when true, draw DimChar in Dim at DimY, the cell above the head
    int32_t DimY = 0;
    char16_t DimChar = 0;
    TMatrixColor Dim;
    int32_t HeadY = 0;       // 3. draw HeadChar in Bright at HeadY, the head's cell
    char16_t HeadChar = 0;
    TMatrixColor Bright;
};

// Starts the rain for a box of this outer size at this DPI: FrameCount 0, then ResetMatrix.
void StartMatrix(TMatrixRain& rain, TMatrixGrid& grid, int32_t outerWidth, int32_t outerHeight, int32_t dpi,
                 const MatrixRandom& random);

// The letter cell at a DPI: 8 x 12 pixels at 96 DPI, scaled and rounded to the nearest pixel.
int32_t MatrixCellWidth(int32_t dpi);
int32_t MatrixCellHeight(int32_t dpi);

// Cells of 8 x 12 pixels at 96 DPI scaled to the DPI kept at the start, the grid from the size
// kept at the start (also after a resize), and a fresh seed. The window fills itself black
// around this call.
void ResetMatrix(TMatrixRain& rain, TMatrixGrid& grid, const MatrixRandom& random);

// Empties the table and adds two drops per column.
void SeedDrops(TMatrixRain& rain, const TMatrixGrid& grid, const MatrixRandom& random);

// Fills the next entry (column by its index, random row, speed and brightness); nothing once the
// table holds MaxDrops.
void AddDrop(TMatrixRain& rain, const TMatrixGrid& grid, const MatrixRandom& random);

// One frame: for every drop in table order, a random letter goes to DrawDropChar and its cells
// to `draw`; then the heads due this frame move down a row, and a head past the bottom starts
// over at row 0 with a new speed and brightness.
void StepMatrix(TMatrixRain& rain, const TMatrixGrid& grid, const MatrixRandom& random,
                const std::function<void(const TDropDraw&)>& draw);

// The cells that drawing `letter` at the drop's head takes. The cell above the head shows,
// dimmed, the letter the head showed in the drop's previous draw (so a letter left behind by a
// moving head stays where it was and darkens); an entry that has never drawn has none to show.
// The drop's LastChar becomes `letter`.
TDropDraw DrawDropChar(const TMatrixGrid& grid, TMatrixDrop& drop, char16_t letter);

}  // namespace dw
