// carried_data_test.cpp - the cube mesh block and the colour bar table.
#include <gtest/gtest.h>

#include <cstring>

#include "assets/pictures.h"

namespace {

// Checks two blocks of constant data against values written out here. The mesh block is read by
// byte offset: 24 vertices of 36 bytes fill bytes 0..863, then six faces of six 16-bit indices
// fill 864..935. The bar table is read as rows of 16 colours, three of them compared exactly and
// 30 tested for their shape. FloatAt serves the vertex tests and expects an offset with four bytes
// left in the block.
float FloatAt(size_t offset) {
    float f;
    // Copying the bytes avoids reading a float through a byte pointer, which the language's
    // aliasing and alignment rules do not allow.
    std::memcpy(&f, CubeMeshBlock + offset, 4);
    return f;
}

// Texture coordinates come in thirds, so each cube face shows one cell of a three by three grid.
const float A = 1.0f / 3.0f;  // 0.333333343
const float B = 2.0f / 3.0f;  // 0.666666687

// x y z nx ny nz u v of the 24 vertices.
const float CubeVertices[24][8] = {
    {-0.5f, 0.5f, -0.5f, 0, 1, 0, 0, 0},   {0.5f, 0.5f, -0.5f, 0, 1, 0, A, 0},
    {0.5f, 0.5f, 0.5f, 0, 1, 0, A, A},     {-0.5f, 0.5f, 0.5f, 0, 1, 0, 0, A},
    {-0.5f, -0.5f, 0.5f, 0, -1, 0, A, A},  {0.5f, -0.5f, 0.5f, 0, -1, 0, B, A},
    {0.5f, -0.5f, -0.5f, 0, -1, 0, B, B},  {-0.5f, -0.5f, -0.5f, 0, -1, 0, A, B},
    {-0.5f, 0.5f, 0.5f, 0, 0, 1, A, 0},    {0.5f, 0.5f, 0.5f, 0, 0, 1, B, 0},
    {0.5f, -0.5f, 0.5f, 0, 0, 1, B, A},    {-0.5f, -0.5f, 0.5f, 0, 0, 1, A, A},
    {0.5f, 0.5f, -0.5f, 0, 0, -1, A, B},   {-0.5f, 0.5f, -0.5f, 0, 0, -1, B, B},
    {-0.5f, -0.5f, -0.5f, 0, 0, -1, B, 1}, {0.5f, -0.5f, -0.5f, 0, 0, -1, A, 1},
    {-0.5f, 0.5f, -0.5f, -1, 0, 0, 0, A},  {-0.5f, 0.5f, 0.5f, -1, 0, 0, A, A},
    {-0.5f, -0.5f, 0.5f, -1, 0, 0, A, B},  {-0.5f, -0.5f, -0.5f, -1, 0, 0, 0, B},
    {0.5f, 0.5f, 0.5f, 1, 0, 0, B, A},     {0.5f, 0.5f, -0.5f, 1, 0, 0, 1, A},
    {0.5f, -0.5f, -0.5f, 1, 0, 0, 1, B},   {0.5f, -0.5f, 0.5f, 1, 0, 0, B, B},
};

}  // namespace

TEST(CubeMeshBlock, VerticesHoldTheListedValues) {
    EXPECT_EQ(CubeMeshBlockSize, 936u);
    for (int v = 0; v < 24; v++) {
        SCOPED_TRACE(v);
        size_t base = 36u * v;
        // Byte offsets of the eight floats inside a vertex. The jump from 20 to 28 leaves out the
        // four colour bytes at 24, which are checked separately below.
        const int fields[8] = {0, 4, 8, 12, 16, 20, 28, 32};
        for (int f = 0; f < 8; f++)
            EXPECT_EQ(FloatAt(base + fields[f]), CubeVertices[v][f]) << "field " << f;
        uint32_t colour;
        std::memcpy(&colour, CubeMeshBlock + base + 24, 4);
        EXPECT_EQ(colour, 0u);
    }
}

