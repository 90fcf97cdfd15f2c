// test_blit.cpp - clears, blits, clip rectangles, grabs and redirection.
#include "tests/param_names.h"
#include "tests/platform/platform_fixture.h"

namespace {

// Checks what clears, blits, clips, grabs, redirects and presents leave in the back buffer or in a
// sprite, by reading pixels back. A case usually fills sprites through StartPaint and PutPixel,
// closes that painting, runs the drawing call, then reads the result. All cases but the last start
// from the fixture's open display with a black back buffer, so a pixel that nothing touched reads
// 0. A redirect is shared state: it diverts clears and blits until RedirectDisplay(-1) or
// PresentFrame, so the cases end it before drawing to the screen again. Colours have red in the
// low byte, as the two constants here show.
constexpr uint32_t Red = 0x0000FF;
constexpr uint32_t Blue = 0xFF0000;

TEST_F(PlatformTest, ClearFillsTheBackBufferInColourForm) {
    ClearBackBuffer(0x123456);
    EXPECT_EQ(ScreenPixel(0, 0), 0x123456u);
    EXPECT_EQ(ScreenPixel(639, 479), 0x123456u);
}

// A 10 x 10 sprite blitted at each place; the lit part of the screen must be exactly the
// sprite's rectangle cut to the screen.
struct BlitCase {
    int x, y;
    // A 10 x 10 sprite at (-4, 50) loses its four left columns, so the lit part is x 0 to 5 and y
    // 50 to 59, written 0, 50, 6, 60. Places wholly off the screen use four zeros, which make no
    // pixel count as inside.
    int litLeft, litTop, litRight, litBottom;  // exclusive right/bottom; empty when equal
};

class BlitEdges : public PlatformTest, public ::testing::WithParamInterface<BlitCase> {};

TEST_P(BlitEdges, CutsAtTheBufferEdges) {
    const BlitCase &c = GetParam();
    SolidSprite(1, 10, 10, Red);
    BlitOpaque(1, c.x, c.y);
    // One painting spans the whole scan, as ScreenPixel would open and close one for each pixel.
    // If an assertion leaves the loops early, the fixture's TearDown ends the painting.
    StartPaint(BackBufferTarget());
    int lit = 0;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            bool inside = x >= c.litLeft && x < c.litRight && y >= c.litTop && y < c.litBottom;
            uint32_t colour = ReadPixel(x, y);
            if (colour == Red) ++lit;
            if (inside)
                ASSERT_EQ(colour, Red) << x << "," << y;
            else
                ASSERT_EQ(colour, 0u) << x << "," << y;
        }
    StopPaint();
    // The loops only visit real pixels, so this also catches a case whose expected rectangle
    // reaches past the screen: its area would exceed the lit count.
    EXPECT_EQ(lit, (c.litRight - c.litLeft) * (c.litBottom - c.litTop));
}

