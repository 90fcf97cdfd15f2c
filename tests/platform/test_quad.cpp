// test_quad.cpp - textured quads: sampling, colour key, blending, batches and slots.
#include "tests/param_names.h"
#include "tests/platform/platform_fixture.h"

namespace {

// A texture sprite whose pixel (x, y) is given by a function.
template <typename Pixel>
void PatternTexture(int slot, int width, int height, Pixel pixel) {
    ASSERT_NE(MakeSprite(slot, width, height, TextureMode), 0);
    ASSERT_NE(StartPaint(SpriteTarget(slot)), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) PutPixel(x, y, pixel(x, y));
    StopPaint();
}

struct BlendCase {
    int source, destination, alpha;
    uint32_t texel, screen, expect;  // colour form
};

class QuadBlends : public PlatformTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(QuadBlends, ChannelArithmeticSaturates) {
    const BlendCase &c = GetParam();
    PatternTexture(1, 1, 1, [&](int, int) { return c.texel; });
    ASSERT_NE(MakeQuad(1, 1), 0);
    ClearBackBuffer(c.screen);
    ASSERT_NE(BeginQuads(), 0);
    SetQuadBlend(c.source, c.destination);
    DrawQuad(1, 10, 10, c.alpha);
    EndQuads();
    EXPECT_EQ(ScreenPixel(10, 10), c.expect);
    EXPECT_EQ(ScreenPixel(11, 10), c.screen);
}

// A case's name: its two factors by their names in platform.h, and its alpha.
std::string BlendCaseName(const ::testing::TestParamInfo<BlendCase> &info) {
    static const char *const Factors[] = {"Zero",
                                          "One",
                                          "SourceColour",
                                          "InverseSourceColour",
                                          "SourceAlpha",
                                          "InverseSourceAlpha",
                                          "DestinationAlpha",
                                          "InverseDestinationAlpha",
                                          "DestinationColour",
                                          "InverseDestinationColour"};  // from BlendZero (1) on
    const BlendCase &c = info.param;
    std::string name = Factors[c.source - 1];
    name.append("_").append(Factors[c.destination - 1]);
    return name + NumberInName("_Alpha", c.alpha);
}

INSTANTIATE_TEST_SUITE_P(Factors, QuadBlends,
                         ::testing::Values(
                             // (source alpha, inverse source alpha): a mix, rounded per channel.
                             BlendCase{5, 6, 255, 0x102030, 0xF0E0D0, 0x102030},
                             BlendCase{5, 6, 0, 0x102030, 0xF0E0D0, 0xF0E0D0},
                             BlendCase{5, 6, 128, 0xFF0000, 0x0000FF, 0x80007F},
                             // (source alpha, one): adds the weighted texel, saturating.
                             BlendCase{5, 2, 128, 0x204080, 0x10F0F0, 0x20FFFF},
                             BlendCase{5, 2, 255, 0x808080, 0x808080, 0xFFFFFF},
                             // (one, destination alpha): destination alpha reads 255, so it adds.
                             BlendCase{2, 7, 255, 0x102030, 0x203040, 0x305070},
                             BlendCase{2, 7, 0, 0x90A0B0, 0x90A0B0, 0xFFFFFF},
                             // The rest of the table.
                             BlendCase{1, 2, 255, 0xFFFFFF, 0x123456, 0x123456},
                             BlendCase{2, 1, 255, 0x123456, 0xFFFFFF, 0x123456},
                             BlendCase{3, 1, 255, 0x80FF10, 0, 0x40FF01},
                             BlendCase{4, 1, 255, 0x80FF10, 0, 0x40000F},
                             BlendCase{2, 8, 255, 0x102030, 0xFFFFFF, 0x102030},
                             BlendCase{9, 1, 255, 0x80FF10, 0x8080FF, 0x408010},
                             BlendCase{10, 2, 255, 0x80FF10, 0x0080FF, 0x80FFFF},
                             BlendCase{1, 3, 255, 0x80FF10, 0x808080, 0x408008},
                             BlendCase{1, 4, 255, 0x80FF10, 0x808080, 0x400078}),
                         BlendCaseName);

TEST_F(PlatformTest, QuadAtTextureSizeCopiesItExactlyUnderBothFilters) {
    auto texel = [](int x, int y) { return uint32_t(0x010101 * (1 + x * 13 + y * 7) & 0xFFFFFF); };
    PatternTexture(2, 16, 12, texel);
    ASSERT_NE(MakeQuad(2, 2), 0);
    for (int filtering : {1, 0}) {
        SetQuadFiltering(filtering);
        ClearBackBuffer(0);
        BeginQuads();
        SetQuadBlend(BlendOne, BlendZero);
        DrawQuad(2, 100, 50);
        EndQuads();
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) ASSERT_EQ(ScreenPixel(100 + x, 50 + y), texel(x, y));
    }
    SetQuadFiltering(1);
}

