// screen_test.cpp - the engine's screen: start-up calls, offscreen and window back buffers, flip and close.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/engine/engine_test_util.h"

namespace {

TEST(EngineScreen, StartUpCallsAnswerReady) {
    EndEngine3D();
    EXPECT_EQ(GetDirectDraw7(), nullptr);
    EXPECT_EQ(OpenScreen3D(640, 480, 32, "x", 1, nullptr, 0), 0);  // not started
    EXPECT_NE(InitEngine3DFirst(), 0);
    EXPECT_NE(InitCamera(), 0);
    EXPECT_NE(InitTexture(), 0);
    EXPECT_NE(InitEntity(), 0);
    EXPECT_NE(InitLight(), 0);
    EXPECT_NE(InitMaterial(), 0);
    EXPECT_NE(InitMesh(), 0);
    EXPECT_NE(InitEngine3D(), 0);
    EXPECT_NE(GetDirectDraw7(), nullptr);
    EndEngine3D();
}

TEST(EngineScreen, OffscreenOpenFlipClose) {
    EndEngine3D();
    InitEngine3DFirst();
    EXPECT_EQ(GetBackBuffer2(), nullptr);
    EXPECT_EQ(FlipBuffers2(), 0);
    EXPECT_NE(UseOffscreen3D(1), 0);
    ASSERT_NE(OpenScreen3D(640, 480, 32, "test", 1, nullptr, 0), 0);
    EXPECT_EQ(UseOffscreen3D(0), 0);  // not while the screen is open
    QeltoSurface *s = GetBackBuffer2();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 640);
    EXPECT_EQ(s->height, 480);
    EXPECT_GE(s->pitch, 640);
    EXPECT_EQ(s->pixels[0], 0u);  // a new back buffer is black
    s->pixels[479 * s->pitch + 639] = 0x00123456u;
    for (int i = 0; i < 3; ++i) EXPECT_NE(FlipBuffers2(), 0);
    // The flip neither clears nor moves the back buffer.
    EXPECT_EQ(GetBackBuffer2(), s);
    EXPECT_EQ(s->pixels[479 * s->pitch + 639], 0x00123456u);
    EXPECT_NE(CloseScreen3D(), 0);
    EXPECT_EQ(GetBackBuffer2(), nullptr);
    EXPECT_EQ(FlipBuffers2(), 0);
    EXPECT_EQ(CloseScreen3D(), 0);
    EXPECT_NE(EndEngine3D(), 0);
}

TEST(EngineScreen, BadScreenRequestsFail) {
    EndEngine3D();
    InitEngine3DFirst();
    UseOffscreen3D(1);
    const int cases[][3] = {
        {0, 480, 32}, {640, 0, 32}, {-640, 480, 32}, {640, 480, 16}, {100000, 480, 32}};
    for (const auto &c : cases) {
        EXPECT_EQ(OpenScreen3D(c[0], c[1], c[2], "bad", 1, nullptr, 0), 0) << c[0] << " " << c[1];
        EXPECT_EQ(GetBackBuffer2(), nullptr);
    }
    EndEngine3D();
}

// The window path through SDL's dummy video driver: opens, flips and closes again.
TEST(EngineScreen, WindowOpensOnDummyDriver) {
    SetTestEnvironment("SDL_VIDEODRIVER", "dummy");
    EndEngine3D();
    InitEngine3DFirst();
    UseOffscreen3D(0);
    ASSERT_NE(OpenScreen3D(640, 480, 32, "Velkaroshin test", 1, nullptr, 0), 0);
    ASSERT_NE(GetBackBuffer2(), nullptr);
    FillBackBuffer(0x00FF8000u);
    EXPECT_NE(FlipBuffers2(), 0);
    EXPECT_NE(FlipBuffers2(), 0);
    EXPECT_EQ(BackPixel(10, 10), 0x00FF8000u);
    EXPECT_NE(CloseScreen3D(), 0);
    EndEngine3D();
}

}  // namespace
