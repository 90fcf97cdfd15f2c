// grid_mesh_test.cpp - layout, triangle order, normals and wave heights of the grid mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scenes3d/scenes3d.h"

namespace {

constexpr int WaveSide = 31;  // vertices per row of the 30 x 30 wave grid

struct Grid {
    std::vector<GridVertex> vertices;
    std::vector<MeshTriangle> triangles;
};

// A grid laid out by BuildGridMesh; one extra record at each end stays untouched, so a
// write past either buffer shows.
Grid MakeGrid(int columns, int rows) {
    Grid grid;
    grid.vertices.assign((columns + 1) * (rows + 1), GridVertex{});
    grid.triangles.assign(columns * rows * 4, MeshTriangle{});
    EXPECT_EQ(BuildGridMesh(grid.vertices.data(), grid.triangles.data(), columns, rows), 0);
    return grid;
}

TEST(GridMesh, LayoutOfTheWaveGrid) {
    Grid grid = MakeGrid(30, 30);
    struct Case {
        int index;
        float x, z, u, v;
    };
    const Case cases[] = {
        {0, -15, -15, 0, 0}, {30, 15, -15, 1, 0},     {31, -15, -14, 0, 1.0f / 30},
        {960, 15, 15, 1, 1}, {480, 0, 0, 0.5f, 0.5f},
    };
    for (const Case &c : cases) {
        const GridVertex &vertex = grid.vertices[c.index];
        SCOPED_TRACE(c.index);
        EXPECT_EQ(vertex.x, c.x);
        EXPECT_EQ(vertex.y, 0.0f);
        EXPECT_EQ(vertex.z, c.z);
        EXPECT_FLOAT_EQ(vertex.u, c.u);
        EXPECT_FLOAT_EQ(vertex.v, c.v);
    }
    EXPECT_EQ(grid.triangles.size(), 3600u);
}

TEST(GridMesh, OddCountsSitHalfACellOffCentre) {
    Grid grid = MakeGrid(3, 1);
    EXPECT_EQ(grid.vertices[0].x, -1.0f);
    EXPECT_EQ(grid.vertices[3].x, 2.0f);
    EXPECT_EQ(grid.vertices[0].z, 0.0f);
    EXPECT_EQ(grid.vertices[4].z, 1.0f);
    EXPECT_FLOAT_EQ(grid.vertices[1].u, 1.0f / 3);
}

TEST(GridMesh, TrianglesComeFourPerCellInCellOrder) {
    Grid grid = MakeGrid(30, 30);
    const int first[12] = {31, 1, 0, 1, 31, 32, 0, 1, 31, 32, 31, 1};
    for (int k = 0; k < 12; k++) EXPECT_EQ(grid.triangles[k / 3].index[k % 3], first[k]) << k;
    // The second cell is the first moved one column; the last cell closes at vertex 960.
    EXPECT_EQ(grid.triangles[4].index[0], 32);
    EXPECT_EQ(grid.triangles[4].index[2], 1);
    const MeshTriangle &last = grid.triangles[3599];
    EXPECT_EQ(last.index[0], 960);
    EXPECT_EQ(last.index[1], 959);
    EXPECT_EQ(last.index[2], 929);
}

TEST(GridMesh, BadSizesAreRefusedWithoutWriting) {
    GridVertex vertex{};
    MeshTriangle triangle{};
    EXPECT_NE(BuildGridMesh(&vertex, &triangle, 0, 5), 0);
    EXPECT_NE(BuildGridMesh(&vertex, &triangle, 5, -1), 0);
    EXPECT_NE(BuildGridMesh(&vertex, &triangle, 200, 200), 0);  // past 16-bit indices
    EXPECT_NE(BuildGridMesh(nullptr, &triangle, 1, 1), 0);
    EXPECT_NE(ComputeGridNormals(&vertex, &triangle, 0, 1), 0);
    EXPECT_NE(AnimateWave(nullptr, &triangle), 0);
    EXPECT_EQ(vertex.x, 0.0f);
    EXPECT_EQ(triangle.index[0], 0);
}

TEST(GridNormals, FlatGridPointsUpEverywhere) {
    for (auto [columns, rows] : {std::pair{30, 30}, {1, 1}, {3, 2}}) {
        Grid grid = MakeGrid(columns, rows);
        ASSERT_EQ(ComputeGridNormals(grid.vertices.data(), grid.triangles.data(), columns, rows),
                  0);
        for (const GridVertex &vertex : grid.vertices) {
            EXPECT_EQ(vertex.nx, 0.0f);
            EXPECT_EQ(vertex.ny, 1.0f);
            EXPECT_EQ(vertex.nz, 0.0f);
        }
    }
}

// In a 1 x 1 grid the near-left corner (vertex 0) and the far-right one (vertex 3) each
// touch one face. Stretching the grid along x to width w makes that face's normal
// (0, w, 0), so the corner's sum has length w, which is divided by w rounded.
TEST(GridNormals, SumsAreDividedByTheirRoundedLength) {
    struct Case {
        float width;
        float ny;
    };
    const Case cases[] = {
        {2.5f, 1.25f},  // 2.5 rounds to 2 (ties to even)
        {1.4f, 1.4f},   // 1.4 rounds to 1
        {0.4f, 0.0f},   // 0.4 rounds to 0: a zero normal
        {1.5f, 0.75f},  // 1.5 rounds to 2
        {0.5f, 0.0f},   // 0.5 rounds to 0
        {3.0f, 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        Grid grid = MakeGrid(1, 1);
        grid.vertices[1].x = c.width;
        grid.vertices[3].x = c.width;
        ASSERT_EQ(ComputeGridNormals(grid.vertices.data(), grid.triangles.data(), 1, 1), 0);
        for (int corner : {0, 3}) {
            EXPECT_EQ(grid.vertices[corner].nx, 0.0f);
            EXPECT_FLOAT_EQ(grid.vertices[corner].ny, c.ny);
            EXPECT_EQ(grid.vertices[corner].nz, 0.0f);
        }
    }
}

TEST(GridNormals, SlopedGridLeansAgainstTheSlope) {
    // Heights rising by 1 per column: every face normal is (-1, 1, 0); an inner vertex of
    // a 2 x 2 grid sums six faces, (-6, 6, 0), of length 8.49, divided by 8.
    Grid grid = MakeGrid(2, 2);
    for (GridVertex &vertex : grid.vertices) vertex.y = vertex.x;
    ASSERT_EQ(ComputeGridNormals(grid.vertices.data(), grid.triangles.data(), 2, 2), 0);
    const GridVertex &centre = grid.vertices[4];
    EXPECT_FLOAT_EQ(centre.nx, -0.75f);
    EXPECT_FLOAT_EQ(centre.ny, 0.75f);
    EXPECT_EQ(centre.nz, 0.0f);
}

class WaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        grid = MakeGrid(30, 30);
        WavePhase = 0.0f;
        WaveColumnFactor = 5.0f;
        WaveRowFactor = 9.0f;
        WaveAmplitude = 2.0f;
    }
    float Height(int column, int row) const { return grid.vertices[row * WaveSide + column].y; }
    Grid grid;
};