INSTANTIATE_TEST_SUITE_P(
    Edges, BlitEdges,
    ::testing::Values(BlitCase{100, 100, 100, 100, 110, 110}, BlitCase{-4, 50, 0, 50, 6, 60},
                      BlitCase{50, -7, 50, 0, 60, 3}, BlitCase{636, 50, 636, 50, 640, 60},
                      BlitCase{50, 475, 50, 475, 60, 480}, BlitCase{-5, -5, 0, 0, 5, 5},
                      BlitCase{635, 475, 635, 475, 640, 480}, BlitCase{-10, 0, 0, 0, 0, 0},
                      BlitCase{640, 0, 0, 0, 0, 0}, BlitCase{0, 480, 0, 0, 0, 0},
                      BlitCase{0, -10, 0, 0, 0, 0}, BlitCase{-100000, 2000000000, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<BlitCase> &info) {
        // The place alone names the case, such as XMinus4_Y50, so each new case needs an x, y pair
        // not used yet: googletest requires unique names within a suite.
        return NumberInName("X", info.param.x) + NumberInName("_Y", info.param.y);
    });

TEST_F(PlatformTest, KeyedBlitSkipsExactlyBlack) {
    ASSERT_NE(MakeSprite(1, 3, 1), 0);
    StartPaint(SpriteTarget(1));
    PutPixel(0, 0, 0x000000);
    PutPixel(1, 0, 0x040204);  // red 4, green 2, blue 4: near black is drawn
    PutPixel(2, 0, 0x010000);
    StopPaint();
    // Blue differs from all three sprite pixels, so a skipped pixel can be told from one drawn
    // black.
    ClearBackBuffer(Blue);
    BlitKeyed(1, 10, 10);
    EXPECT_EQ(ScreenPixel(10, 10), Blue);
    EXPECT_EQ(ScreenPixel(11, 10), 0x040204u);
    EXPECT_EQ(ScreenPixel(12, 10), 0x010000u);
    // The same sprite drawn opaque now covers the blue with its black pixel, which shows that the
    // skipping belongs to the keyed blit and not to the sprite.
    BlitOpaque(1, 10, 10);
    EXPECT_EQ(ScreenPixel(10, 10), 0u);
}

TEST_F(PlatformTest, KeyedBlitOfWideRowsMatchesPixelByPixel) {
    // Long rows take the four-at-a-time path; every fourth pixel is black.
    ASSERT_NE(MakeSprite(1, 37, 2), 0);
    StartPaint(SpriteTarget(1));
    // 37 is nine groups of four and one pixel over, so the row's tail is covered as well. The
    // other colours are x + 1, from 2 to 36, so a pixel that lands in the wrong column is noticed.
    for (int x = 0; x < 37; ++x)
        for (int y = 0; y < 2; ++y) PutPixel(x, y, x % 4 == 0 ? 0 : uint32_t(x + 1));
    StopPaint();
    ClearBackBuffer(Blue);
    BlitKeyed(1, 1, 1);
    // The sprite sits at (1, 1), so screen row 2 is its second row; a wrong step from one row to
    // the next would show here.
    for (int x = 0; x < 37; ++x)
        EXPECT_EQ(ScreenPixel(1 + x, 2), x % 4 == 0 ? Blue : uint32_t(x + 1));
}

struct ClipCase {
    int x, y, width, height;
    // The size the sprite should report, and also draw, once the clip is cut to its 20 x 10
    // pixels. A clip of 10 x 10 at (15, 5) keeps columns 15 to 19 and rows 5 to 9, so 5 x 5.
    int expectWidth, expectHeight;
};

class SpriteClips : public PlatformTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(SpriteClips, CutToTheSprite) {
    const ClipCase &c = GetParam();
    SolidSprite(2, 20, 10, Red);
    SetSpriteClip(2, c.x, c.y, c.width, c.height);
    EXPECT_EQ(SpriteWidthOf(2), c.expectWidth);
    EXPECT_EQ(SpriteHeightOf(2), c.expectHeight);
    BlitOpaque(2, 0, 0);
    int lit = 0;
    StartPaint(BackBufferTarget());
    // The 30 x 30 window is larger than the sprite both ways, so pixels drawn beyond the clip
    // would be counted too and spoil the total.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) lit += ReadPixel(x, y) == Red;
    StopPaint();
    EXPECT_EQ(lit, c.expectWidth * c.expectHeight);
}

// Four times -1 stands for the whole sprite and gives 20 x 10, whereas another negative width,
// such as -5, gives an empty clip.
INSTANTIATE_TEST_SUITE_P(Rectangles, SpriteClips,
                         ::testing::Values(ClipCase{2, 3, 5, 4, 5, 4},
                                           ClipCase{15, 5, 10, 10, 5, 5},
                                           ClipCase{-3, -2, 6, 6, 3, 4},
                                           ClipCase{0, 0, 20, 0, 0, 0}, ClipCase{25, 0, 5, 5, 0, 0},
                                           ClipCase{0, 0, -5, 5, 0, 0},
                                           ClipCase{-1, -1, -1, -1, 20, 10}),
                         [](const ::testing::TestParamInfo<ClipCase> &info) {
                             const ClipCase &c = info.param;
                             return NumberInName("X", c.x) + NumberInName("_Y", c.y) +
                                    NumberInName("_W", c.width) + NumberInName("_H", c.height);
                         });

TEST_F(PlatformTest, ClipPicksTheSourceRectangle) {
    ASSERT_NE(MakeSprite(2, 4, 4), 0);
    StartPaint(SpriteTarget(2));
    // Each pixel holds 1 + x + 4 * y, so its value tells where it came from: (1, 2) holds 10 and
    // (2, 3) holds 15.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) PutPixel(x, y, uint32_t(1 + x + 4 * y));
    StopPaint();
    SetSpriteClip(2, 1, 2, 2, 2);
    BlitOpaque(2, 50, 60);
    EXPECT_EQ(ScreenPixel(50, 60), 10u);  // sprite pixel (1, 2)
    EXPECT_EQ(ScreenPixel(51, 61), 15u);  // sprite pixel (2, 3)
    EXPECT_EQ(ScreenPixel(52, 60), 0u);
    // A clip starting left of the sprite is cut; the blit starts at the sprite's edge.
    SetSpriteClip(2, -1, 0, 2, 1);
    ClearBackBuffer(0);
    BlitOpaque(2, 0, 0);
    // Of the clip's columns -1 and 0 only column 0 is left, and its value 1 lands at x 0. Had the
    // cut moved the blit along, it would be at x 1.
    EXPECT_EQ(ScreenPixel(0, 0), 1u);
    EXPECT_EQ(ScreenPixel(1, 0), 0u);
}

TEST_F(PlatformTest, GrabCopiesTheFrameBeingDrawnAndBlacksOutside) {
    ClearBackBuffer(Red);
    StartPaint(BackBufferTarget());
    PutPixel(0, 0, 0x00AA00);
    StopPaint();
    // The rectangle starts two columns left of the screen and one row above it, so sprite pixel
    // (x, y) is screen pixel (x - 2, y - 1). Its size stays 4 x 3 although part of it lies
    // outside.
    ASSERT_NE(GrabScreenRect(3, -2, -1, 4, 3), 0);
    EXPECT_EQ(SpriteWidthOf(3), 4);
    EXPECT_EQ(SpriteHeightOf(3), 3);
    StartPaint(SpriteTarget(3));
    EXPECT_EQ(ReadPixel(0, 0), 0u);         // outside the screen
    EXPECT_EQ(ReadPixel(2, 1), 0x00AA00u);  // screen (0, 0)
    EXPECT_EQ(ReadPixel(3, 2), Red);
    StopPaint();
    // The shown frame is not what is grabbed: nothing has been presented.
    EXPECT_EQ(NullBackendFramesPresented(), 0);
}

TEST_F(PlatformTest, RedirectSendsBlitsAndClearsIntoASprite) {
    SolidSprite(4, 8, 8, Red);
    SolidSprite(5, 2, 2, Blue);
    RedirectDisplay(4);
    ClearBackBuffer(0x00FF00);
    // The 2 x 2 sprite starts at the last pixel of the 8 x 8 target, so only one of its four
    // pixels fits.
    BlitOpaque(5, 7, 7);  // cut at the sprite's edge
    RedirectDisplay(-1);
    StartPaint(SpriteTarget(4));
    EXPECT_EQ(ReadPixel(0, 0), 0x00FF00u);
    EXPECT_EQ(ReadPixel(7, 7), Blue);
    StopPaint();
    // The back buffer must still be black: neither the green clear nor the blue blit may reach it
    // during the redirect.
    EXPECT_EQ(ScreenPixel(7, 7), 0u);
    // PresentFrame also ends a redirect.
    RedirectDisplay(4);
    PresentFrame();
    ClearBackBuffer(Red);
    EXPECT_EQ(ScreenPixel(0, 0), Red);
}

TEST_F(PlatformTest, BlitOfASpriteOntoItselfMovesItsRows) {
    ASSERT_NE(MakeSprite(4, 3, 4), 0);
    StartPaint(SpriteTarget(4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) PutPixel(x, y, uint32_t(1 + x + 3 * y));
    StopPaint();
    RedirectDisplay(4);
    BlitOpaque(4, 1, 1);  // down and right: every pixel read before it is overwritten
    RedirectDisplay(-1);
    StartPaint(SpriteTarget(4));
    // Pixel (0, 0) lies outside the moved copy and keeps its value. Copying the top row first
    // would fail at (2, 3): its source (1, 2) would already hold 4, taken from (0, 1), in place of
    // 8.
    EXPECT_EQ(ReadPixel(0, 0), 1u);
    EXPECT_EQ(ReadPixel(1, 1), 1u);
    EXPECT_EQ(ReadPixel(2, 1), 2u);
    EXPECT_EQ(ReadPixel(1, 3), 7u);
    EXPECT_EQ(ReadPixel(2, 3), 8u);
    StopPaint();
}

// A sprite blitted into itself, keyed or opaque, in every direction: the result is what a
// copy of the sprite taken before the blit would give, never a smear of pixels written
// earlier in the same blit.
struct SelfBlitCase {
    int dx, dy;
    bool keyed;
};

class SelfBlits : public PlatformTest, public ::testing::WithParamInterface<SelfBlitCase> {};

TEST_P(SelfBlits, ReadEveryPixelBeforeItIsOverwritten) {
    constexpr int Width = 37, Height = 3;  // rows long enough for the four-at-a-time steps
    // Each row adds 40, more than the width of 37, so no two non-black pixels share a value: (3,
    // 1) is 44. The black diagonals give the keyed blit something to skip.
    auto pattern = [](int x, int y) { return (x + y) % 5 == 0 ? 0u : uint32_t(1 + x + 40 * y); };
    ASSERT_NE(MakeSprite(4, Width, Height), 0);
    StartPaint(SpriteTarget(4));
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) PutPixel(x, y, pattern(x, y));
    StopPaint();
    const SelfBlitCase c = GetParam();
    RedirectDisplay(4);
    if (c.keyed)
        BlitKeyed(4, c.dx, c.dy);
    else
        BlitOpaque(4, c.dx, c.dy);
    RedirectDisplay(-1);
    StartPaint(SpriteTarget(4));
    int wrong = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            int sx = x - c.dx, sy = y - c.dy;
            // A pixel keeps its old value unless the blit covers it, and a keyed blit also leaves
            // it where the source is black. With dx 1 and dy 0, pixel (1, 0) takes the black of
            // (0, 0) when opaque but stays 2 when keyed.
            uint32_t expected = pattern(x, y);
            if (sx >= 0 && sx < Width && sy >= 0 && sy < Height &&
                (!c.keyed || pattern(sx, sy) != 0))
                expected = pattern(sx, sy);
            wrong += ReadPixel(x, y) != expected;
        }
    StopPaint();
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Directions, SelfBlits,
                         ::testing::Values(SelfBlitCase{1, 0, true}, SelfBlitCase{6, 0, true},
                                           SelfBlitCase{-3, 0, true}, SelfBlitCase{2, 1, true},
                                           SelfBlitCase{3, -1, true}, SelfBlitCase{1, 0, false},
                                           SelfBlitCase{-5, 0, false}, SelfBlitCase{2, 1, false}),
                         [](const ::testing::TestParamInfo<SelfBlitCase> &info) {
                             const SelfBlitCase &c = info.param;
                             // The ending is needed for uniqueness, because the moves (1, 0) and
                             // (2, 1) are tried both keyed and opaque.
                             return NumberInName("Dx", c.dx) + NumberInName("_Dy", c.dy) +
                                    (c.keyed ? "_Keyed" : "_Opaque");
                         });

