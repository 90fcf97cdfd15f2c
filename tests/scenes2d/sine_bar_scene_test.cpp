// sine_bar_scene_test.cpp - bar positions, drawn bars, frame count and slots of the sine-bar scene.
#include "scene_fixture.h"
#include "scenes2d/scenes2d.h"

using namespace scenetest;

// Bars A, B, C: factors 2, 1, 3 on SpinStep; bases centre x - 50, centre x + 50, centre x.
TEST(SineBarX, ListedFrames) {
    struct Case { float angle; int k, a, b, c; };
    const Case cases[] = {
        {0.0f, 1, 268, 365, 320},  {0.0f, 128, 300, 284, 371}, {3.0f, 1, 272, 369, 325},
        {3.0f, 128, 296, 283, 374}, {90.0f, 1, 342, 442, 392}, {90.0f, 128, 191, 343, 366},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SineBarX(80, c.angle, 2.0f, c.k, 2.0, 262), c.a) << c.angle << " k " << c.k;
        EXPECT_EQ(SineBarX(80, c.angle, 2.0f, c.k, 1.0, 362), c.b) << c.angle << " k " << c.k;
        EXPECT_EQ(SineBarX(80, c.angle, 2.0f, c.k, 3.0, 312), c.c) << c.angle << " k " << c.k;
    }
    EXPECT_EQ(SineBarX(80, 0.0f, 2.0f, 45, 2.0, 262), 262) << "phase 180 degrees";
}

// The rings leave sprite 17 loaded; the bars draw under it and release it. Frame 0's rows
// 89 and 90 hold the k = 1 copies (A at 268, B at 365, C at 320) under the framing picture.
TEST_F(SceneTest, SineBarSceneAfterRings) {
    RingScene();
    ASSERT_EQ(SpriteWidthOf(17), 640);
    PictureColours frame17 = ReadPicture(PictureFrame);
    SpinAngle = 123.0f;  // left over from the 3D scenes: reset by the scene
    SpinStep = 7.0f;
    const int start = PresentCount;
    int errors = 0;
    OnPresented = [&](int index, const PixelSurface *frame) {
        int n = index - start;
        if (n != 0 && n != 30) return;
        const int k1[2][3] = {{268, 365, 320}, {342, 442, 392}};
        const int k128[2][3] = {{300, 284, 371}, {191, 343, 366}};
        const int first[3] = {16, 64, 144};  // table entries of bars A, B, C
        // What one row shows at x: bar C over bar B over bar A over black, all under the
        // framing picture.
        auto expected = [&](const int xs[3], int x, int y) -> uint32_t {
            uint32_t top = frame17.At(x, y);
            if (top != 0u) return top;
            for (int bar = 2; bar >= 0; bar--)
                if (x >= xs[bar] && x < xs[bar] + 16) return ColourBarTable[first[bar] + x - xs[bar]];
            return 0u;
        };
        const int *xs1 = k1[n == 0 ? 0 : 1];
        const int *xs128 = k128[n == 0 ? 0 : 1];
        for (int x = 0; x < 640; x++)
            for (int y : {89, 90}) errors += FrameColour(frame, x, y) != expected(xs1, x, y);
        // From row 343 down the k = 128 copies stand straight (earlier copies' lower parts
        // show beside them).
        for (int bar = 0; bar < 3; bar++)
            for (int x = xs128[bar]; x < xs128[bar] + 16; x++)
                for (int y : {343, 344, 400, 479})
                    errors += FrameColour(frame, x, y) != expected(xs128, x, y);
        for (int x = 0; x < 640; x += 3)  // above row 89 only black and the framing picture
            errors += FrameColour(frame, x, 88) != frame17.At(x, 88);
    };
    SineBarScene();
    EXPECT_EQ(PresentCount - start, 302);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(SpinAngle, 906.0f);
    EXPECT_EQ(SpinStep, 2.0f);
    for (int slot : {17, 37, 38, 39}) EXPECT_EQ(SpriteWidthOf(slot), 0) << slot;
}
