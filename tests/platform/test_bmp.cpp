// test_bmp.cpp - pictures into sprites and images: row order, padding, palettes, bit
// depths, the colour key, and refusal of malformed pictures.
#include <cstring>

#include "tests/param_names.h"
#include "tests/platform/bmp_builder.h"
#include "tests/platform/platform_fixture.h"

namespace {

// A colour that differs for every pixel of a small picture and is never black.
uint32_t Ramp(int x, int y) { return uint32_t(0x000001 + x * 0x000103 + y * 0x010000) & 0xFFFFFF; }

// Every pixel of a sprite or image slot against a function.
template <typename Pixel>
void ExpectPixels(PaintTarget target, int width, int height, Pixel expect) {
    // A failed assertion here returns from this helper only, so the calling test goes on. A
    // painting left open that way is ended by the fixture's TearDown at the latest.
    ASSERT_NE(StartPaint(target), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) ASSERT_EQ(ReadPixel(x, y), expect(x, y)) << x << "," << y;
    StopPaint();
}

class PalettePictures : public PlatformTest, public ::testing::WithParamInterface<int> {};

TEST_P(PalettePictures, LoadUnshearedAndUpright) {
    // Rows of 51 and 158 pixels are stored as 52 and 160 bytes.
    int width = GetParam(), height = 7;
    auto index = [](int x, int y) { return uint32_t((x * 3 + y * 17) & 255); };
    // The three channels grow at different rates, so swapped colour bytes are noticed: pixel (1,
    // 1) has index 20 and colour 0x14283D, which is red 0x3D, green 0x28 and blue 0x14.
    auto colour = [](int i) { return uint32_t(i * 0x010203 + 1) & 0xFFFFFF; };
    std::vector<uint8_t> bmp = BuildBmp(width, height, 8, index, colour);
    ASSERT_NE(LoadSpriteBmp(1, bmp.data(), bmp.size(), 0), 0);
    EXPECT_EQ(SpriteWidthOf(1), width);
    EXPECT_EQ(SpriteHeightOf(1), height);
    ExpectPixels(SpriteTarget(1), width, height,
                 [&](int x, int y) { return colour(int(index(x, y))); });
    // The same bytes go through the image loader, which must agree with the sprite loader on row
    // order, fill bytes and palette.
    ASSERT_NE(LoadImageBmp(2, bmp.data(), bmp.size()), 0);
    ExpectPixels(ImageTarget(2), width, height,
                 [&](int x, int y) { return colour(int(index(x, y))); });
}

// Width 1 has three fill bytes in each row and width 4 has none. A loader that ignored the fill
// would shift each further row, by one pixel at width 51.
INSTANTIATE_TEST_SUITE_P(Widths, PalettePictures, ::testing::Values(51, 158, 1, 4),
                         ::testing::PrintToStringParamName());

class TrueColourPictures : public PlatformTest, public ::testing::WithParamInterface<int> {};

TEST_P(TrueColourPictures, LoadUpright) {
    int bits = GetParam();
    // 13 pixels take 39 bytes at 24 bits, stored as 40, and exactly 52 at 32 bits. The fourth byte
    // 0xAB is written only at 32 bits and must not turn up in the colours read back, which Ramp
    // keeps to 24 bits.
    std::vector<uint8_t> bmp = BuildBmp(13, 5, bits, Ramp, nullptr, 0xAB);
    ASSERT_NE(LoadSpriteBmp(3, bmp.data(), bmp.size(), TextureMode), 0);
    ExpectPixels(SpriteTarget(3), 13, 5, Ramp);
    EXPECT_NE(MakeQuad(1, 3), 0);
}

INSTANTIATE_TEST_SUITE_P(Bits, TrueColourPictures, ::testing::Values(24, 32),
                         ::testing::PrintToStringParamName());

TEST_F(PlatformTest, ThirtyTwoBitTextureWithZeroFourthBytesIsNotTransparent) {
    // A 16 x 16 disc whose corners are black; every fourth byte 0.
    auto disc = [](int x, int y) {
        // Doubling the coordinates puts the centre between pixels 7 and 8 without fractions, with
        // a radius of 8 pixels. Pixel (8, 8) gives 2 and is inside; the corner (0, 0) gives 450,
        // over 256, and is black.
        int dx = 2 * x - 15, dy = 2 * y - 15;
        return dx * dx + dy * dy <= 256 ? 0xC0E0FFu : 0u;
    };
    std::vector<uint8_t> bmp = BuildBmp(16, 16, 32, disc, nullptr, 0);
    ASSERT_NE(LoadSpriteBmp(47, bmp.data(), bmp.size(), TextureMode), 0);
    ASSERT_NE(MakeQuad(47, 47), 0);
    // A background that is not black lets a keyed-out corner be told from one drawn black.
    ClearBackBuffer(0x000080);
    BeginQuads();
    DrawQuad(47, 0, 0);
    EndQuads();
    EXPECT_EQ(ScreenPixel(8, 8), 0xC0E0FFu);  // drawn at full strength
    EXPECT_EQ(ScreenPixel(0, 0), 0x000080u);  // black corner keyed out
    // And a keyed blit skips only the black corners.
    ClearBackBuffer(0x000080);
    BlitKeyed(47, 100, 100);
    EXPECT_EQ(ScreenPixel(108, 108), 0xC0E0FFu);
    EXPECT_EQ(ScreenPixel(100, 100), 0x000080u);
}

TEST_F(PlatformTest, LoadingIntoAFilledSlotReplacesIt) {
    std::vector<uint8_t> small = BuildBmp(2, 3, 24, Ramp);
    std::vector<uint8_t> large = BuildBmp(9, 4, 24, Ramp);
    ASSERT_NE(LoadSpriteBmp(5, large.data(), large.size(), 0), 0);
    // Had this clip survived the second load, the 2 x 3 picture would report 1 x 2.
    SetSpriteClip(5, 1, 1, 2, 2);
    ASSERT_NE(LoadSpriteBmp(5, small.data(), small.size(), 0), 0);
    EXPECT_EQ(SpriteWidthOf(5), 2);  // the clip went with the old sprite
    EXPECT_EQ(SpriteHeightOf(5), 3);
}

// Malformed pictures: each case edits a good 8-bit or 24-bit picture.
struct BadCase {
    // Names the case through WordsInName and labels its failures, so descriptions must still
    // differ once only their letters and digits are left.
    const char *what;
    int bits;
    // Edits the bytes of the good picture in place and may shorten them; bits chooses which good
    // picture it gets.
    std::function<void(std::vector<uint8_t> &)> spoil;
};

// Writes the low byte first, as BMP fields are stored. There is no range check: the four bytes
// from at must already exist.
void Put32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// The good picture is 6 x 5. At 24 bits it has 20-byte rows and 154 bytes in all; at 8 bits it has
// 8-byte rows after a 1024-byte palette, 1118 bytes in all. Edits are sized against this: height 9
// needs 72 pixel bytes where there are 40, while height -4 would fit, so only its sign is wrong.
const BadCase BadCases[] = {
    {"empty", 24, [](std::vector<uint8_t> &b) { b.clear(); }},
    {"short header", 24, [](std::vector<uint8_t> &b) { b.resize(53); }},
    {"signature", 24, [](std::vector<uint8_t> &b) { b[1] = 'N'; }},
    {"info header too small", 24, [](std::vector<uint8_t> &b) { Put32(b, 14, 12); }},
    {"info header past the end", 24, [](std::vector<uint8_t> &b) { Put32(b, 14, 0x7FFFFFF0); }},
    {"zero width", 24, [](std::vector<uint8_t> &b) { Put32(b, 18, 0); }},
    {"negative width", 24, [](std::vector<uint8_t> &b) { Put32(b, 18, uint32_t(-5)); }},
    {"top-down (negative height)", 24, [](std::vector<uint8_t> &b) { Put32(b, 22, uint32_t(-4)); }},
    {"zero height", 24, [](std::vector<uint8_t> &b) { Put32(b, 22, 0); }},
    {"huge size", 24,
     [](std::vector<uint8_t> &b) {
         // Rows of 300000 bytes times 100000 make 30000000000 bytes, more than 32 bits can hold,
         // so a size check that wraps could let this through.
         Put32(b, 18, 100000);
         Put32(b, 22, 100000);
     }},
    {"two planes", 24, [](std::vector<uint8_t> &b) { b[26] = 2; }},
    {"16 bits", 24, [](std::vector<uint8_t> &b) { b[28] = 16; }},
    {"4 bits", 8, [](std::vector<uint8_t> &b) { b[28] = 4; }},
    {"run-length compressed", 8, [](std::vector<uint8_t> &b) { b[30] = 1; }},
    {"bit fields", 24, [](std::vector<uint8_t> &b) { b[30] = 3; }},
    {"pixels past the end", 24, [](std::vector<uint8_t> &b) { Put32(b, 10, uint32_t(b.size())); }},
    {"pixel offset huge", 24, [](std::vector<uint8_t> &b) { Put32(b, 10, 0xFFFFFFFF); }},
    {"pixels inside the header", 24, [](std::vector<uint8_t> &b) { Put32(b, 10, 20); }},
    {"pixels inside the palette", 8, [](std::vector<uint8_t> &b) { Put32(b, 10, 54 + 512); }},
    {"palette too long", 8, [](std::vector<uint8_t> &b) { Put32(b, 46, 257); }},
    {"last row cut", 24, [](std::vector<uint8_t> &b) { b.resize(b.size() - 4); }},
    {"palette cut", 8, [](std::vector<uint8_t> &b) { b.resize(300); }},
    {"taller than the bytes", 8, [](std::vector<uint8_t> &b) { Put32(b, 22, 9); }},
};

class BadPictures : public PlatformTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadPictures, LeaveTheSlotEmpty) {
    const BadCase &c = GetParam();
    // The palette is used only by the 8-bit cases, where the index is the low byte of Ramp.
    std::vector<uint8_t> good = BuildBmp(6, 5, c.bits, Ramp, [](int i) { return uint32_t(i + 1); });
    std::vector<uint8_t> bad = good;
    c.spoil(bad);
    // The slots held pictures before: a failed load releases them.
    ASSERT_NE(LoadSpriteBmp(7, good.data(), good.size(), TextureMode), 0);
    ASSERT_NE(LoadImageBmp(7, good.data(), good.size()), 0);
    // Copied to a buffer of exactly its size, so a read past the end is caught by sanitizers.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bad.size() + 1]);
    // The empty case is left out because data() of an empty vector may be null, which memcpy does
    // not allow even for zero bytes.
    if (!bad.empty()) std::memcpy(exact.get(), bad.data(), bad.size());
    EXPECT_EQ(LoadSpriteBmp(7, exact.get(), bad.size(), TextureMode), 0) << c.what;
    EXPECT_EQ(SpriteWidthOf(7), 0) << c.what;
    // Slot 7 held a sprite in texture mode just before, so a quad made here would mean that the
    // old sprite outlived the failed load.
    EXPECT_EQ(MakeQuad(7, 7), 0) << c.what;
    EXPECT_EQ(LoadImageBmp(7, exact.get(), bad.size()), 0) << c.what;
    EXPECT_EQ(StartPaint(ImageTarget(7)), 0) << c.what;
    BlitOpaque(7, 0, 0);
    EXPECT_EQ(ScreenPixel(0, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Malformed, BadPictures, ::testing::ValuesIn(BadCases),
                         [](const ::testing::TestParamInfo<BadCase> &info) {
                             // "run-length compressed" becomes RunLengthCompressed, as test names
                             // can't hold spaces or hyphens.
                             return WordsInName(info.param.what);
                         });

TEST_F(PlatformTest, NullBytesAndBadSlotsAreRefused) {
    // The picture itself is good, so in the two slot checks only the slot number can be the reason
    // for refusal.
    std::vector<uint8_t> good = BuildBmp(2, 2, 24, Ramp);
    EXPECT_EQ(LoadSpriteBmp(1, nullptr, 100, 0), 0);
    EXPECT_EQ(LoadSpriteBmp(-1, good.data(), good.size(), 0), 0);
    EXPECT_EQ(LoadImageBmp(SlotCount, good.data(), good.size()), 0);
}

}  // namespace