// A redirect to a slot that is empty draws nowhere, whether the slot was empty when
// redirected or was emptied after; a sprite made in the slot takes the drawing.
TEST_F(PlatformTest, RedirectToAnEmptySlotDrawsNowhere) {
    SolidSprite(5, 2, 2, Blue);
    for (bool emptiedAfter : {false, true}) {
        if (emptiedAfter) SolidSprite(4, 8, 8, Red);
        RedirectDisplay(4);
        if (emptiedAfter) ReleaseSprite(4);
        ClearBackBuffer(0x00FF00);
        BlitOpaque(5, 0, 0);
        // Read while the redirect is still on: a clear or blit that fell back to the back buffer
        // would show as green or blue.
        EXPECT_EQ(ScreenPixel(0, 0), 0u);
        EXPECT_EQ(ScreenPixel(5, 5), 0u);
        EXPECT_EQ(SpriteWidthOf(4), 0);
        RedirectDisplay(-1);
    }
    // Slot 4 was released in the second pass, so this redirect again names an empty slot, and the
    // sprite made next must pick it up without another call.
    RedirectDisplay(4);
    ASSERT_NE(MakeSprite(4, 3, 3), 0);
    BlitOpaque(5, 1, 1);
    RedirectDisplay(-1);
    EXPECT_EQ(ScreenPixel(1, 1), 0u);
    StartPaint(SpriteTarget(4));
    EXPECT_EQ(ReadPixel(2, 2), Blue);
    StopPaint();
}

