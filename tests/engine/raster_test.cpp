// raster_test.cpp - what RenderWorld draws: coverage and fill rule, depth order, texture orientation, culling, lights, clipping.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/engine_test_util.h"

namespace {

constexpr uint32_t White = 0x00FFFFFFu;

class EngineRender : public ::testing::Test {
  protected:
    void SetUp() override {
        OpenTestScreen();
        CreateCamera(0, 0, 0, 100, 100);
    }
    void TearDown() override { CloseTestScreen(); }
};

// Draws one triangle given in screen positions (clockwise on screen) at depth PixelDepth.
void DrawScreenTriangle(int number, float x0, float y0, float x1, float y1, float x2, float y2) {
    const TestVertex v[3] = {ScreenPoint(x0, y0), ScreenPoint(x1, y1), ScreenPoint(x2, y2)};
    const uint16_t t[3] = {0, 1, 2};
    MakeTestEntity(number, v, 3, t, 1, -1);
}

// Draws a screen rectangle at depth PixelDepth, alone on a black screen, with the texture
// running from (0, 0) at its top-left corner to (u, v) at its bottom-right.
void DrawTexturedRectangle(int number, int texture, float left, float top, float right,
                           float bottom, float u, float v) {
    const TestVertex corners[4] = {ScreenPoint(left, top, 0, 0), ScreenPoint(right, top, u, 0),
                                   ScreenPoint(right, bottom, u, v),
                                   ScreenPoint(left, bottom, 0, v)};
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    MakeTestEntity(number, corners, 4, triangles, 2, texture);
    FillBackBuffer(0);
    RenderWorld();
}

// Pixel centres on a top or left edge are drawn, on a bottom or right edge not: the two
// halves of a square cover it exactly once, with nothing outside.
TEST_F(EngineRender, TrianglesFollowTheTopLeftRule) {
    LightFromCamera();
    struct Case {
        float v[6];
        bool (*inside)(int x, int y);
    };
    const Case cases[] = {
        // upper-left half: centres with x >= 10.5, y >= 10.5 and x + y < 31
        {{10.5f, 10.5f, 20.5f, 10.5f, 10.5f, 20.5f},
         [](int x, int y) { return x >= 10 && y >= 10 && x + y < 30; }},
        // lower-right half: the rest of the square 10..19 x 10..19
        {{20.5f, 10.5f, 20.5f, 20.5f, 10.5f, 20.5f},
         [](int x, int y) { return x < 20 && y < 20 && x + y >= 30; }},
        // a thin sliver still draws its centres and no more
        {{100.0f, 100.0f, 140.0f, 101.0f, 100.0f, 101.0f},
         [](int x, int y) { return y == 100 && x >= 100 && (x + 0.5f - 100.0f) < 40.0f * 0.5f; }},
    };
    for (const Case &c : cases) {
        FillBackBuffer(0);
        DrawScreenTriangle(1, c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5]);
        RenderWorld();
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) wrong += (BackPixel(x, y) == White) != c.inside(x, y);
        EXPECT_EQ(wrong, 0) << "triangle at " << c.v[0] << "," << c.v[1];
    }
}

// The nearer surface wins whichever entity is drawn first.
TEST_F(EngineRender, NearerSurfaceWinsInEitherOrder) {
    LightFromCamera();
    CreateTexture(1, 1, 1);
    FillTexture(1, 0x00FF0000u);  // red
    CreateTexture(2, 1, 1);
    FillTexture(2, 0x0000FF00u);  // green
    for (int nearFirst = 0; nearFirst < 2; ++nearFirst) {
        FillBackBuffer(0);
        for (int k = 0; k < 2; ++k) {
            const bool isNear = (k == 0) == (nearFirst == 1);
            const float depth = isNear ? 400.0f : 500.0f;
            // The same screen square at either depth.
            TestVertex v[4];
            const float s = depth / PixelDepth;
            const float xy[4][2] = {{-50, 50}, {50, 50}, {50, -50}, {-50, -50}};
            for (int i = 0; i < 4; ++i) v[i] = {xy[i][0] * s, xy[i][1] * s, depth, 0, 0, -1, 0, 0};
            const uint16_t t[6] = {0, 1, 2, 0, 2, 3};
            MakeTestEntity(10 + k, v, 4, t, 2, isNear ? 1 : 2);
        }
        RenderWorld();
        EXPECT_EQ(BackPixel(320, 240), 0x00FF0000u) << "near first: " << nearFirst;
        EXPECT_EQ(BackPixel(280, 200), 0x00FF0000u);
    }
}

