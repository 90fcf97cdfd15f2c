// test_paint.cpp - painting: pixels, discs, boxes, pictures, targets and text.
#include <algorithm>
#include <vector>

#include "tests/param_names.h"
#include "tests/platform/platform_fixture.h"

namespace {

// The lit pixels (any non-black) of the back buffer's top-left 64 x 64 corner, as rows of
// '#' and '.'.
std::vector<std::string> LitCorner() {
    std::vector<std::string> rows;
    StartPaint(BackBufferTarget());
    for (int y = 0; y < 64; ++y) {
        std::string row;
        for (int x = 0; x < 64; ++x) row += ReadPixel(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    StopPaint();
    return rows;
}

TEST_F(PlatformTest, PutAndReadPixelInColourForm) {
    ASSERT_NE(StartPaint(BackBufferTarget()), 0);
    PutPixel(3, 4, 0x563412);
    EXPECT_EQ(ReadPixel(3, 4), 0x563412u);
    // Outside the target nothing is written and ReadPixel gives all 32 bits set.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {640, 0}, {0, 480}, {-100000, 100000}}) {
        PutPixel(x, y, 0xFFFFFF);
        EXPECT_EQ(ReadPixel(x, y), 0xFFFFFFFFu);
    }
    StopPaint();
    EXPECT_EQ(ReadPixel(3, 4), 0xFFFFFFFFu);  // no target once painting stopped
}

TEST_F(PlatformTest, SpritePixelsKeepTheFourthByteZero) {
    ASSERT_NE(MakeSprite(1, 2, 1), 0);
    StartPaint(SpriteTarget(1));
    PutPixel(0, 0, 0xFFFFFFFF);
    EXPECT_EQ(ReadPixel(0, 0), 0x00FFFFFFu);
    StopPaint();
}

struct CircleCase {
    int radius;
    std::vector<std::string> rows;  // the lit pattern from the box's top-left corner
};

class Circles : public PlatformTest, public ::testing::WithParamInterface<CircleCase> {};

TEST_P(Circles, FillTheInscribedDisc) {
    const CircleCase &c = GetParam();
    const int x = 20, y = 20;
    StartPaint(BackBufferTarget());
    FillCircle(x, y, c.radius, 0xFFFFFF);
    StopPaint();
    std::vector<std::string> corner = LitCorner();
    int size = static_cast<int>(c.rows.size());
    // Radius 1 is the 2 x 2 square whose top-left pixel is (x, y); larger radii fill the
    // box from (x - r, y - r).
    int origin = c.radius == 1 ? 0 : c.radius;
    for (int row = 0; row < 64; ++row)
        for (int col = 0; col < 64; ++col) {
            int by = row - (y - origin), bx = col - (x - origin);
            char want = by >= 0 && by < size && bx >= 0 && bx < size ? c.rows[by][bx] : '.';
            ASSERT_EQ(corner[row][col], want) << "row " << row << " col " << col;
        }
}

INSTANTIATE_TEST_SUITE_P(Radii, Circles,
                         ::testing::Values(CircleCase{0, {}}, CircleCase{1, {"##", "##"}},
                                           CircleCase{2, {".##.", "####", "####", ".##."}},
                                           CircleCase{
                                               4,
                                               {"..####..", ".######.", "########", "########",
                                                "########", "########", ".######.", "..####.."}}),
                         [](const ::testing::TestParamInfo<CircleCase> &info) {
                             return NumberInName("Radius", info.param.radius);
                         });

TEST_F(PlatformTest, LargeDiscIsSymmetricAndSpansItsBox) {
    StartPaint(BackBufferTarget());
    FillCircle(100, 100, 30, 0xFFFFFF);
    // Middle rows reach both ends of the box (x - r .. x + r - 1); nothing beyond it.
    EXPECT_NE(ReadPixel(70, 99), 0u);
    EXPECT_NE(ReadPixel(129, 100), 0u);
    EXPECT_EQ(ReadPixel(69, 99), 0u);
    EXPECT_EQ(ReadPixel(130, 99), 0u);
    EXPECT_NE(ReadPixel(99, 70), 0u);
    EXPECT_EQ(ReadPixel(99, 69), 0u);
    EXPECT_EQ(ReadPixel(70, 70), 0u);
    for (int dy = 0; dy < 30; ++dy)
        for (int dx = 0; dx < 30; ++dx) {
            // Mirror images about the centre (99.5, 99.5) agree.
            uint32_t a = ReadPixel(70 + dx, 70 + dy), b = ReadPixel(129 - dx, 70 + dy);
            uint32_t c = ReadPixel(70 + dx, 129 - dy), d = ReadPixel(70 + dy, 70 + dx);
            ASSERT_EQ(a, b);
            ASSERT_EQ(a, c);
            ASSERT_EQ(a, d);
        }
    // Discs over the edges are cut safely.
    FillCircle(0, 0, 50, 0x00FF00);
    FillCircle(639, 479, 1000000, 0x00FF00);
    StopPaint();
}

TEST_F(PlatformTest, FillBoxIsCutToTheTarget) {
    ASSERT_NE(MakeSprite(2, 8, 8), 0);
    StartPaint(SpriteTarget(2));
    FillBox(-3, 6, 5, 10, 0x0000FF);
    EXPECT_EQ(ReadPixel(0, 6), 0x0000FFu);
    EXPECT_EQ(ReadPixel(1, 7), 0x0000FFu);
    EXPECT_EQ(ReadPixel(2, 7), 0u);
    EXPECT_EQ(ReadPixel(0, 5), 0u);
    StopPaint();
}

TEST_F(PlatformTest, PaintPictureIsOpaqueAndCut) {
    ASSERT_NE(MakeSprite(3, 4, 4), 0);  // a black sprite
    StartPaint(SpriteTarget(3));
    FillBox(0, 0, 4, 4, 0x808080);
    StopPaint();
    ASSERT_NE(GrabScreenRect(3, 0, 0, 1, 1), 0);  // black 1 x 1, reused below as a probe
    // Images come from pictures; paint one onto an engine-style surface.
    std::vector<uint32_t> pixels(16 * 8, 0x00FFFFFF);
    PixelSurface surface = {pixels.data(), 12, 8, 16};  // pitch wider than the width
    ASSERT_NE(StartPaint(SurfaceTarget(&surface)), 0);
    PaintPicture(7, 0, 0);  // empty image slot: nothing
    EXPECT_EQ(ReadPixel(0, 0), 0xFFFFFFu);
    FillBox(10, 0, 10, 1, 0x000000);
    EXPECT_EQ(ReadPixel(11, 0), 0u);
    EXPECT_EQ(pixels[12], 0x00FFFFFFu);  // beyond the surface's width, inside its pitch
    StopPaint();
    EXPECT_EQ(StartPaint(SurfaceTarget(nullptr)), 0);
    EXPECT_EQ(StartPaint(ImageTarget(7)), 0);
    EXPECT_EQ(StartPaint(SpriteTarget(200)), 0);
}

TEST_F(PlatformTest, VerdanaResolvesAndPaintsLitPixels) {
    ASSERT_NE(LoadSystemFont(46, "Verdana", 22), 0);
    ClearBackBuffer(0);
    ASSERT_NE(StartPaint(BackBufferTarget()), 0);
    SetPaintFont(46);
    SetPaintMode(1);
    SetPaintColour(0xFFFFFF);
    PaintText(0, 0, "A");
    StopPaint();
    std::vector<std::string> corner = LitCorner();
    int lit = 0, top = 64, bottom = -1, right = -1;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (corner[y][x] == '#') {
                ++lit;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                right = std::max(right, x);
            }
    EXPECT_GT(lit, 50);
    // A 29-pixel font: a capital stands on the baseline, well inside the 32 x 32 cell.
    EXPECT_GT(top, 1);
    EXPECT_LT(bottom, 32);
    EXPECT_GT(bottom - top, 15);
    EXPECT_LT(right, 32);
    // Antialiased: some edge pixels are between black and white.
    bool partial = false;
    StartPaint(BackBufferTarget());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint32_t c = ReadPixel(x, y);
            if (c != 0 && c != 0xFFFFFF) partial = true;
        }
    // A space paints nothing; an empty font slot paints nothing.
    ClearBackBuffer(0);
    PaintText(0, 0, " ");
    SetPaintFont(45);
    PaintText(0, 0, "A");
    StopPaint();
    EXPECT_TRUE(partial);
    for (const std::string &row : LitCorner()) EXPECT_EQ(row.find('#'), std::string::npos);
    ReleaseAllFonts();
}

// Text painted further right is the same text moved, cut at the target's right edge.
TEST_F(PlatformTest, TextPaintedRightOfTheEdgeIsTheSameTextMoved) {
    ASSERT_NE(LoadSystemFont(46, "Verdana", 22), 0);
    StartPaint(BackBufferTarget());
    SetPaintFont(46);
    SetPaintMode(1);
    SetPaintColour(0xFFFFFF);
    PaintText(0, 0, "AW");
    PaintText(ScreenWidth - 10, 200, "AW");
    PaintText(17, 100, "AW");
    std::vector<uint32_t> atZero, moved, cut;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 10; ++x) {
            atZero.push_back(ReadPixel(x, y));
            moved.push_back(ReadPixel(17 + x, 100 + y));
            cut.push_back(ReadPixel(ScreenWidth - 10 + x, 200 + y));
        }
    StopPaint();
    ReleaseAllFonts();
    EXPECT_NE(std::count(atZero.begin(), atZero.end(), 0u), int(atZero.size()));
    EXPECT_EQ(moved, atZero);
    EXPECT_EQ(cut, atZero);
}

TEST_F(PlatformTest, FontLoadFailuresLeaveTheSlotEmpty) {
    EXPECT_EQ(LoadSystemFont(SlotCount, "Verdana", 22), 0);
    EXPECT_EQ(LoadSystemFont(1, nullptr, 22), 0);
    EXPECT_EQ(LoadSystemFont(1, "Verdana", 0), 0);
    StartPaint(BackBufferTarget());
    SetPaintFont(1);
    PaintText(0, 0, "ABC");
    StopPaint();
    EXPECT_EQ(ScreenPixel(5, 10), 0u);
}

}  // namespace
