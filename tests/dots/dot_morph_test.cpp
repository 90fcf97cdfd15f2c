// dot_morph_test.cpp - projection, morph step, targets and the frame loop of the dot morph.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "assets/pictures.h"
#include "dot_test_display.h"
#include "dots/dots.h"
#include "platform/display/display_backend.h"
#include "platform/hosts/null_backend.h"
#include "platform/display/platform.h"
#include "state/program_state.h"
#include "state/slots.h"

namespace {

struct ProjectionCase {
    float ax, ay, az;
    int x, y, z;
    int sx, sy;
};

TEST(DotMorph, ProjectsPointsOntoTheScreen) {
    const ProjectionCase cases[] = {
        {0.0f, 0.0f, 0.0f, 0, 0, 0, 320, 240},
        {0.01f, 0.01f, 0.01f, 0, 0, 0, 320, 240},
        {0.37f, 1.2f, 2.5f, 0, 0, 0, 320, 240},
        {0.0f, 0.0f, 0.0f, 100, 0, 0, 416, 240},
        {0.0f, 0.0f, 0.0f, 0, 100, 100, 320, 120},
        {0.0f, 0.0f, 0.0f, -100, 116, 100, 200, 101},  // the picture's corner dot
    };
    for (const ProjectionCase &c : cases) {
        int sx = -1, sy = -1;
        ProjectDot(RotationOf(c.ax, c.ay, c.az), c.x, c.y, c.z, &sx, &sy);
        EXPECT_EQ(sx, c.sx) << c.x << "," << c.y << "," << c.z << " at " << c.ax;
        EXPECT_EQ(sy, c.sy) << c.x << "," << c.y << "," << c.z << " at " << c.ax;
    }
}

TEST(DotMorph, MorphStepMovesEachCoordinateOneUnit) {
    struct {
        int current, target, next;
    } cases[] = {
        {5, 5, 5}, {4, 5, 5}, {6, 5, 5}, {-3, 10, -2}, {10, -3, 9}, {-100, -100, -100},
    };
    for (const auto &c : cases) {
        std::memset(DotTarget, 0, sizeof DotTarget);
        std::memset(DotCurrent, 0, sizeof DotCurrent);
        for (int col = 1; col <= 3; col++) {
            DotCurrent[0][col] = c.current;  // dot 0 is never moved
            DotTarget[0][col] = c.target;
            DotCurrent[1][col] = c.current;
            DotTarget[1][col] = c.target;
            DotCurrent[3534][col] = c.current;
            DotTarget[3534][col] = c.target;
        }
        DotCurrent[1][4] = 0x123456;
        MorphDots();
        for (int col = 1; col <= 3; col++) {
            EXPECT_EQ(DotCurrent[0][col], c.current);
            EXPECT_EQ(DotCurrent[1][col], c.next) << c.current << " -> " << c.target;
            EXPECT_EQ(DotCurrent[3534][col], c.next);
        }
        EXPECT_EQ(DotCurrent[1][4], 0x123456);
    }
}

TEST(DotMorph, PlotDotsAdvancesTheAnglesAndNeverDrawsDotZero) {
    OpenTestDisplay();
    std::memset(DotCurrent, 0, sizeof DotCurrent);
    const uint32_t red = 0x0000FF, green = 0x00FF00;
    DotCurrent[0][1] = 100;  // would land near (416, 240)
    DotCurrent[0][4] = (int32_t)red;
    for (int i = 1; i < DotCount; i++) DotCurrent[i][4] = (int32_t)green;  // all at the origin
    DotAngleX = DotAngleY = DotAngleZ = 0.0f;

    ClearBackBuffer(0);
    ASSERT_NE(StartPaint(BackBufferTarget()), 0);
    PlotDots();
    int redPixels = 0, greenPixels = 0;
    for (int y = 0; y < 480; y++) {
        for (int x = 0; x < 640; x++) {
            uint32_t p = ReadPixel(x, y);
            redPixels += p == red;
            greenPixels += p == green;
        }
    }
    StopPaint();
    EXPECT_EQ(redPixels, 0);
    EXPECT_EQ(greenPixels, 1);
    EXPECT_EQ(DotAngleX, 0.01f);  // the first pass already turns by 0.01
    EXPECT_EQ(DotAngleY, 0.01f);
    EXPECT_EQ(DotAngleZ, 0.01f);
}

// The random draws are replayed from the same seed: one per dot, in dot order.
TEST(DotMorph, TargetsFollowOneRandomDrawPerDot) {
    for (int shape = 1; shape <= 2; shape++) {
        const int limit = shape == 1 ? 150 : 1800;
        std::memset(DotTarget, 0, sizeof DotTarget);
        DotTarget[0][1] = 77;
        SeedRandom(1234);
        ComputeDotTargets(shape);
        int after = RandomUpTo(limit);
        SeedRandom(1234);
        for (int i = 1; i < DotCount; i++) {
            int a = RandomUpTo(limit);
            double t = i * 360.0 / 3534.0;
            int x = (int)std::nearbyint(std::cos((double)a) * std::cos(t) * 100.0);
            ASSERT_EQ(DotTarget[i][1], x) << "dot " << i;
            if (shape == 1) {
                ASSERT_EQ(DotTarget[i][2], a);
                ASSERT_EQ(DotTarget[i][3], 100);
            } else {
                ASSERT_EQ(DotTarget[i][2],
                          (int)std::nearbyint(std::cos((double)a) * std::sin(t) * 100.0));
                ASSERT_EQ(DotTarget[i][3], (int)std::nearbyint(std::sin((double)a) * 100.0));
                double r2 = (double)DotTarget[i][1] * DotTarget[i][1] +
                            (double)DotTarget[i][2] * DotTarget[i][2] +
                            (double)DotTarget[i][3] * DotTarget[i][3];
                ASSERT_NEAR(std::sqrt(r2), 100.0, 1.5);
            }
        }
        EXPECT_EQ(RandomUpTo(limit), after) << "one draw per dot, shape " << shape;
        EXPECT_EQ(DotTarget[0][1], 77);  // dot 0 is not touched
    }
}

// Dot 3534's longitude is exactly 360 radians.
TEST(DotMorph, LastDotSitsAtLongitude360) {
    std::memset(DotTarget, 0, sizeof DotTarget);
    SeedRandom(99);
    ComputeDotTargets(2);
    SeedRandom(99);
    int a = 0;
    for (int i = 1; i < DotCount; i++) a = RandomUpTo(1800);
    EXPECT_EQ(DotTarget[3534][1],
              (int)std::nearbyint(std::cos((double)a) * std::cos(360.0) * 100.0));
}

// What the scene left after its passes, seen at the flips.
struct MorphWatch {
    int32_t targetOfDot1AtPass300[3];
    int32_t targetOfDot1AtPass301[3];
    int shapeAtPass301;
};
MorphWatch Watch;

void WatchMorph(int frames) {
    // This scene flips near the end of its pass: frame p is presented by pass p, after
    // that pass's shape change and morph step.
    if (frames == 300) std::memcpy(Watch.targetOfDot1AtPass300, &DotTarget[1][1], 12);
    if (frames == 301) {
        std::memcpy(Watch.targetOfDot1AtPass301, &DotTarget[1][1], 12);
        Watch.shapeAtPass301 = ShapeNumber;
    }
}

TEST(DotMorph, SceneRuns702FramesAndTurnsIntoTheSphereOnce) {
    OpenTestDisplay(WatchMorph);
    std::memset(DotTarget, 0, sizeof DotTarget);
    std::memset(DotCurrent, 0, sizeof DotCurrent);
    ShapeNumber = 1;
    DotAngleX = DotAngleY = DotAngleZ = 0.0f;
    SeedRandom(5);
    DotMorphScene();

    EXPECT_EQ(NullBackendFramesPresented(), 702);
    EXPECT_EQ(ShapeNumber, 2);
    float angle = 0.0f;
    for (int k = 0; k < 702; k++) angle += 0.01f;
    EXPECT_EQ(DotAngleX, angle);

    // Dot 1 is picture pixel (0, 57): model (-100, 114, 100), its own target until pass 300.
    EXPECT_EQ(Watch.targetOfDot1AtPass300[0], -100);
    EXPECT_EQ(Watch.targetOfDot1AtPass300[1], 114);
    EXPECT_EQ(Watch.targetOfDot1AtPass300[2], 100);
    EXPECT_EQ(Watch.shapeAtPass301, 2);
    // After pass 301 dot 1 heads for a point of the sphere.
    double r2 = 0;
    for (int c = 0; c < 3; c++)
        r2 += (double)Watch.targetOfDot1AtPass301[c] * Watch.targetOfDot1AtPass301[c];
    EXPECT_NEAR(std::sqrt(r2), 100.0, 1.5);
    // By the end every dot has arrived.
    for (int i = 1; i < DotCount; i++) {
        for (int c = 1; c <= 3; c++) ASSERT_EQ(DotCurrent[i][c], DotTarget[i][c]) << i;
    }

    // Dot colours come from the picture: dot 59 * px + 58 - py is pixel (px, py).
    ASSERT_NE(LoadImagePicture(DotSourceImage, PictureDotSource), 0);
    ASSERT_NE(StartPaint(ImageTarget(DotSourceImage)), 0);
    const int pixels[][2] = {{0, 58}, {0, 57}, {17, 30}, {50, 0}};
    for (const auto &p : pixels) {
        EXPECT_EQ((uint32_t)DotCurrent[59 * p[0] + 58 - p[1]][4], ReadPixel(p[0], p[1]));
    }
    StopPaint();
    ReleaseImage(DotSourceImage);
    EXPECT_EQ(DotCurrent[3009][4], 0);  // the black dots
}

}  // namespace