TEST(CubeMeshBlock, ThirdsAreTheNearestFloats) {
    // Byte 36 + 28 is the u of vertex 1, and 36 * 5 + 28 that of vertex 5, which the table above
    // lists as A and B.
    EXPECT_EQ(FloatAt(36 + 28), 0.333333343f);
    EXPECT_EQ(FloatAt(36 * 5 + 28), 0.666666687f);
    // The same floats as stored, lowest byte first: 0x3eaaaaab and 0x3f2aaaab. This pins the exact
    // bits, not just a value that compares equal.
    const uint8_t third[4] = {0xab, 0xaa, 0xaa, 0x3e}, twoThirds[4] = {0xab, 0xaa, 0x2a, 0x3f};
    EXPECT_EQ(std::memcmp(CubeMeshBlock + 36 + 28, third, 4), 0);
    EXPECT_EQ(std::memcmp(CubeMeshBlock + 36 * 5 + 28, twoThirds, 4), 0);
}

TEST(CubeMeshBlock, TrianglesFollowTheFaces) {
    for (int f = 0; f < 6; f++) {
        // Each face owns four vertices in a row and is split into two triangles along its 0-2
        // diagonal. Face 0 gives 2 1 0 and 0 3 2; face 5 gives 22 21 20 and 20 23 22.
        const uint16_t expected[6] = {
            static_cast<uint16_t>(4 * f + 2), static_cast<uint16_t>(4 * f + 1),
            static_cast<uint16_t>(4 * f),     static_cast<uint16_t>(4 * f),
            static_cast<uint16_t>(4 * f + 3), static_cast<uint16_t>(4 * f + 2)};
        for (int i = 0; i < 6; i++) {
            // The last index, face 5 and i = 5, lies at 864 + 60 + 10 = 934, so its high byte is
            // the block's last, 935.
            size_t at = 864 + 12u * f + 2u * i;
            EXPECT_EQ(CubeMeshBlock[at] | (CubeMeshBlock[at + 1] << 8), expected[i])
                << "face " << f << " index " << i;
        }
    }
}

TEST(ColourBarTable, TheThreeShownBarsAreExact) {
    const struct {
        int bar;
        uint32_t colours[16];
    } bars[] = {
        {1,
         {0x000000, 0x030914, 0x061632, 0x092454, 0x0d3373, 0x104193, 0x144fb5, 0x185cd2, 0x1a65e7,
          0x185cd2, 0x144fb4, 0x114193, 0x0d3373, 0x0a2554, 0x051632, 0x030a15}},
        {4,
         {0x152516, 0x233e25, 0x315735, 0x3f6d43, 0x4d8652, 0x5b9f62, 0x67b56f, 0x70c478, 0x67b56e,
          0x5ba062, 0x4d8752, 0x3e6d43, 0x325635, 0x243e26, 0x152417, 0x080f0a}},
        {9,
         {0x211513, 0x372321, 0x4e302d, 0x633d39, 0x784c46, 0x8f5953, 0xa3665f, 0xb06e66, 0xa3655e,
          0x8f5a53, 0x794b46, 0x623d39, 0x4e312d, 0x372220, 0x211514, 0x0d0808}},
    };
    for (const auto &b : bars)
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(ColourBarTable[16 * b.bar + i], b.colours[i])
                << "bar " << b.bar << " entry " << i;
    // The colour value 0x1a65e7 is red e7, green 65, blue 1a.
    EXPECT_EQ(ColourBarTable[24] & 0xff, 0xe7u);
}

TEST(ColourBarTable, EveryBarRisesToAPeakAtEntrySevenOrEightAndFalls) {
    for (int bar = 0; bar < 30; bar++) {
        int brightness[16];
        for (int i = 0; i < 16; i++) {
            uint32_t c = ColourBarTable[16 * bar + i];
            EXPECT_EQ(c >> 24, 0u);
            // The plain sum of the three channels: 0x1a65e7 gives 231 + 101 + 26 = 358, against
            // 326 for its neighbour 0x185cd2.
            brightness[i] = static_cast<int>((c & 0xff) + ((c >> 8) & 0xff) + ((c >> 16) & 0xff));
        }
        int peak = 0;
        for (int i = 1; i < 16; i++)
            if (brightness[i] > brightness[peak]) peak = i;
        EXPECT_TRUE(peak == 7 || peak == 8) << "bar " << bar;
        for (int i = 1; i <= peak; i++)
            EXPECT_LT(brightness[i - 1], brightness[i]) << "bar " << bar;
        for (int i = peak + 1; i < 16; i++)
            EXPECT_GT(brightness[i - 1], brightness[i]) << "bar " << bar;
    }
}
