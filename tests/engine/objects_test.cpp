// objects_test.cpp - the engine's numbered objects: handles, bad numbers and SetMeshData bounds.
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/engine_test_util.h"

namespace {

class EngineObjects : public ::testing::Test {
  protected:
    void SetUp() override {
        OpenTestScreen();
        CreateCamera(0, 0, 0, 100, 100);
        LightFromCamera();
    }
    void TearDown() override { CloseTestScreen(); }
};

TEST_F(EngineObjects, NumbersOutOfRangeAreRefused) {
    for (int n : {-1, 256, 100000}) {
        EXPECT_EQ(CreateMesh(n, 10.0f), 0);
        EXPECT_EQ(SetMeshData(n, QeltoGridVertices, nullptr, 0), 0);
        EXPECT_EQ(CreateTexture(n, 4, 4), 0);
        EXPECT_EQ(TextureOutput(n), nullptr);
        EXPECT_EQ(CreateMaterial(n, 0), 0);
        EXPECT_EQ(CreateEntity(n, 0, 0), 0);
        EXPECT_EQ(CreateCamera(n, 0, 0, 100, 100), 0);
        EXPECT_EQ(CreateLight(n, 0xFFFFFF), 0);
        EXPECT_EQ(MeshID(n) | TextureID(n) | MaterialID(n), 0);
        EXPECT_EQ(EntityX(n), 0.0f);
    }
    EXPECT_EQ(CreateTexture(1, 0, 4), 0);
    EXPECT_EQ(CreateTexture(1, 4, -4), 0);
    EXPECT_EQ(CreateTexture(1, 100000, 4), 0);
    EXPECT_EQ(CreateMesh(1, -5.0f), 0);
}

TEST_F(EngineObjects, HandlesNameLiveObjectsOnly) {
    EXPECT_EQ(MeshID(3), 0);
    CreateMesh(3, 4.0f);
    EXPECT_NE(MeshID(3), 0);
    CreateTexture(3, 8, 4);
    EXPECT_EQ(TextureWidth(3), 8);
    EXPECT_EQ(TextureHeight(3), 4);
    ASSERT_NE(TextureOutput(3), nullptr);
    EXPECT_EQ(TextureOutput(3)->pixels[31], 0x00FFFFFFu);  // new textures are white
    CreateMaterial(3, TextureID(3));
    EXPECT_NE(MaterialID(3), 0);
    EXPECT_NE(FreeMesh(3), 0);
    EXPECT_EQ(MeshID(3), 0);
    EXPECT_EQ(FreeMesh(3), 0);
    EXPECT_NE(FreeMaterial(3), 0);
    EXPECT_EQ(FreeLight(99), 0);
    CreateEntity(5, 0, 0);
    EXPECT_EQ(EntityX(5), 0.0f);
    EXPECT_EQ(EntityY(5), 0.0f);
    EXPECT_EQ(EntityZ(5), 0.0f);
}

// Vertices beyond the capacity are cut, triangles naming vertices the mesh lacks are
// skipped, and bad calls change nothing.
TEST_F(EngineObjects, SetMeshDataKeepsToItsBounds) {
    const TestVertex v[4] = {ScreenPoint(100, 100), ScreenPoint(200, 100), ScreenPoint(100, 200),
                             ScreenPoint(200, 200)};
    const uint16_t t[6] = {0, 1, 2, 1, 3, 2};
    MakeTestEntity(1, v, 4, t, 2, -1);
    CreateMesh(1, 3.0f);  // remade: room for three vertices only
    EXPECT_NE(SetMeshData(1, QeltoGridVertices, v, 4), 0);
    EXPECT_NE(SetMeshData(1, QeltoTriangles, t, 2), 0);
    FillBackBuffer(0);
    RenderWorld();
    // Only the first triangle: the second names vertex 3, which was cut.
    EXPECT_NE(BackPixel(120, 120), 0u);
    EXPECT_EQ(BackPixel(180, 180), 0u);

    // Refused: unknown flags, negative counts, no buffer. The mesh keeps its data.
    EXPECT_EQ(SetMeshData(1, 14, v, 4), 0);
    EXPECT_EQ(SetMeshData(1, QeltoGridVertices, v, -1), 0);
    EXPECT_EQ(SetMeshData(1, QeltoTriangles, nullptr, 2), 0);
    FillBackBuffer(0);
    RenderWorld();
    EXPECT_NE(BackPixel(120, 120), 0u);

    // Indices far past the vertices are skipped, not read.
    const uint16_t wild[6] = {0, 1, 60000, 65535, 2, 1};
    EXPECT_NE(SetMeshData(1, QeltoTriangles, wild, 2), 0);
    FillBackBuffer(0);
    RenderWorld();
    EXPECT_EQ(CountNot(0), 0);

    // A count of zero empties the mesh.
    EXPECT_NE(SetMeshData(1, QeltoGridVertices, v, 0), 0);
    EXPECT_NE(SetMeshData(1, QeltoTriangles, t, 1), 0);
    FillBackBuffer(0);
    RenderWorld();
    EXPECT_EQ(CountNot(0), 0);
}

// Freeing what an entity uses, in any order, leaves a world that still renders.
TEST_F(EngineObjects, FreedPartsDrawNothingOrWhite) {
    const TestVertex v[3] = {ScreenPoint(100, 100), ScreenPoint(200, 100), ScreenPoint(100, 200)};
    const uint16_t t[3] = {0, 1, 2};
    CreateTexture(1, 2, 2);
    FillTexture(1, 0x00FF0000u);
    MakeTestEntity(1, v, 3, t, 1, 1);
    FillBackBuffer(0);
    RenderWorld();
    EXPECT_EQ(BackPixel(120, 120), 0x00FF0000u);
    FreeMaterial(1);  // no material: plain white
    FillBackBuffer(0);
    RenderWorld();
    EXPECT_EQ(BackPixel(120, 120), 0x00FFFFFFu);
    FreeMesh(1);
    FillBackBuffer(0);
    EXPECT_NE(RenderWorld(), 0);
    EXPECT_EQ(CountNot(0), 0);
    FreeEntity(1);
    EXPECT_NE(RenderWorld(), 0);
}

TEST_F(EngineObjects, RenderWorldWithoutScreenDoesNothing) {
    CloseScreen3D();
    EXPECT_EQ(RenderWorld(), 0);
}

}  // namespace