// u runs left to right and v top to bottom: texel (0, 0) shows at the top-left.
TEST_F(EngineRender, TextureShowsTheRightWayUp) {
    LightFromCamera();
    CreateTexture(3, 2, 2);
    QeltoSurface *t = TextureOutput(3);
    t->pixels[0] = 0x00FF0000u;             // (0, 0) red
    t->pixels[1] = 0x0000FF00u;             // (1, 0) green
    t->pixels[t->pitch] = 0x000000FFu;      // (0, 1) blue
    t->pixels[t->pitch + 1] = 0x00FFFF00u;  // (1, 1) yellow
    DrawTexturedRectangle(4, 3, 100, 100, 300, 300, 1, 1);
    DumpBackBuffer("texture-orientation");
    EXPECT_EQ(BackPixel(150, 150), 0x00FF0000u);
    EXPECT_EQ(BackPixel(250, 150), 0x0000FF00u);
    EXPECT_EQ(BackPixel(150, 250), 0x000000FFu);
    EXPECT_EQ(BackPixel(250, 250), 0x00FFFF00u);
    EXPECT_EQ(BackPixel(100, 100), 0x00FF0000u);  // first pixel: the top-left texel
    EXPECT_EQ(BackPixel(299, 299), 0x00FFFF00u);  // last pixel: the bottom-right texel
    EXPECT_EQ(BackPixel(300, 150), 0u);
    EXPECT_EQ(BackPixel(150, 300), 0u);
}

// Texture positions past the edge show the edge texel, also in textures wider than 256
// texels: the right third of the quad (u 1 to 1.5; from x = 320 on, u and v are stepped
// between clamped ends only) shows the last texel of the first row, never the first
// texel of the next.
TEST_F(EngineRender, WideTexturesClampToTheirLastTexel) {
    LightFromCamera();
    CreateTexture(7, 300, 2);
    QeltoSurface *t = TextureOutput(7);
    for (int x = 0; x < 300; ++x) {
        t->pixels[x] = x == 299 ? 0x0000FF00u : 0x00FF0000u;  // red, the last texel green
        t->pixels[t->pitch + x] = 0x000000FFu;                // blue
    }
    DrawTexturedRectangle(8, 7, 100, 100, 400, 140, 1.5f, 0.4f);
    int wrong = 0;
    for (int y = 100; y < 140; ++y)
        for (int x = 320; x < 400; ++x) wrong += BackPixel(x, y) != 0x0000FF00u;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(BackPixel(150, 120), 0x00FF0000u);
}

// A textured quad in perspective: along the receding quad the texture's halves meet at
// the perspective-correct place, not at the middle of the screen span.
TEST_F(EngineRender, TexturingIsPerspectiveCorrect) {
    LightFromCamera();
    CreateTexture(5, 2, 1);
    QeltoSurface *t = TextureOutput(5);
    t->pixels[0] = 0x00FF0000u;
    t->pixels[1] = 0x0000FF00u;
    // A floor-like quad from depth 100 (left) to depth 300 (right) at y = 0 +- 20.
    const TestVertex v[4] = {{-50, 20, 100, 0, 0, -1, 0, 0},
                             {50, 20, 300, 0, 0, -1, 1, 0},
                             {50, -20, 300, 0, 0, -1, 1, 1},
                             {-50, -20, 100, 0, 0, -1, 0, 1}};
    const uint16_t tri[6] = {0, 1, 2, 0, 2, 3};
    MakeTestEntity(6, v, 4, tri, 2, 5);
    FillBackBuffer(0);
    RenderWorld();
    // u = 0.5 lies at x = 0, z = 200: screen x = 320 + 480 * 0 / 200 = 320. The screen
    // span runs from 320 - 240 = 80 to 320 + 80 = 400; its middle (240) is still red.
    EXPECT_EQ(BackPixel(318, 240), 0x00FF0000u);
    EXPECT_EQ(BackPixel(322, 240), 0x0000FF00u);
    EXPECT_EQ(BackPixel(240, 240), 0x00FF0000u);
}

// The cube seen from each side shows that side's cell of the texture: faces are culled
// and mapped as they should be. Cells: +y top-left, +z top-middle, -x, -y, +x the middle
// row, -z bottom-middle.
TEST_F(EngineRender, CubeShowsTheFaceTowardsTheCamera) {
    CreateTexture(28, 3, 3);
    QeltoSurface *t = TextureOutput(28);
    const uint32_t cell[3][3] = {{0x00FF0000u, 0x0000FF00u, 0},
                                 {0x000000FFu, 0x00FFFF00u, 0x0000FFFFu},
                                 {0, 0x00FF00FFu, 0}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) t->pixels[y * t->pitch + x] = cell[y][x];
    CreateMesh(15, 100.0f);
    SetMeshData(15, QeltoCubeVertices, CubeVertexRecords, 24);
    SetMeshData(15, QeltoTriangles, CubeTriangles, 12);
    CreateMaterial(20, TextureID(28));
    CreateEntity(21, MeshID(15), MaterialID(20));
    ScaleEntity(21, 90, 90, 90);
    struct Case {
        float x, y, z;
        uint32_t expected;
    };
    const Case cases[] = {{0, 450, 0, cell[0][0]},  {0, 0, 450, cell[0][1]},
                          {-450, 0, 0, cell[1][0]}, {0, -450, 0, cell[1][1]},
                          {450, 0, 0, cell[1][2]},  {0, 0, -450, cell[2][1]}};
    for (const Case &c : cases) {
        CreateCamera(22, 0, 0, 100, 100);
        FreeCamera(0);
        CameraLocate(22, c.x, c.y, c.z);
        CameraLookAt(22, 0, 0, 0);
        FillBackBuffer(0);
        RenderWorld();
        // Unlit: the ambient share of the cell's colour, in the same channels.
        const uint32_t p = BackPixel(320, 240);
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_EQ(((p >> shift) & 255) > 20, ((c.expected >> shift) & 255) != 0)
                << "camera at " << c.x << "," << c.y << "," << c.z;
    }
}

