// test_seek.cpp - going to a moment over the null backend: what the unseen frames leave out,
// which of their draws on the back buffer are held back, and that the back buffer at the
// moment is what drawing every frame would have left there.
#include "tests/platform/platform_fixture.h"

namespace {

constexpr uint32_t Red = 0x0000FF;
constexpr uint32_t Green = 0x00FF00;
constexpr uint32_t Blue = 0xFF0000;
constexpr uint32_t Yellow = 0x00FFFF;

class Seek : public PlatformTest {
  protected:
    void TearDown() override {
        SeekToSlot(0);
        PlatformTest::TearDown();
    }
    // The back buffer's pixel in colour form, read straight from the backend's memory, so
    // that the reading draws nothing held back (a paint on the back buffer would).
    static uint32_t Peek(int x, int y) {
        const PixelSurface *back = NullBackend()->screen.BackBuffer();
        const uint32_t pixel = back->pixels[int64_t(y) * back->pitch + x];
        return (pixel >> 16 & 0xFF) | (pixel & 0xFF00) | (pixel & 0xFF) << 16;
    }
    static uint32_t SpritePixel(int slot, int x, int y) {
        StartPaint(SpriteTarget(slot));
        const uint32_t colour = ReadPixel(x, y);
        StopPaint();
        return colour;
    }
    static void Paint(int slot, uint32_t colour) {
        ASSERT_NE(StartPaint(SpriteTarget(slot)), 0);
        FillBox(0, 0, 10, 10, colour);
        StopPaint();
    }
};

// Blits are kept, not drawn, until something reads the back buffer or writes what they draw
// from; a clear covers what was kept before it; at the moment the rest is drawn in order.
TEST_F(Seek, HeldBackBlitsAreDrawnAtTheMomentWithTheirSpritesAsTheyWere) {
    SolidSprite(1, 10, 10, Red);
    SolidSprite(2, 10, 10, Green);
    SeekToSlot(NextFrameSlot() + 2);
    BlitOpaque(2, 0, 0);
    ClearBackBuffer(Blue);  // the blit before it is dropped: its sprite's writes draw nothing
    Paint(2, Green);
    EXPECT_EQ(Peek(100, 100), 0u);
    BlitOpaque(1, 0, 0);
    EXPECT_EQ(Peek(0, 0), 0u);  // held back
    Paint(1, Yellow);           // the blit above drew the red sprite: it is drawn first
    EXPECT_EQ(Peek(0, 0), Red);
    EXPECT_EQ(Peek(100, 100), Blue);
    PresentFrame();
    EXPECT_EQ(NullBackendFramesPresented(), 0);
    // The frame before the moment: a clear, the yellow sprite, the green one, then the
    // green one painted red after it was blitted.
    BlitOpaque(1, 0, 0);
    ClearBackBuffer(0);
    BlitOpaque(1, 20, 0);
    BlitOpaque(2, 40, 0);
    Paint(2, Red);
    BlitOpaque(2, 60, 0);
    PresentFrame();  // the next frame lands on the moment: this one is drawn, not shown
    EXPECT_EQ(Seeking(), 0);
    EXPECT_EQ(NullBackendFramesPresented(), 0);
    EXPECT_EQ(Peek(0, 0), 0u);
    EXPECT_EQ(Peek(100, 100), 0u);
    EXPECT_EQ(Peek(20, 0), Yellow);
    EXPECT_EQ(Peek(40, 0), Green);
    EXPECT_EQ(Peek(60, 0), Red);
    PresentFrame();
    EXPECT_EQ(NullBackendFramesPresented(), 1);
    EXPECT_EQ(NullBackendPresentedPixel(40, 0), Green);
}

// A grab reads the back buffer as the kept draws leave it, and leaves them drawn.
TEST_F(Seek, AGrabReadsWhatWasHeldBack) {
    SolidSprite(1, 10, 10, Red);
    SeekToSlot(NextFrameSlot() + 3);
    ClearBackBuffer(Blue);
    BlitOpaque(1, 10, 10);
    ASSERT_NE(GrabScreenRect(3, 5, 5, 10, 10), 0);
    EXPECT_EQ(SpritePixel(3, 0, 0), Blue);
    EXPECT_EQ(SpritePixel(3, 9, 9), Red);
    EXPECT_EQ(Peek(10, 10), Red);
    // Drawing into a sprite is never held back.
    RedirectDisplay(3);
    ClearBackBuffer(Green);
    RedirectDisplay(-1);
    EXPECT_EQ(SpritePixel(3, 9, 9), Green);
    EXPECT_EQ(Peek(10, 10), Red);
}

// Quads are kept with their texture, blend and filter as they were when drawn.
TEST_F(Seek, HeldBackQuadsDrawAsTheyWereAsked) {
    ASSERT_NE(MakeSprite(1, 10, 10, TextureMode), 0);
    Paint(1, 0x101010);
    ASSERT_NE(MakeQuad(1, 1), 0);
    SeekToSlot(NextFrameSlot() + 1);
    ClearBackBuffer(0x202020);
    ASSERT_NE(BeginQuads(), 0);
    SetQuadBlend(BlendOne, BlendOne);  // adding
    DrawQuad(1, 0, 0);
    SetQuadBlend(BlendOne, BlendZero);  // copying
    DrawQuad(1, 20, 0);
    EndQuads();
    EXPECT_EQ(Peek(0, 0), 0u);
    Paint(1, 0x404040);  // the kept quads drew the old texels
    EXPECT_EQ(Peek(0, 0), 0x303030u);
    EXPECT_EQ(Peek(20, 0), 0x101010u);
    ASSERT_NE(BeginQuads(), 0);
    DrawQuad(1, 40, 0);
    EndQuads();
    PresentFrame();
    EXPECT_EQ(Seeking(), 0);
    EXPECT_EQ(Peek(40, 0), 0x404040u);
}

// Unseen frames show nothing, sleep not, and read every key as up; a key pressed meanwhile
// counts from the first frame seen on.
TEST_F(Seek, UnseenFramesPresentSleepAndReadKeysNot) {
    const int64_t start = NextFrameSlot();
    SeekToSlot(start + 2);
    const uint32_t clock = NullBackendClockMs();
    NullBackendSetKey(KeyEscape, 1);
    EXPECT_EQ(EscapeReleased(), 0);
    SleepMs(15);  // fits in the frame's slot
    PresentFrame();
    EXPECT_EQ(Seeking(), 1);
    EXPECT_EQ(EscapeReleased(), 0);
    EXPECT_EQ(NullBackendClockMs(), clock);
    EXPECT_EQ(NextFrameSlot(), start + 1);
    // A 50 ms sleep carries the next frame two slots on, past the moment: the moment lies in
    // the slots it holds, so the seek ends before it and the sleep is taken.
    SleepMs(50);
    EXPECT_EQ(Seeking(), 0);
    EXPECT_EQ(NullBackendClockMs(), clock + 50);
    EXPECT_EQ(NextFrameSlot(), start + 3);
    PresentFrame();
    EXPECT_EQ(NullBackendFramesPresented(), 1);
    EXPECT_EQ(EscapeReleased(), 0);  // down
    NullBackendSetKey(KeyEscape, 0);
    EXPECT_EQ(EscapeReleased(), 1);
}

}  // namespace
