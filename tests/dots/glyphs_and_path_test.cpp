// glyphs_and_path_test.cpp - the two scroll paths and the glyph cells.
#include <cstring>

#include <gtest/gtest.h>

#include "dot_test_display.h"
#include "dots/dots.h"
#include "platform/display/platform.h"
#include "state/program_state.h"
#include "state/slots.h"

namespace {

// An expected screen position for the path point at `index`. Indices are written as column * 32 +
// k, with k from 0 to 31 inside a column.
struct PointCase {
    int index;
    float x, y;
};

// Compares exactly, without a tolerance: the expected coordinates are whole numbers although the
// fields are floats. The index is printed because one call checks several points.
void ExpectPoints(const PointCase *cases, int count) {
    for (int c = 0; c < count; c++) {
        EXPECT_EQ(PathPoints[cases[c].index].x, cases[c].x) << "index " << cases[c].index;
        EXPECT_EQ(PathPoints[cases[c].index].y, cases[c].y) << "index " << cases[c].index;
    }
}

TEST(ScrollPath, RingOfFormOne) {
    BuildScrollPath(1);
    // 340 columns of 32 points, so the last index, 10879, is column 339 with k 31, at angle 260 -
    // 339 = -79.
    EXPECT_EQ(PathPointCount, 10880);
    // Column c holds angle 260 - c: angle 0 is column 260, 90 is 170, 180 is 80.
    const PointCase cases[] = {
        {0, 315, 264},        {31, 299, 356},
        {260 * 32, 345, 240}, {260 * 32 + 31, 438, 240},
        {170 * 32, 320, 215}, {170 * 32 + 31, 320, 122},
        {10879, 342, 355},
    };
    ExpectPoints(cases, sizeof cases / sizeof cases[0]);
    // Column 80 is angle 180, where the whole column lies one row above the 240 that angle 0
    // gives.
    for (int k = 0; k < 32; k++) EXPECT_EQ(PathPoints[80 * 32 + k].y, 239) << k;
    for (int i = 0; i < 10880; i++) ASSERT_EQ(PathPoints[i].z, 0.0f);
}

TEST(ScrollPath, BandOfFormZero) {
    // A non-zero z everywhere shows which points the build resets and where it stops.
    for (int i = 0; i < PathPointCapacity; i++)
        PathPoints[i].z = 255.0f;  // as a scroller leaves it
    BuildScrollPath(0);
    // 361 columns of 32 points: 0 and 360 both have a column, and their x differs by one pixel.
    EXPECT_EQ(PathPointCount, 11552);
    const PointCase cases[] = {
        {0, 345, 240},        {31, 438, 179},
        {90 * 32, 320, 240},  {90 * 32 + 31, 320, 179},
        {180 * 32, 295, 240}, {180 * 32 + 31, 202, 179},
        {360 * 32, 344, 240}, {360 * 32 + 31, 437, 179},
    };
    ExpectPoints(cases, sizeof cases / sizeof cases[0]);
    for (int i = 0; i < 11552; i++) ASSERT_EQ(PathPoints[i].z, 0.0f) << i;
    EXPECT_EQ(PathPoints[11552].z, 255.0f);  // past the path: not written
    // The path array is shared by the tests, so the 255s left past the path are cleared here.
    for (int i = 0; i < PathPointCapacity; i++) PathPoints[i].z = 0.0f;
}

TEST(ScrollPath, RowsOfFormZeroAreHorizontalLines) {
    BuildScrollPath(0);
    const struct {
        int k;
        float y;
    } rows[] = {
        {0, 240}, {1, 239}, {2, 238}, {15, 221}, {30, 182}, {31, 179},
    };
    for (const auto &r : rows) {
        for (int column = 0; column <= 360; column++) {
            ASSERT_EQ(PathPoints[32 * column + r.k].y, r.y) << "k " << r.k << " column " << column;
        }
    }
}

TEST(ScrollPath, UnknownFormLeavesThePathAlone) {
    // Form 1 first gives a known state. A rebuild as form 0 would show as 11552 points and x 345
    // at index 0.
    BuildScrollPath(1);
    BuildScrollPath(7);
    EXPECT_EQ(PathPointCount, 10880);
    EXPECT_EQ(PathPoints[0].x, 315);
}

// Cell 32 * x + (32 - y) holds glyph pixel (x, y), for y from 32 down to 1.
TEST(GlyphCells, HoldTheRenderedCharactersColumnByColumn) {
    OpenTestDisplay();
    for (int r = 0; r < GlyphRowCount; r++) {
        // 7 is neither of the two values a written cell may hold, so untouched cells stay
        // recognisable.
        for (int j = 0; j < GlyphRowCells; j++) GlyphCells[r][j] = 7;
    }
    RasteriseGlyphs();

    // Rows 0..58 (space to "Z"), cells 0..1023 are written with 0 or 255; nothing else.
    for (int r = 0; r < GlyphRowCount; r++) {
        for (int j = 0; j < GlyphRowCells; j++) {
            if (r <= 58 && j < 1024) {
                ASSERT_TRUE(GlyphCells[r][j] == 0 || GlyphCells[r][j] == 255) << r << "," << j;
            } else {
                ASSERT_EQ(GlyphCells[r][j], 7) << r << "," << j;
            }
        }
    }
    for (int j = 0; j < 1024; j++) ASSERT_EQ(GlyphCells[0][j], 0) << "space, cell " << j;
    // The back buffer was only scratch: it is left black.
    ASSERT_NE(StartPaint(BackBufferTarget()), 0);
    for (int y = 0; y < 40; y++) {
        for (int x = 0; x < 40; x++) ASSERT_EQ(ReadPixel(x, y), 0u);
    }
    StopPaint();
    ASSERT_NE(LoadSystemFont(GlyphFont, "Verdana", 22), 0) << "no system font";

    const char codes[] = {'A', 'G', 'W', '0', ',', 'Z'};
    for (char code : codes) {
        // Rows start at the space, code 32: 'A' (65) is row 33 and 'Z' (90) is row 58, the last
        // one written.
        int row = code - 32;
        // Wipes the previous character, whose pixels would otherwise be read as part of this one.
        ClearBackBuffer(0);
        ASSERT_NE(StartPaint(BackBufferTarget()), 0);
        SetPaintFont(GlyphFont);
        SetPaintMode(1);
        SetPaintColour(0xFFFFFF);
        PaintText(0, 0, CharFromCode(code));
        int lit = 0;
        for (int x = 0; x < 32; x++) {
            for (int y = 1; y <= 32; y++) {
                // Any pixel that is not black counts as fully set, however dim it is.
                int expected = ReadPixel(x, y) != 0 ? 255 : 0;
                // Pixel (2, 5) is cell 64 + 27 = 91. Within a column the lowest pixel, y 32, comes
                // first and y 1 last.
                ASSERT_EQ(GlyphCells[row][32 * x + 32 - y], expected)
                    << code << " at " << x << "," << y;
                lit += expected != 0;
            }
        }
        StopPaint();
        // Two blank images would also match, so some pixels must be lit.
        EXPECT_GT(lit, 10) << code;
    }
    ReleaseAllFonts();  // as the shutdown does: font 46 and fontconfig with it
}

}  // namespace