TEST_F(PlatformTest, DuplicateCopiesTheWholeSpriteIgnoringItsClip) {
    SolidSprite(6, 5, 4, Red, TextureMode);
    SetSpriteClip(6, 1, 1, 1, 1);
    ASSERT_NE(DuplicateSprite(6, 7), 0);
    EXPECT_EQ(SpriteWidthOf(7), 5);
    EXPECT_EQ(SpriteHeightOf(7), 4);
    EXPECT_NE(MakeQuad(1, 7), 0);  // keeps the texture mode
    // No sprite is in slot 200. The failed copy still empties its destination, so slot 7 loses the
    // 5 x 4 sprite it held.
    EXPECT_EQ(DuplicateSprite(200, 7), 0);
    EXPECT_EQ(SpriteWidthOf(7), 0);
}

TEST_F(PlatformTest, EmptyAndOutOfRangeSlotsAreHarmless) {
    BlitOpaque(9, 0, 0);
    BlitKeyed(-1, 0, 0);
    BlitOpaque(SlotCount, 0, 0);
    SetSpriteClip(9, 0, 0, 1, 1);
    EXPECT_EQ(MakeSprite(SlotCount, 4, 4), 0);
    EXPECT_EQ(MakeSprite(9, 0, 4), 0);
    EXPECT_EQ(MakeSprite(9, 4, -1), 0);
    // 2 to the power 40 pixels: a 32-bit product would wrap to 0, so the size has to be refused
    // without relying on one.
    EXPECT_EQ(MakeSprite(9, 1 << 20, 1 << 20), 0);
    EXPECT_EQ(SpriteWidthOf(9), 0);
    EXPECT_EQ(GrabScreenRect(-1, 0, 0, 4, 4), 0);
    ReleaseSprite(-5);
    EXPECT_EQ(ScreenPixel(0, 0), 0u);
}

