// scene_look_test.cpp - the demo's two engine views: the tumbling cube and the wave surface, checked and dumped as PNGs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/engine/engine_test_util.h"

namespace {

class EngineScenes : public ::testing::Test {
  protected:
    void SetUp() override { OpenTestScreen(); }
    void TearDown() override { CloseTestScreen(); }
};

// The bounding box of the drawn (non-black) pixels.
struct Box {
    int x0 = 640, y0 = 480, x1 = -1, y1 = -1;
};
Box DrawnBox() {
    Box b;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (BackPixel(x, y) != 0) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

// At every angle of its tumble the cube stays inside the 240 x 240 square the scene
// grabs (x 220..459, y 130..369) and fills a good part of it.
TEST_F(EngineScenes, TumblingCubeFitsTheGrabbedSquare) {
    SetUpCubeScene();
    int widest = 0;
    for (int mode = 0; mode < 2; ++mode) {
        CameraRenderMode(22, mode);
        for (float angle = 0.0f; angle < 720.0f; angle += 7.9f) {
            RotateEntity(21, angle, angle / 2, -angle);
            FillBackBuffer(0);
            RenderWorld();
            const Box b = DrawnBox();
            ASSERT_GE(b.x1, 0) << "nothing drawn at " << angle;
            EXPECT_GE(b.x0, 220);
            EXPECT_LE(b.x1, 459);
            EXPECT_GE(b.y0, 130);
            EXPECT_LE(b.y1, 369);
            widest = std::max(widest, b.x1 - b.x0 + 1);
        }
    }
    EXPECT_GE(widest, 150);
}

// Wireframe draws white edges only, and fewer pixels than the solid cube.
TEST_F(EngineScenes, WireframeDrawsWhiteEdges) {
    SetUpCubeScene();
    RotateEntity(21, 30, 15, -30);
    CameraRenderMode(22, 0);
    FillBackBuffer(0);
    RenderWorld();
    const int solid = CountNot(0);
    CameraRenderMode(22, 1);
    FillBackBuffer(0);
    RenderWorld();
    const int edges = CountNot(0);
    EXPECT_GT(edges, 300);
    EXPECT_LT(edges, solid / 4);
    EXPECT_EQ(640 * 480 - CountNot(0x00FFFFFFu), edges);  // every drawn pixel is white
}

// Edges behind a surface are hidden; the surface's own border still shows.
TEST_F(EngineScenes, WireframeHidesEdgesBehindSurfaces) {
    SetUpCubeScene();
    CameraRenderMode(22, 1);
    RotateEntity(21, 30, 15, -30);
    // Counts white pixels well inside the screen square 200..439 x 120..359.
    auto whiteInside = [] {
        int n = 0;
        for (int y = 125; y < 355; ++y)
            for (int x = 205; x < 435; ++x) n += BackPixel(x, y) == 0x00FFFFFFu;
        return n;
    };
    FillBackBuffer(0);
    RenderWorld();
    EXPECT_GT(whiteInside(), 200);  // the cube's edges
    // A square at depth 150 in front of the camera covering 200..439 x 120..359.
    const float d = 150.0f, h = 120.0f * d / 480.0f, z = -450.0f + d;
    const TestVertex v[4] = {{-h, h, z, 0, 0, -1, 0, 0},
                             {h, h, z, 0, 0, -1, 0, 0},
                             {h, -h, z, 0, 0, -1, 0, 0},
                             {-h, -h, z, 0, 0, -1, 0, 0}};
    const uint16_t t[6] = {0, 1, 2, 0, 2, 3};
    MakeTestEntity(40, v, 4, t, 2, -1);
    FillBackBuffer(0);
    RenderWorld();
    DumpBackBuffer("wireframe-hidden");
    EXPECT_EQ(whiteInside(), 0);
    EXPECT_EQ(BackPixel(320, 120), 0x00FFFFFFu);  // the square's top edge
}

// The frames of the wave (far, close, and in a viewport whose tiles end at odd columns)
// and of the lit cube, as RenderWorld draws them right after the engine starts.
std::vector<std::vector<uint32_t>> RenderViews() {
    std::vector<std::vector<uint32_t>> frames;
    auto keep = [&frames] {
        FillBackBuffer(0x00102030u);
        RenderWorld();
        std::vector<uint32_t> frame(640 * 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) frame[y * 640 + x] = BackPixel(x, y);
        frames.push_back(std::move(frame));
    };
    std::vector<TestVertex> v(WaveVertexCount);
    std::vector<uint16_t> i(WaveTriangleCount * 3);
    BuildWaveGrid(v.data(), i.data());
    AnimateWaveGrid(v.data(), i.data(), 120.0f);
    SetUpWaveScene(v.data(), i.data(), 20.0f);
    keep();
    CameraLocate(34, 0, 14, 16);
    CameraLookAt(34, 0, 0, 0);
    keep();
    CreateCamera(34, 7.3f, 11.1f, 61.7f, 70.2f);
    CameraLocate(34, 3, 1.5f, 1);
    CameraLookAt(34, -4, 0, -3);
    keep();
    FreeCamera(34);
    FreeEntity(33);
    SetUpCubeScene();
    CreateLight2(23, 0x0000FF, 0, 500, 0);
    CreateLight2(25, 0x00FF00, 500, 0, 0);
    for (float a : {40.0f, 123.0f}) {
        RotateEntity(21, a, a / 2, -a);
        keep();
    }
    return frames;
}

// The plain, four- and eight-pixel spans draw the same pixels, whole views of them
// (VELK_SIMD holds the engine to a tier when it starts; on a processor without AVX2 the
// widest is SSE2).
TEST_F(EngineScenes, SpanTiersDrawTheSamePixels) {
    const auto widest = RenderViews();
    for (const char *tier : {"sse2", "plain"}) {
        CloseTestScreen();
        SetTestEnvironment("VELK_SIMD", tier);
        OpenTestScreen();
        const auto narrow = RenderViews();
        CloseTestScreen();
        SetTestEnvironment("VELK_SIMD", nullptr);
        OpenTestScreen();
        ASSERT_EQ(narrow.size(), widest.size());
        for (size_t k = 0; k < narrow.size(); ++k) {
            int differ = 0;
            for (size_t p = 0; p < narrow[k].size(); ++p) differ += narrow[k][p] != widest[k][p];
            EXPECT_EQ(differ, 0) << tier << " view " << k;
        }
    }
}

// Pictures to look at (written when ENGINE_TEST_PNG_DIR is set): the cube at a few
// angles, solid and wireframe, white and coloured lights; the wave surface at a few tilts.
TEST_F(EngineScenes, PicturesOfTheViews) {
    SetUpCubeScene();
    QeltoSurface *t = TextureOutput(28);
    for (int y = 0; y < 85; ++y)  // the +y face's cell carries a picture from pass 3 on
        for (int x = 0; x < 85; ++x)
            t->pixels[y * t->pitch + x] = ((x / 10 + y / 10) & 1) ? 0xFF4000u : 0x2040FFu;
    const float angles[] = {40.0f, 123.0f, 300.0f};
    for (int pass = 0; pass < 3; ++pass) {
        CameraRenderMode(22, pass == 0 ? 1 : 0);
        if (pass == 1) {
            CreateLight2(26, 0xFFFFFF, 500, 0, 0);
            CreateLight2(27, 0xFFFFFF, 0, -500, 0);
        }
        if (pass == 2) {
            CreateLight2(23, 0x0000FF, 0, 500, 0);
            CreateLight2(24, 0xFF0000, 0, -500, 0);
            CreateLight2(25, 0x00FF00, 500, 0, 0);
        }
        for (float a : angles) {
            RotateEntity(21, a, a / 2, -a);
            FillBackBuffer(0);
            RenderWorld();
            EXPECT_GT(CountNot(0), 500);
            DumpBackBuffer("cube-pass" + std::to_string(pass) + "-" +
                           std::to_string(static_cast<int>(a)));
        }
    }
    FreeCamera(22);
    FreeEntity(21);
    std::vector<TestVertex> v(WaveVertexCount);
    std::vector<uint16_t> i(WaveTriangleCount * 3);
    BuildWaveGrid(v.data(), i.data());
    for (float tilt : {0.2f, 60.0f, 150.0f, 250.0f}) {
        AnimateWaveGrid(v.data(), i.data(), tilt * 3.0f);
        SetUpWaveScene(v.data(), i.data(), tilt);
        FillBackBuffer(0);
        RenderWorld();
        EXPECT_GT(CountNot(0), 3000) << "tilt " << tilt;
        DumpBackBuffer("wave-tilt" + std::to_string(static_cast<int>(tilt)));
    }
}

}  // namespace
