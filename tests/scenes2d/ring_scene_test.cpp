// ring_scene_test.cpp - ring positions, the ring picture, frame count and slots of the ring scene.
#include "scene_fixture.h"
#include "scenes2d/scenes2d.h"

using namespace scenetest;

TEST(RingPositions, ListedFrames) {
    struct Case {
        int i, ox, oy, kx, ky;
    };
    const Case cases[] = {
        {0, 0, 54, 0, 8},          {1, 1, 54, 2, 8},       {40, 32, 70, 64, 10},
        {90, 50, 45, 100, 6},      {180, 0, -54, 0, -8},   {220, -32, -70, -64, -10},
        {270, -50, -45, -100, -6}, {501, 31, -13, 63, -2}, {360, 0, 54, 0, 8},
    };
    for (const Case &c : cases) {
        int ox, oy, kx, ky;
        RingPositions(c.i, &ox, &oy, &kx, &ky);
        EXPECT_EQ(ox, c.ox) << "frame " << c.i;
        EXPECT_EQ(oy, c.oy) << "frame " << c.i;
        EXPECT_EQ(kx, c.kx) << "frame " << c.i;
        EXPECT_EQ(ky, c.ky) << "frame " << c.i;
    }
}

TEST(SineDeg, FloatRadiansWithUnroundedProduct) {
    EXPECT_EQ(SineDeg(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(SineDeg(90.0f), 1.0f);
    EXPECT_FLOAT_EQ(SineDeg(30.0f), 0.5f);
    EXPECT_LT(SineDeg(180.0f), 1e-6f);
}

// 502 frames; frame i shows the opaque ring copy at its position (sampled where the
// framing picture is black and the keyed copy is black too); the framing picture stays loaded.
TEST_F(SceneTest, RingSceneFramesAndSlots) {
    PictureColours frame17 = ReadPicture(PictureFrame);
    ASSERT_EQ(frame17.width, 640);
    // The ring picture as painted: near-white between radii n - 10 and n (n = 20..300).
    auto ring = [](int x, int y) -> uint32_t {
        if (x < 0 || x >= 640 || y < 0 || y >= 480) return 0u;
        return TargetColour(SpriteTarget(OpaqueRingsSprite), x, y);
    };
    int errors = 0, compared = 0;
    bool ringPictureChecked = false;
    OnPresented = [&](int index, const PixelSurface *frame) {
        if (!ringPictureChecked) {
            ringPictureChecked = true;
            const uint32_t white = Rgb(250, 250, 250);
            errors += ring(320, 240) != 0u;          // black centre disc
            errors += ring(320 + 15, 240) != white;  // innermost ring, radii 10..20
            errors += ring(320 + 25, 240) != 0u;
            errors += ring(320 + 295, 240) != white;
            errors += ring(320, 475) != white;  // the ring of radii 230..240, near the bottom
        }
        if (index != 0 && index != 40 && index != 220 && index != 501) return;
        int ox, oy, kx, ky;
        RingPositions(index, &ox, &oy, &kx, &ky);
        for (int y = 70; y < 480; y += 5)
            for (int x = 0; x < 640; x += 5) {
                if (frame17.At(x, y) != 0u || ring(x - kx, y - ky) != 0u) continue;
                compared++;
                errors += FrameColour(frame, x, y) != ring(x - ox, y - oy);
            }
        for (int x = 0; x < 640; x += 3)  // the framing picture's top band is solid
            errors += FrameColour(frame, x, 10) != frame17.At(x, 10);
    };
    RingScene();
    EXPECT_EQ(PresentCount, 502);
    EXPECT_TRUE(Sleeps.empty());
    EXPECT_EQ(errors, 0);
    EXPECT_GT(compared, 1000);
    EXPECT_EQ(SpriteWidthOf(FrameSprite), 640) << "the framing picture stays for the sine bars";
    EXPECT_EQ(SpriteWidthOf(OpaqueRingsSprite), 0);
    EXPECT_EQ(SpriteWidthOf(KeyedRingsSprite), 0);
}