TEST_F(PlatformTest, RemakingASlotEveryFrameKeepsOneSprite) {
    for (int frame = 0; frame < 200; ++frame) {
        // The slot still holds the sprite of the pass before, and no pass releases it first;
        // making a sprite must replace the old one every time.
        SolidSprite(8, 64, 64, uint32_t(frame));
        ASSERT_NE(GrabScreenRect(9, 0, 0, 64, 64), 0);
    }
    EXPECT_EQ(SpriteWidthOf(8), 64);
}

TEST_F(PlatformTest, PresentShowsTheBackBufferAndCountsFrames) {
    ClearBackBuffer(0x010203);
    PresentFrame();
    // Nothing is drawn between the two presents, yet the shown pixel must still be 0x010203 after
    // the second.
    PresentFrame();
    EXPECT_EQ(NullBackendFramesPresented(), 2);
    EXPECT_EQ(NullBackendPresentedPixel(5, 5), 0x010203u);
    EXPECT_EQ(NullBackendPresentedPixel(640, 0), 0u);
    // Painting open on the back buffer is ended by the present.
    ASSERT_NE(StartPaint(BackBufferTarget()), 0);
    PresentFrame();
    // All bits set is the answer when no painting is open; it can't be mistaken for a 24-bit
    // colour.
    EXPECT_EQ(ReadPixel(0, 0), 0xFFFFFFFFu);
}

// A plain TEST, as the fixture would open the display. CloseDisplay is needed because the
// fixture's TearDown leaves the display open for whichever test runs next.
TEST(PlatformClosed, DrawingBeforeTheDisplayOpensDoesNothing) {
    SetPlatformBackend(NullBackend());
    CloseDisplay();
    ClearBackBuffer(0xFFFFFF);
    EXPECT_EQ(StartPaint(BackBufferTarget()), 0);
    EXPECT_EQ(ReadPixel(0, 0), 0xFFFFFFFFu);
    // BeginQuads reports success even with no display, so it is still paired with EndQuads.
    EXPECT_EQ(BeginQuads(), 1);
    EndQuads();
}

}  // namespace