TEST_F(PlatformTest, BlackTexelsAreNeverDrawn) {
    // A checkerboard of black and white; stretched, shrunk and at its own size, under
    // both filters, the screen's blue shows through and no darkened mix appears.
    PatternTexture(3, 8, 8, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0u; });
    ASSERT_NE(MakeQuad(3, 3), 0);
    for (int filtering : {0, 1})
        for (int size : {8, 5, 21}) {
            SetQuadFiltering(filtering);
            ClearBackBuffer(0xFF0000);
            ResizeQuad(3, size, size);
            BeginQuads();
            SetQuadBlend(BlendOne, BlendZero);
            DrawQuad(3, 0, 0);
            EndQuads();
            int blue = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    uint32_t c = ScreenPixel(x, y);
                    ASSERT_TRUE(c == 0xFF0000u || c == 0xFFFFFFu) << std::hex << c;
                    blue += c == 0xFF0000u;
                }
            if (!filtering) {
                EXPECT_GT(blue, 0);
            }
        }
    SetQuadFiltering(1);
}

TEST_F(PlatformTest, BilinearStretchKeepsKeyedEdgesFreeOfFringes) {
    // A red disc-like block on black, stretched 3x: every drawn pixel is pure red.
    PatternTexture(4, 4, 4, [](int x, int y) {
        return x >= 1 && x <= 2 && y >= 1 && y <= 2 ? 0x0000FFu : 0u;
    });
    ASSERT_NE(MakeQuad(4, 4), 0);
    ResizeQuad(4, 12, 12);
    ClearBackBuffer(0x00FF00);
    BeginQuads();
    DrawQuad(4, 0, 0);
    EndQuads();
    int red = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            uint32_t c = ScreenPixel(x, y);
            ASSERT_TRUE(c == 0x0000FFu || c == 0x00FF00u) << std::hex << c;
            red += c == 0x0000FFu;
        }
    EXPECT_GT(red, 16);
    // A smooth gradient stretched bilinearly lies between its neighbours.
    PatternTexture(5, 2, 1, [](int x, int) { return x ? 0x0000C8u : 0x000064u; });
    ASSERT_NE(MakeQuad(5, 5), 0);
    ResizeQuad(5, 4, 1);
    BeginQuads();
    SetQuadBlend(BlendOne, BlendZero);
    DrawQuad(5, 0, 20);
    EndQuads();
    // Pixel centres 0.5..3.5 map to texel coordinates -0.25, 0.25, 0.75, 1.25.
    EXPECT_EQ(ScreenPixel(0, 20), 0x64u);
    EXPECT_EQ(ScreenPixel(1, 20), 0x7Du);
    EXPECT_EQ(ScreenPixel(2, 20), 0xAFu);
    EXPECT_EQ(ScreenPixel(3, 20), 0xC8u);
}

