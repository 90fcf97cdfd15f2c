// tile_scroller_test.cpp - grid cells, drawn frames, frame count and sleeps of the tile scroller.
#include "scene_fixture.h"
#include "scenes2d/scenes2d.h"

using namespace scenetest;

// Cells of frames 0 and 1 (tile phase, odd-row offset and even-row offset 0/0/32, 1/1/31).
TEST(TileCell, FramesZeroAndOne) {
    struct Case {
        int phase, odd, even, row, column, tile, slot, x, y;
    };
    const Case cases[] = {
        {0, 0, 32, 0, -1, 31, 11, 0, 0},     // frame 0, row 0: tile 31 of strip A at x 0
        {0, 0, 32, 0, 0, 0, 11, 32, 0},      // then tile 0 from x 32
        {0, 0, 32, 0, 19, 19, 11, 640, 0},   // column 19 of an even row lies off screen
        {0, 0, 32, 1, -1, 0, 12, -32, 32},   // odd row, offset 0: column -1 draws nothing
        {0, 0, 32, 1, 0, 1, 12, 0, 32},      // row 1: tile 1 of strip B at x 0
        {0, 0, 32, 14, -1, 13, 13, 0, 448},  // row 14 uses strip C and ends at y 479
        {0, 0, 32, 3, 5, 8, 14, 160, 96},    // row 3 uses strip D (odd: offset 0)
        {1, 1, 31, 0, -1, 0, 11, -1, 0},     // frame 1, row 0: tile 0 at x -1
        {1, 1, 31, 1, 0, 2, 12, 1, 32},      // frame 1, row 1: tile 2 at x 1
        {1, 1, 31, 1, 20, 22, 12, 641, 32},  // column 20 never draws
        {31, 31, 1, 4, 20, 23, 11, 641, 128},
    };
    for (const Case &c : cases) {
        int tile, slot, x, y;
        TileCell(c.phase, c.odd, c.even, c.row, c.column, &tile, &slot, &x, &y);
        EXPECT_EQ(tile, c.tile) << c.phase << " row " << c.row << " column " << c.column;
        EXPECT_EQ(slot, c.slot) << c.phase << " row " << c.row << " column " << c.column;
        EXPECT_EQ(x, c.x) << c.phase << " row " << c.row << " column " << c.column;
        EXPECT_EQ(y, c.y) << c.phase << " row " << c.row << " column " << c.column;
    }
}

// Every pixel of sampled frames comes from the right tile of the right strip.
TEST_F(SceneTest, TileScrollerFramesSleepsAndPixels) {
    PictureColours strips[4] = {ReadPicture(PictureTilesA), ReadPicture(PictureTilesB),
                                ReadPicture(PictureTilesC), ReadPicture(PictureTilesD)};
    for (const PictureColours &strip : strips) ASSERT_EQ(strip.width, 1056);
    int errors = 0, checked = 0;
    OnPresented = [&](int index, const PixelSurface *frame) {
        if (index != 0 && index != 1 && index != 31 && index != 32 && index != 301) return;
        checked++;
        int p = index % 32;
        for (int y = 0; y < 480; y++) {
            int row = y / 32;
            int offset = (row & 1) ? p : 32 - p;
            const PictureColours &strip = strips[row & 3];
            for (int x = 0; x < 640; x++) {
                int column = (x - offset + 64) / 32 - 2;  // floor division
                int tile = (p + column + row) & 31;
                int sx = 32 * tile + (x - offset - 32 * column);
                errors += FrameColour(frame, x, y) != strip.At(sx, y % 32);
            }
        }
    };
    TileScrollerScene();
    EXPECT_EQ(PresentCount, 302);
    EXPECT_EQ(Sleeps, std::vector<int>(302, 15));
    EXPECT_EQ(checked, 5);
    EXPECT_EQ(errors, 0);
    for (int slot = 11; slot <= 14; slot++) EXPECT_EQ(SpriteWidthOf(slot), 0) << slot;
}
