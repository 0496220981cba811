// The about box's letter rain.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "about/matrix.h"

namespace dw {
namespace {

// Hands out the given numbers in turn and fails the test when asked for more, or for a number the
// range does not allow.
class ScriptedRandom {
public:
    explicit ScriptedRandom(std::vector<int32_t> values) : values_(std::move(values)) {}

    MatrixRandom Source() {
        return [this](int32_t range) -> int32_t {
            ranges.push_back(range);
            if (next_ >= values_.size()) {
                ADD_FAILURE() << "more random numbers asked for than scripted (range " << range << ')';
                return 0;
            }
            const int32_t value = values_[next_++];
            EXPECT_LT(value, range);
            return value;
        };
    }
    bool Used() const { return next_ == values_.size(); }

    std::vector<int32_t> ranges;  // every range asked for, in order

private:
    std::vector<int32_t> values_;
    size_t next_ = 0;
};

// A grid of the given size in cells, as ResetMatrix makes it.
TMatrixGrid Grid(int32_t columns, int32_t rows) {
    TMatrixGrid grid;
    grid.bitmapWidth = columns * 8;
    grid.bitmapHeight = rows * 12;
    grid.matrixWidth = columns;
    grid.matrixHeight = rows;
    return grid;
}

// The rain every test steps: like the box's, it keeps what the test before left in it.
TMatrixRain rain;

// One drop alone in the table.
void OnlyDrop(TMatrixDrop drop) {
    rain.Drops[0] = drop;
    rain.DropCount = 1;
}

TEST(MatrixRain, StartSeedsTwoDropsPerColumnOfTheOuterSize) {
    struct Case {
        int32_t pick;  // what the random source returns: its lowest or its highest number
        int32_t row, speed, brightness;
    };
    for (const Case& c : {Case{0, 0, 1, 0}, Case{-1, 32, 3, 99}}) {
        rain.FrameCount = 77;
        rain.Drops[0].LastChar = u'k';
        std::vector<int32_t> ranges;
        TMatrixGrid grid;
        // 452 x 403 outer pixels: 56 columns of 8 and 33 rows of 12, the remainders unused.
        StartMatrix(rain, grid, 452, 403, 96, [&](int32_t range) {
            ranges.push_back(range);
            return c.pick < 0 ? range - 1 : c.pick;
        });
        EXPECT_EQ(rain.FrameCount, 0);
        EXPECT_EQ(grid.bitmapWidth, 452);
        EXPECT_EQ(grid.bitmapHeight, 403);
        EXPECT_EQ(grid.matrixWidth, 56);
        EXPECT_EQ(grid.matrixHeight, 33);
        ASSERT_EQ(rain.DropCount, 112);
        for (int32_t i = 0; i < rain.DropCount; ++i) {
            EXPECT_EQ(rain.Drops[i].Column, i % 56) << i;
            EXPECT_EQ(rain.Drops[i].Row, c.row) << i;
            EXPECT_EQ(rain.Drops[i].Speed, c.speed) << i;
            EXPECT_EQ(rain.Drops[i].Brightness, c.brightness) << i;
        }
        EXPECT_EQ(rain.Drops[0].LastChar, u'k');  // a reseed keeps the letter an entry last drew
        ASSERT_EQ(ranges.size(), 3u * 112);
        EXPECT_EQ((std::vector<int32_t>(ranges.begin(), ranges.begin() + 3)), (std::vector<int32_t>{33, 3, 100}));
    }
}

TEST(MatrixRain, CellsAndGridFollowTheDpiTheRainStartedAt) {
    struct Case {
        int32_t dpi, cellWidth, cellHeight;
    };
    const MatrixRandom first = [](int32_t) { return 0; };
    for (const Case& c : {Case{96, 8, 12}, Case{120, 10, 15}, Case{144, 12, 18}, Case{168, 14, 21}, Case{192, 16, 24}}) {
        SCOPED_TRACE(c.dpi);
        TMatrixGrid grid;
        // The about box's outer size at that DPI (452 x 403 at 96).
        const int32_t width = 452 * c.dpi / 96, height = 403 * c.dpi / 96;
        StartMatrix(rain, grid, width, height, c.dpi, first);
        EXPECT_EQ(grid.charWidth, c.cellWidth);
        EXPECT_EQ(grid.charHeight, c.cellHeight);
        EXPECT_EQ(grid.matrixWidth, width / c.cellWidth);
        EXPECT_EQ(grid.matrixHeight, height / c.cellHeight);
        EXPECT_EQ(rain.DropCount, 2 * grid.matrixWidth);
        // A reset (the box resized) keeps the DPI and the size of the start.
        ResetMatrix(rain, grid, first);
        EXPECT_EQ(grid.charWidth, c.cellWidth);
        EXPECT_EQ(grid.matrixWidth, width / c.cellWidth);
    }
}

TEST(MatrixRain, TableHoldsAtMost5000Drops) {
    // 20800 pixels make 2600 columns: seeding would add 5200 drops.
    TMatrixGrid grid;
    int32_t asked = 0;
    const MatrixRandom random = [&](int32_t) {
        ++asked;
        return 0;
    };
    StartMatrix(rain, grid, 20800, 408, 96, random);
    EXPECT_EQ(grid.matrixWidth, 2600);
    EXPECT_EQ(rain.DropCount, 5000);
    EXPECT_EQ(rain.Drops[4999].Column, 4999 % 2600);
    EXPECT_EQ(asked, 3 * 5000);

    AddDrop(rain, grid, random);
    EXPECT_EQ(rain.DropCount, 5000);
    EXPECT_EQ(asked, 3 * 5000);  // a full table asks for nothing
}

TEST(MatrixRain, TailIsErased40RowsAboveTheHeadWrappingRoundTheGrid) {
    struct Case {
        int32_t rows, row, erasedRow;
    };
    const Case cases[] = {
        // 34 rows: 35 rows a head visits, so the erased cell is 5 rows above the head...
        {34, 20, 15},
        {34, 5, 0},
        // ...and wraps to the lowest rows while the head is in rows 0 to 4.
        {34, 0, 30},
        {34, 4, 34},
        {34, 35, 30},  // the row below the last one a head reaches before it starts over
        {60, 50, 10},  // a tall grid: no wrap
        {10, 0, 4},    // a short grid wraps more than once: -40 + 4 * 11
    };
    for (const Case& c : cases) {
        const TMatrixGrid grid = Grid(20, c.rows);
        TMatrixDrop drop{7, c.row, 1, 50, 0};
        const TDropDraw cells = DrawDropChar(grid, drop, u'z');
        EXPECT_EQ(cells.EraseY, c.erasedRow * 12) << c.rows << " rows, head at " << c.row;
        EXPECT_EQ(cells.X, 7 * 8);
        EXPECT_EQ(cells.HeadY, c.row * 12);
    }
}

TEST(MatrixRain, BrightAndDimColoursOfABrightness) {
    struct Case {
        int32_t brightness;
        TMatrixColor bright, dim;
    };
    const Case cases[] = {
        {0, {0, 0, 0}, {0, 0, 0}},  // black letters on black
        {99, {148, 252, 98}, {49, 84, 32}},
        {50, {74, 127, 49}, {24, 42, 16}},
        {1, {1, 2, 0}, {0, 0, 0}},
    };
    const TMatrixGrid grid = Grid(20, 34);
    for (const Case& c : cases) {
        TMatrixDrop drop{0, 3, 1, c.brightness, u'e'};
        const TDropDraw cells = DrawDropChar(grid, drop, u'z');
        EXPECT_EQ(cells.Bright, c.bright) << c.brightness;
        EXPECT_EQ(cells.Dim, c.dim) << c.brightness;
    }
}

TEST(MatrixRain, StepMovesHeadsDueThisFrameAndRestartsThemPastTheBottom) {
    struct Case {
        const char* what;
        TMatrixDrop drop;
        int32_t frame;
        std::vector<int32_t> random;  // the letter, then a restart's speed and brightness
        int32_t row, speed, brightness;
    };
    const Case cases[] = {
        {"moves every frame", {0, 10, 1, 40, 0}, 5, {0}, 11, 1, 40},
        {"waits for its frame", {0, 10, 2, 40, 0}, 1, {0}, 10, 2, 40},
        {"moves on its frame", {0, 10, 3, 40, 0}, 3, {0}, 11, 3, 40},
        {"reaches the row below the grid", {0, 34, 1, 40, 0}, 0, {0}, 35, 1, 40},
        {"starts over past it", {0, 35, 1, 40, 0}, 0, {0, 2, 0}, 0, 3, 0},
        {"starts over with 99", {0, 35, 2, 40, 0}, 4, {1, 0, 99}, 0, 1, 99},
    };
    const TMatrixGrid grid = Grid(20, 34);
    for (const Case& c : cases) {
        OnlyDrop(c.drop);
        rain.FrameCount = c.frame;
        ScriptedRandom random(c.random);
        int32_t draws = 0;
        StepMatrix(rain, grid, random.Source(), [&](const TDropDraw&) { ++draws; });
        EXPECT_EQ(draws, 1) << c.what;
        EXPECT_EQ(rain.Drops[0].Row, c.row) << c.what;
        EXPECT_EQ(rain.Drops[0].Speed, c.speed) << c.what;
        EXPECT_EQ(rain.Drops[0].Brightness, c.brightness) << c.what;
        EXPECT_EQ(rain.FrameCount, c.frame + 1) << c.what;
        EXPECT_TRUE(random.Used()) << c.what;
        if (c.random.size() == 3) {
            EXPECT_EQ(random.ranges, (std::vector<int32_t>{3, 3, 100})) << c.what;
        }
    }
}

TEST(MatrixRain, FramesDrawARandomLetterAtTheHeadAndTheLastOneDimmedAbove) {
    const TMatrixGrid grid = Grid(20, 34);
    rain.Drops[0] = {2, 3, 1, 99, 0};  // has never drawn
    rain.Drops[1] = {5, 0, 2, 60, u'e'};
    rain.DropCount = 2;
    rain.FrameCount = 0;
    std::vector<TDropDraw> drawn;
    const auto keep = [&](const TDropDraw& cells) { drawn.push_back(cells); };

    // Frame 0: letters 'k' and 'z' (positions 2 and 0 of "zek").
    ScriptedRandom first({2, 0});
    StepMatrix(rain, grid, first.Source(), keep);
    EXPECT_EQ(first.ranges, (std::vector<int32_t>{3, 3}));
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].X, 2 * 8);  // table order
    EXPECT_EQ(drawn[0].HeadChar, u'k');
    EXPECT_EQ(drawn[0].HeadY, 3 * 12);
    EXPECT_FALSE(drawn[0].DrawDim);  // nothing drawn before: no letter to dim
    EXPECT_EQ(drawn[1].X, 5 * 8);
    EXPECT_EQ(drawn[1].HeadChar, u'z');
    EXPECT_FALSE(drawn[1].DrawDim);  // head in row 0: no cell above it

