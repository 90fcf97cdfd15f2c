// particle_scene_test.cpp - the particle list walk, the spawn cap, the textures and the dissolve scene.
#include <cstdlib>

#include "scene_fixture.h"
#include "scenes2d/scenes2d.h"

using namespace scenetest;

namespace {

ParticleRecord *AddRecord(int x, int y, int life, int speed, int size, int kind) {
    auto *record = static_cast<ParticleRecord *>(InsertRecordAfterCurrent(ParticleList));
    if (record != nullptr) *record = ParticleRecord{x, y, life, speed, size, kind};
    return record;
}

// Fills the list with `count` records that live long.
void FillList(int count) {
    for (int n = 0; n < count; n++) AddRecord(100, 100, 255, 1, 0, 0);
}

std::vector<ParticleRecord> Records() {
    std::vector<ParticleRecord> result;
    RewindRecordList(ParticleList);
    while (void *record = AdvanceRecord(ParticleList))
        result.push_back(*static_cast<ParticleRecord *>(record));
    return result;
}

class ParticleTest : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        BuildGlowTexture();
        BuildSpeckTexture();
        MakeSprite(CoverSprite, 640, 480, 0);
    }
};

}  // namespace

TEST_F(ParticleTest, GlowTextureIsRoundedRadialRamp) {
    PaintTarget glow = SpriteTarget(GlowSprite);
    EXPECT_EQ(TargetColour(glow, 7, 7), Rgb(112, 28, 7));
    EXPECT_EQ(TargetColour(glow, 8, 7), Rgb(96, 24, 6));
    EXPECT_EQ(TargetColour(glow, 7, 6), Rgb(96, 24, 6));
    // d = sqrt(2) = 1.41421...: a = 5.58579, 16a = 89.37, 4a = 22.34, a = 5.59.
    EXPECT_EQ(TargetColour(glow, 8, 8), Rgb(89, 22, 6));
    for (int n = 0; n < 16; n++) {  // the edges stay black
        EXPECT_EQ(TargetColour(glow, n, 0), 0u);
        EXPECT_EQ(TargetColour(glow, 0, n), 0u);
        EXPECT_EQ(TargetColour(glow, n, 15), 0u);
        EXPECT_EQ(TargetColour(glow, 15, n), 0u);
    }
}

// A record born with life L and speed s is drawn floor(L / s) + 1 times.
TEST_F(ParticleTest, RecordIsDrawnLifeOverSpeedPlusOneTimes) {
    struct Case {
        int life, speed, kind, draws;
    };
    const Case cases[] = {
        {155, 16, 0, 10}, {255, 1, 0, 256}, {200, 8, 1, 26}, {0, 5, 0, 1}, {16, 16, 1, 2}};
    for (const Case &c : cases) {
        MakeRecordList(ParticleList, ParticleRecordSize, 0);
        AddRecord(300, 100, c.life, c.speed, 4, c.kind);
        int draws = 0;
        while (RecordCount(ParticleList) > 0 && draws < 1000) {
            StepParticles();
            draws++;
        }
        EXPECT_EQ(draws, c.draws) << "life " << c.life << " speed " << c.speed;
    }
}

TEST_F(ParticleTest, RisingRecordRisesAtLeastOnePixelAndJittersBy2) {
    AddRecord(300, 200, 255, 1, 4, 1);
    AddRecord(300, 200, 255, 7, 4, 1);
    StepParticles();
    std::vector<ParticleRecord> after = Records();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].y, 199);
    EXPECT_EQ(after[1].y, 197);
    EXPECT_EQ(after[0].life, 254);
    EXPECT_EQ(after[1].life, 248);
    for (const ParticleRecord &r : after) EXPECT_LE(std::abs(r.x - 300), 2);
}

// A record removed during the walk does not hide the one after it: that one is still drawn
// and moved in the same pass.
TEST_F(ParticleTest, RemovedRecordDoesNotHideTheNext) {
    ClearBackBuffer(0);
    AddRecord(10, 10, 0, 5, 4, 0);       // removed by the life rule in this pass
    AddRecord(100, 100, 255, 3, 12, 0);  // glow of 16 x 16..19 at (100, 100)
    AddRecord(20, 2000, 255, 3, 4, 0);   // fallen past 1024: removed by the y rule
    AddRecord(200, 100, 255, 2, 12, 0);
    StepParticles();
    std::vector<ParticleRecord> after = Records();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].y, 103);
    EXPECT_EQ(after[0].life, 252);
    EXPECT_EQ(after[1].y, 102);
    EXPECT_EQ(after[1].life, 253);
    // Both survivors were drawn: the glow's centre added colour to the black back buffer.
    EXPECT_NE(TargetColour(BackBufferTarget(), 107, 107), 0u);
    EXPECT_NE(TargetColour(BackBufferTarget(), 207, 107), 0u);
}