TEST_F(PlatformTest, QuadsAreClippedToTheDrawingBuffer) {
    PatternTexture(6, 10, 10, [](int, int) { return 0xFFFFFFu; });
    ASSERT_NE(MakeQuad(6, 6), 0);
    ResizeQuad(6, 40, 40);
    BeginQuads();
    for (auto [x, y] :
         {std::pair{-20, -20}, {620, 460}, {-20, 460}, {620, -20}, {-100, 0}, {640, 0}})
        DrawQuad(6, x, y);
    EndQuads();
    EXPECT_EQ(ScreenPixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(ScreenPixel(19, 19), 0xFFFFFFu);
    EXPECT_EQ(ScreenPixel(20, 20), 0u);
    EXPECT_EQ(ScreenPixel(639, 479), 0xFFFFFFu);
    // Into a redirected sprite: cut at the sprite.
    ASSERT_NE(MakeSprite(7, 5, 5), 0);
    RedirectDisplay(7);
    BeginQuads();
    DrawQuad(6, 2, 2);
    EndQuads();
    RedirectDisplay(-1);
    StartPaint(SpriteTarget(7));
    EXPECT_EQ(ReadPixel(1, 1), 0u);
    EXPECT_EQ(ReadPixel(4, 4), 0xFFFFFFu);
    StopPaint();
}

TEST_F(PlatformTest, QuadsNeedTextureSpritesAndABatch) {
    PatternTexture(8, 2, 2, [](int, int) { return 0xFFFFFFu; });
    SolidSprite(9, 2, 2, 0xFFFFFF);  // plain sprite
    EXPECT_EQ(MakeQuad(1, 9), 0);
    EXPECT_EQ(MakeQuad(1, 10), 0);
    EXPECT_EQ(MakeQuad(SlotCount, 8), 0);
    ASSERT_NE(MakeQuad(1, 8), 0);
    DrawQuad(1, 0, 0);  // outside a batch: nothing
    EXPECT_EQ(ScreenPixel(0, 0), 0u);
    BeginQuads();
    DrawQuad(2, 0, 0);  // empty quad slot
    DrawQuad(-1, 0, 0);
    ResizeQuad(1, 0, 0);
    DrawQuad(1, 0, 0);  // zero size
    EndQuads();
    EXPECT_EQ(ScreenPixel(0, 0), 0u);
}

TEST_F(PlatformTest, QuadSeesPaintIntoItsSpriteAndOutlivesIt) {
    ASSERT_NE(MakeSprite(10, 4, 4, TextureMode), 0);
    ASSERT_NE(MakeQuad(3, 10), 0);
    // Painting after MakeQuad shows: the quad uses the sprite's surface, not a copy.
    StartPaint(SpriteTarget(10));
    FillBox(0, 0, 4, 4, 0x00FF00);
    StopPaint();
    BeginQuads();
    SetQuadBlend(BlendOne, BlendZero);
    DrawQuad(3, 0, 0);
    ReleaseSprite(10);
    DrawQuad(3, 10, 0);  // the released sprite's surface lives on with the quad
    EndQuads();
    EXPECT_EQ(ScreenPixel(3, 3), 0x00FF00u);
    EXPECT_EQ(ScreenPixel(13, 3), 0x00FF00u);
    // Remaking sprite and quad every frame, as the credits do, holds one of each.
    for (int frame = 0; frame < 100; ++frame) {
        ASSERT_NE(MakeSprite(10, 64, 64, TextureMode), 0);
        ASSERT_NE(MakeQuad(3, 10), 0);
    }
}

TEST_F(PlatformTest, BeginQuadsResetsTheBlend) {
    PatternTexture(11, 1, 1, [](int, int) { return 0x404040u; });
    ASSERT_NE(MakeQuad(4, 11), 0);
    ClearBackBuffer(0x404040);
    BeginQuads();
    SetQuadBlend(BlendOne, BlendOne);
    EndQuads();
    BeginQuads();  // back to (source alpha, inverse source alpha)
    DrawQuad(4, 0, 0, 255);
    EndQuads();
    EXPECT_EQ(ScreenPixel(0, 0), 0x404040u);
}

}  // namespace