    // Frame 1: both heads have moved down a row (frame 0 is a frame of every speed) and leave
    // their letters of frame 0 dimmed in the cells above.
    drawn.clear();
    ScriptedRandom second({1, 1});
    StepMatrix(rain, grid, second.Source(), keep);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].HeadChar, u'e');
    EXPECT_EQ(drawn[0].HeadY, 4 * 12);
    EXPECT_TRUE(drawn[0].DrawDim);
    EXPECT_EQ(drawn[0].DimChar, u'k');
    EXPECT_EQ(drawn[0].DimY, 3 * 12);
    EXPECT_EQ(drawn[0].Dim, (TMatrixColor{49, 84, 32}));
    EXPECT_EQ(drawn[1].HeadY, 1 * 12);
    EXPECT_TRUE(drawn[1].DrawDim);
    EXPECT_EQ(drawn[1].DimChar, u'z');
    EXPECT_EQ(drawn[1].DimY, 0);
    EXPECT_EQ(drawn[1].Dim, (TMatrixColor{30, 51, 20}));
    EXPECT_EQ(rain.Drops[0].LastChar, u'e');
    EXPECT_EQ(rain.Drops[0].Row, 5);
    EXPECT_EQ(rain.Drops[1].Row, 1);  // frame 1 is not a frame of speed 2
    EXPECT_EQ(rain.FrameCount, 2);
}

TEST(MatrixRain, ProcessSourceStaysInRange) {
    for (const int32_t range : {1, 3, 100}) {
        std::vector<int> seen(static_cast<size_t>(range));
        for (int i = 0; i < 2000; ++i) {
            const int32_t value = MatrixRandomNumber(range);
            ASSERT_GE(value, 0);
            ASSERT_LT(value, range);
            ++seen[static_cast<size_t>(value)];
        }
        if (range == 3) {
            for (int count : seen) EXPECT_GT(count, 0);  // every letter of "zek" comes up
        }
    }
}

}  // namespace
}  // namespace dw