// A light on the +x side: the +x face is brighter than the -x face, which keeps only the
// ambient light; a coloured light tints only its own channel.
TEST_F(EngineRender, PointLightsLightTheFacesTurnedToThem) {
    CreateMesh(15, 100.0f);
    SetMeshData(15, QeltoCubeVertices, CubeVertexRecords, 24);
    SetMeshData(15, QeltoTriangles, CubeTriangles, 12);
    CreateEntity(21, MeshID(15), 0);
    ScaleEntity(21, 90, 90, 90);
    CreateLight2(26, 0x0000FF, 500, 0, 0);  // red
    uint32_t seen[2];
    for (int side = 0; side < 2; ++side) {
        CameraLocate(0, side == 0 ? 450.0f : -450.0f, 0, 0);
        CameraLookAt(0, 0, 0, 0);
        FillBackBuffer(0);
        RenderWorld();
        seen[side] = BackPixel(320, 240);
    }
    const auto red = [](uint32_t p) { return static_cast<int>((p >> 16) & 255); };
    const auto green = [](uint32_t p) { return static_cast<int>((p >> 8) & 255); };
    EXPECT_GT(red(seen[0]), 240);        // facing the light squarely: full red
    EXPECT_NEAR(green(seen[0]), 51, 2);  // green only the ambient 0.2
    EXPECT_NEAR(red(seen[1]), 51, 2);    // the far side: ambient only
    EXPECT_NEAR(green(seen[1]), 51, 2);
}

// Triangles reaching behind the camera are cut at the near plane: a floor under the
// camera running from behind it to far ahead draws only below the horizon, and a
// triangle wholly behind draws nothing.
TEST_F(EngineRender, NearPlaneClipsWhatLiesBehind) {
    LightFromCamera();
    const TestVertex floor[4] = {{-1000, -10, -500, 0, 1, 0, 0, 0},
                                 {1000, -10, -500, 0, 1, 0, 1, 0},
                                 {1000, -10, 5000, 0, 1, 0, 1, 1},
                                 {-1000, -10, 5000, 0, 1, 0, 0, 1}};
    // Clockwise seen from above (the camera looks down on it).
    const uint16_t floorTriangles[6] = {0, 3, 2, 0, 2, 1};
    MakeTestEntity(7, floor, 4, floorTriangles, 2, -1);
    const TestVertex behind[3] = {{-100, 100, -50, 0, 0, -1, 0, 0},
                                  {100, 100, -50, 0, 0, -1, 0, 0},
                                  {0, -100, -60, 0, 0, -1, 0, 0}};
    const uint16_t behindTriangle[6] = {0, 1, 2, 2, 1, 0};
    MakeTestEntity(8, behind, 3, behindTriangle, 2, -1);
    FillBackBuffer(0);
    RenderWorld();
    DumpBackBuffer("near-plane-floor");
    // The horizon of the floor's far edge (depth 5000) is at y = 240 + 480 * 10 / 5000;
    // from row 244 down the floor is wider than the screen.
    int above = 0, below = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (y < 241) above += BackPixel(x, y) != 0;
            if (y >= 244) below += BackPixel(x, y) != 0;
        }
    EXPECT_EQ(above, 0);
    EXPECT_EQ(below, 640 * (480 - 244));
}

// A viewport in percent: nothing is drawn outside it.
TEST_F(EngineRender, ViewportKeepsDrawingInside) {
    LightFromCamera();
    FreeCamera(0);
    CreateCamera(1, 25, 25, 50, 50);  // pixels 160..479 x 120..359
    const TestVertex big[3] = {{-5000, 5000, 10, 0, 0, -1, 0, 0},
                               {5000, 5000, 10, 0, 0, -1, 0, 0},
                               {0, -9000, 10, 0, 0, -1, 0, 0}};
    const uint16_t t[3] = {0, 1, 2};
    MakeTestEntity(9, big, 3, t, 1, -1);
    FillBackBuffer(0);
    RenderWorld();
    EXPECT_EQ(CountNot(0), 320 * 240);
    EXPECT_NE(BackPixel(160, 120), 0u);
    EXPECT_NE(BackPixel(479, 359), 0u);
    EXPECT_EQ(BackPixel(159, 120), 0u);
    EXPECT_EQ(BackPixel(480, 359), 0u);
}

}  // namespace