TEST_F(WaveTest, HeightsFollowTheSine) {
    ASSERT_EQ(AnimateWave(grid.vertices.data(), grid.triangles.data()), 0);
    struct Case {
        int column, row;
        float height;
    };
    const Case cases[] = {
        {0, 0, 0.0f},  {18, 0, 2.0f},        {30, 0, 1.0f}, {6, 0, 1.0f},
        {0, 10, 2.0f}, {30, 30, 1.7320508f}, {0, 20, 0.0f},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(Height(c.column, c.row), c.height, 1e-5f) << c.column << "," << c.row;
    // Row 0 rises up to column 18 and falls after it.
    for (int i = 1; i <= 18; i++) EXPECT_GT(Height(i, 0), Height(i - 1, 0)) << i;
    for (int i = 19; i <= 30; i++) EXPECT_LT(Height(i, 0), Height(i - 1, 0)) << i;
}

TEST_F(WaveTest, OnlyHeightsAndNormalsChange) {
    WavePhase = 123.0f;
    ASSERT_EQ(AnimateWave(grid.vertices.data(), grid.triangles.data()), 0);
    Grid flat = MakeGrid(30, 30);
    for (int index = 0; index < WaveSide * WaveSide; index++) {
        const GridVertex &a = grid.vertices[index];
        const GridVertex &b = flat.vertices[index];
        ASSERT_EQ(a.x, b.x);
        ASSERT_EQ(a.z, b.z);
        ASSERT_EQ(a.u, b.u);
        ASSERT_EQ(a.v, b.v);
        // A rippled surface still has normals close to unit length, mostly upward.
        float length = std::sqrt(a.nx * a.nx + a.ny * a.ny + a.nz * a.nz);
        ASSERT_GT(a.ny, 0.0f) << index;
        ASSERT_NEAR(length, 1.0f, 0.5f) << index;
    }
}

}  // namespace
