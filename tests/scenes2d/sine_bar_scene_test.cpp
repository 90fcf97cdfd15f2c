// sine_bar_scene_test.cpp - bar positions, drawn bars, frame count and slots of the sine-bar scene.
#include "scene_fixture.h"
#include "scenes2d/scenes2d.h"

using namespace scenetest;

// Bars A, B, C: factors 2, 1, 3 on SpinStep; bases centre x - 50, centre x + 50, centre x.
TEST(SineBarX, ListedFrames) {
    struct Case {
        float angle;
        int k, a, b, c;
    };
    const Case cases[] = {
        {0.0f, 1, 268, 365, 320},   {0.0f, 128, 300, 284, 371}, {3.0f, 1, 272, 369, 325},
        {3.0f, 128, 296, 283, 374}, {90.0f, 1, 342, 442, 392},  {90.0f, 128, 191, 343, 366},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SineBarX(80, c.angle, 2.0f, c.k, 2.0, 262), c.a) << c.angle << " k " << c.k;
        EXPECT_EQ(SineBarX(80, c.angle, 2.0f, c.k, 1.0, 362), c.b) << c.angle << " k " << c.k;
        EXPECT_EQ(SineBarX(80, c.angle, 2.0f, c.k, 3.0, 312), c.c) << c.angle << " k " << c.k;
    }
    EXPECT_EQ(SineBarX(80, 0.0f, 2.0f, 45, 2.0, 262), 262) << "phase 180 degrees";
}

// The rings leave the framing picture loaded; the bars draw under it and release it. Rows 89 and 90
// of a frame hold the k = 1 copies under the framing picture, and from row 343 down the
// k = 128 copies stand.
TEST_F(SceneTest, SineBarSceneAfterRings) {
    RingScene();
    ASSERT_EQ(SpriteWidthOf(FrameSprite), 640);
    PictureColours frame17 = ReadPicture(PictureFrame);
    SpinAngle = 123.0f;  // left over from the 3D scenes: reset by the scene
    SpinStep = 7.0f;
    const int start = PresentCount;
    int errors = 0;
    // Frames 0 and 30 are the listed ones; in frame 4 bar B lies over bar A at k = 128, in
    // frame 107 bar C over both.
    OnPresented = [&](int index, const PixelSurface *frame) {
        int n = index - start;
        if (n != 0 && n != 4 && n != 30 && n != 107) return;
        float angle = 3.0f * float(n);
        int xs1[3], xs128[3];
        const double factors[3] = {2.0, 1.0, 3.0};
        const int bases[3] = {262, 362, 312};
        for (int bar = 0; bar < 3; bar++) {
            xs1[bar] = SineBarX(80, angle, 2.0f, 1, factors[bar], bases[bar]);
            xs128[bar] = SineBarX(80, angle, 2.0f, 128, factors[bar], bases[bar]);
        }
        if (n == 0) {
            errors += xs1[0] != 268 || xs1[1] != 365 || xs1[2] != 320;
            errors += xs128[0] != 300 || xs128[1] != 284 || xs128[2] != 371;
        }
        const int first[3] = {16, 64, 144};  // table entries of bars A, B, C
        // What one row shows at x: bar C over bar B over bar A over black, all under the
        // framing picture.
        auto expected = [&](const int xs[3], int x, int y) -> uint32_t {
            uint32_t top = frame17.At(x, y);
            if (top != 0u) return top;
            for (int bar = 2; bar >= 0; bar--)
                if (x >= xs[bar] && x < xs[bar] + 16)
                    return ColourBarTable[first[bar] + x - xs[bar]];
            return 0u;
        };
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
    EXPECT_TRUE(Sleeps.empty());
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(SpinAngle, 906.0f);
    EXPECT_EQ(SpinStep, 2.0f);
    for (int slot : {17, 37, 38, 39}) EXPECT_EQ(SpriteWidthOf(slot), 0) << slot;
}