TEST_F(ParticleTest, SpawnCapAt1000Records) {
    SeedRandom(7);
    SpawnParticles(300, 234);
    int burst = RecordCount(ParticleList);
    EXPECT_GE(burst, 10);
    EXPECT_LE(burst, 60);

    MakeRecordList(ParticleList, ParticleRecordSize, 0);
    FillList(999);
    SeedRandom(7);
    SpawnParticles(300, 234);
    EXPECT_EQ(RecordCount(ParticleList), 999 + burst) << "999 records still take a full burst";

    MakeRecordList(ParticleList, ParticleRecordSize, 0);
    FillList(1000);
    SpawnParticles(300, 234);
    EXPECT_EQ(RecordCount(ParticleList), 1000);
}

// New records go to the end of the list, in insertion order, with their fields in range.
TEST_F(ParticleTest, SpawnAppendsRecordsInOrderWithinRanges) {
    SpawnParticles(100, 234);
    int first = RecordCount(ParticleList);
    StepParticles();  // walks to the end, so the next burst follows the survivors
    int survivors = RecordCount(ParticleList);
    SpawnParticles(500, 234);
    std::vector<ParticleRecord> all = Records();
    ASSERT_GT(int(all.size()), survivors);
    for (size_t n = 0; n < all.size(); n++) {
        const ParticleRecord &r = all[n];
        bool early = int(n) < survivors;
        int px = early ? 100 : 500;
        EXPECT_LE(std::abs(r.x - px), early ? 8 : 6) << n;
        if (!early) {
            EXPECT_GE(r.y, 228);
            EXPECT_LE(r.y, 240);
            EXPECT_GE(r.life, 155);
            EXPECT_LE(r.life, 255);
            EXPECT_GE(r.speed, 1);
            EXPECT_LE(r.speed, 16);
            EXPECT_GE(r.size, 0);
            EXPECT_LE(r.size, 16);
            EXPECT_TRUE(r.kind == 0 || r.kind == 1);
        }
    }
    EXPECT_GE(first, 10);
}

// Each new record darkens the cover picture once, just below and right of it.
TEST_F(ParticleTest, SpawnDarkensTheCover) {
    StartPaint(SpriteTarget(CoverSprite));
    FillBox(0, 0, 640, 480, Rgb(168, 177, 187));
    StopPaint();
    SpawnParticles(300, 234);
    int darkened = 0;
    PaintTarget cover = SpriteTarget(CoverSprite);
    for (int y = 220; y < 260; y++)
        for (int x = 280; x < 330; x++) {
            uint32_t c = TargetColour(cover, x, y);
            if (c != Rgb(168, 177, 187)) {
                darkened++;
                EXPECT_GE(y, 231);  // centres on rows 233..250, radius up to 2
                EXPECT_LE(y, 251);
                EXPECT_LE(c & 255u, 166u) << "darkened by at least 2";
            }
        }
    EXPECT_GT(darkened, 0);
}

// 642 travelling passes, the split pass with 121 inner frames, 302 hold passes.
TEST_F(SceneTest, ParticleSceneFramesSplitAndHold) {
    PictureColours cover = ReadPicture(PictureCover);
    PictureColours band = ReadPicture(PictureBand);
    ASSERT_EQ(cover.width, 640);
    ASSERT_EQ(band.height, 205);
    int errors = 0;
    // Particles born in the first 200 columns are long gone by the split, so the columns
    // below 200 show the pictures alone.
    OnPresented = [&](int index, const PixelSurface *frame) {
        if (index == 643) {  // the first split frame: the opaque picture, no particles
            for (int x = 0; x < 640; x += 11) {
                errors += FrameColour(frame, x, 5) != cover.At(x, 5);
                errors += FrameColour(frame, x, 475) != cover.At(x, 475);
            }
        }
        if (index == 700) {  // shows inner pass 56: top half at -112, bottom half at 352
            for (int x = 0; x < 200; x += 7) {
                errors += FrameColour(frame, x, 0) != cover.At(x, 112);
                errors += FrameColour(frame, x, 130) != band.At(x, 8);
                errors += FrameColour(frame, x, 380) != cover.At(x, 268);
            }
        }
        // 764 shows the last split pass (neither half on screen), 765.. the hold.
        if (index == 764 || index == 900 || index == 1065) {
            int right = index == 764 ? 200 : 640;
            for (int x = 0; x < right; x += 7) {
                errors += FrameColour(frame, x, 5) != 0u;
                errors += FrameColour(frame, x, 121) != 0u;
                errors += FrameColour(frame, x, 122) != band.At(x, 0);
                errors += FrameColour(frame, x, 234) != band.At(x, 112);
                errors += FrameColour(frame, x, 326) != band.At(x, 204);
                errors += FrameColour(frame, x, 327) != 0u;
                errors += FrameColour(frame, x, 479) != 0u;
            }
        }
    };
    ParticleScene();
    EXPECT_EQ(PresentCount, 642 + 1 + 121 + 302);
    EXPECT_EQ(NullBackendFramesPresented(), 1066);
    EXPECT_TRUE(Sleeps.empty());
    EXPECT_EQ(errors, 0);
    EXPECT_GT(RecordCount(ParticleList), 0) << "the records outlive the scene";
    EXPECT_EQ(SpriteWidthOf(BandSprite), 640) << "the band picture stays";
    for (int slot : {CoverSprite, GlowSprite, SpeckSprite, CoverTopSprite, CoverBottomSprite})
        EXPECT_EQ(SpriteWidthOf(slot), 0) << slot;
}
