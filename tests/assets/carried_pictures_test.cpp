// carried_pictures_test.cpp - the carried pictures: BMP headers, sizes, depths and the properties the scenes rely on.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assets/pictures.h"

namespace {

// Checks the carried BMP files in two layers. The header tests read raw bytes with Read16 and
// Read32 and compare them with a catalogue kept here. The content tests first turn a picture into
// plain colours with Decode, then look at single pixels through At or at the black part of a
// rectangle through BlackShare. Black matters because a value of exactly 0 is what the tests count
// as open or empty area, while near-black must stay distinct from it.
uint32_t Read32(const uint8_t *p) {
    // The top byte is cast before the shift, since 128 or more shifted by 24 would overflow a
    // signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Read16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

struct CatalogueEntry {
    int slot;
    int width;
    int height;
    int bits;
};

// Rows follow the storage order, not the slot order: 4 stands before 3. The order test compares
// them index by index, so a new picture needs its row at the same position.
const CatalogueEntry Catalogue[] = {
    {1, 640, 480, 24},  {2, 640, 205, 24},  {4, 640, 480, 24},  {3, 640, 480, 24},
    {11, 1056, 32, 8},  {12, 1056, 32, 8},  {13, 1056, 32, 8},  {14, 1056, 32, 8},
    {16, 640, 480, 24}, {17, 640, 480, 24}, {18, 85, 85, 24},   {19, 256, 256, 24},
    {35, 51, 59, 8},    {36, 158, 101, 8},  {42, 1777, 48, 24}, {44, 640, 480, 24},
    {45, 148, 360, 24}, {47, 16, 16, 32},   {48, 8, 8, 24},     {49, 160, 120, 24},
    {50, 640, 480, 24},
};

// A picture decoded to colours (red + green * 256 + blue * 65536), top row first.
struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> colours;
    // There is no range check; callers must keep x and y inside the picture.
    uint32_t At(int x, int y) const { return colours[static_cast<size_t>(y) * width + x]; }
};

// Handles the three depths in the catalogue: 8 bits through the palette, 24 and 32 bits directly.
// A missing block, or one shorter than the 54 header bytes, gives a picture of size 0 by 0.
Decoded Decode(int picture) {
    CarriedBlock block = PictureBytes(picture);
    Decoded d;
    if (block.bytes == nullptr || block.size < 54) return d;
    const uint8_t *b = block.bytes;
    d.width = static_cast<int>(Read32(b + 18));
    d.height = static_cast<int>(Read32(b + 22));
    int bits = Read16(b + 28);
    uint32_t offset = Read32(b + 10);
    // BMP rows are filled up to a multiple of four bytes: 1777 pixels of 24 bits take 5331 bytes,
    // stored as 5332.
    size_t stride = (static_cast<size_t>(d.width) * bits / 8 + 3) / 4 * 4;
    d.colours.resize(static_cast<size_t>(d.width) * d.height);
    for (int y = 0; y < d.height; y++) {
        // The file stores the bottom row first, so y = 0 reads the last stored row.
        const uint8_t *row = b + offset + stride * static_cast<size_t>(d.height - 1 - y);
        for (int x = 0; x < d.width; x++) {
            // An 8-bit pixel is an index into the palette of four-byte entries that starts right
            // after the headers. For 32 bits the step is four bytes, and the fourth is ignored.
            const uint8_t *p =
                bits == 8 ? b + 54 + 4 * row[x] : row + static_cast<size_t>(x) * (bits / 8);
            // Both palette entries and pixels are stored blue, green, red; the result has red
            // lowest.
            d.colours[static_cast<size_t>(y) * d.width + x] = p[2] | (p[1] << 8) | (p[0] << 16);
        }
    }
    return d;
}

// The rectangle excludes x1 and y1 and must lie inside the picture. Only colour 0 counts as black,
// and an empty rectangle gives 0.0 instead of dividing by zero.
double BlackShare(const Decoded &d, int x0, int y0, int x1, int y1) {
    long black = 0, all = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            all++;
            if (d.At(x, y) == 0) black++;
        }
    return all ? static_cast<double>(black) / all : 0.0;
}

}  // namespace

TEST(CarriedPictures, StorageOrderMatchesCatalogue) {
    for (int i = 0; i < CarriedPictureCount; i++) EXPECT_EQ(CarriedPictures[i], Catalogue[i].slot);
    // Slots that carry no picture, even a negative one, must answer with an empty block; Decode
    // relies on the null pointer.
    EXPECT_EQ(PictureBytes(0).bytes, nullptr);
    EXPECT_EQ(PictureBytes(5).bytes, nullptr);
    EXPECT_EQ(PictureBytes(-1).size, 0u);
}

TEST(CarriedPictures, HeadersGiveSizeDepthAndOffset) {
    for (const CatalogueEntry &e : Catalogue) {
        SCOPED_TRACE(e.slot);
        CarriedBlock block = PictureBytes(e.slot);
        ASSERT_NE(block.bytes, nullptr);
        const uint8_t *b = block.bytes;
        // An 8-bit file has 256 palette entries of four bytes between headers and pixels: 54 +
        // 1024 = 1078.
        uint32_t offset = e.bits == 8 ? 1078 : 54;
        size_t stride = (static_cast<size_t>(e.width) * e.bits / 8 + 3) / 4 * 4;
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(Read32(b + 2), block.size);
        EXPECT_EQ(Read32(b + 6), 0u);  // two reserved zeros
        EXPECT_EQ(Read32(b + 10), offset);
        EXPECT_EQ(Read32(b + 14), 40u);
        EXPECT_EQ(static_cast<int>(Read32(b + 18)), e.width);
        EXPECT_EQ(static_cast<int>(Read32(b + 22)), e.height);  // positive: bottom row first
        EXPECT_EQ(Read16(b + 26), 1);
        EXPECT_EQ(Read16(b + 28), e.bits);
        EXPECT_EQ(Read32(b + 30), 0u);
        // Nothing may follow the pixels. Picture 35 comes to 1078 + 52 * 59 = 4146 bytes.
        EXPECT_EQ(block.size, offset + stride * e.height);
    }
}

TEST(CarriedPictures, EightBitRowsArePaddedToFourBytes) {
    // 51 pixels are stored as 52 bytes a row, 158 as 160; the fill bytes are zero.
    const struct {
        int slot, width, stride;
    } cases[] = {{35, 51, 52}, {36, 158, 160}, {11, 1056, 1056}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.slot);
        CarriedBlock block = PictureBytes(c.slot);
        int height = static_cast<int>(Read32(block.bytes + 22));
        EXPECT_EQ(block.size, 1078u + static_cast<size_t>(c.stride) * height);
        // Strip 11 needs no fill, since 1056 is already a multiple of four, so its inner loop
        // never runs and only the size is tested.
        for (int row = 0; row < height; row++)
            for (int x = c.width; x < c.stride; x++)
                EXPECT_EQ(block.bytes[1078 + row * c.stride + x], 0);
    }
}

TEST(CarriedPictures, CoverIsOneFlatColourWithoutBlack) {
    Decoded cover = Decode(PictureCover);
    // Red 168, green 177, blue 187, packed the way Decode packs them.
    const uint32_t flat = 168 + 177 * 256 + 187 * 65536;
    for (uint32_t c : cover.colours) ASSERT_EQ(c, flat);
}

TEST(CarriedPictures, BandHasNoBlackPixel) {
    Decoded band = Decode(PictureBand);
    EXPECT_EQ(BlackShare(band, 0, 0, 640, 205), 0.0);
}

TEST(CarriedPictures, TileStripsLieOnTheirBackgrounds) {
    const uint32_t violet = 4 + 2 * 256 + 4 * 65536;
    const struct {
        int slot;
        uint32_t background;
    } cases[] = {{PictureTilesA, 0},
                 {PictureTilesB, violet},
                 {PictureTilesC, violet},
                 {PictureTilesD, violet}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.slot);
        Decoded strip = Decode(c.slot);
        long background = 0, black = 0;
        for (uint32_t colour : strip.colours) {
            if (colour == c.background) background++;
            if (colour == 0) black++;
        }
        // The background is the commonest colour and frames every tile's corners.
        EXPECT_GT(background, static_cast<long>(strip.colours.size()) / 5);
        // The strip holds 33 cells of 32 pixels; only the top left pixel of each is looked at.
        for (int t = 0; t < 33; t++) EXPECT_EQ(strip.At(32 * t, 0), c.background) << "tile " << t;
        if (c.background != 0) {
            EXPECT_EQ(black, 0);  // near-black, never black
        }
        // Each of the 32 shown tiles has something on it.
        for (int t = 0; t < 32; t++) {
            long lit = 0;
            // Each comparison adds 1 for a pixel off the background, out of 1024 in a tile.
            for (int y = 0; y < 32; y++)
                for (int x = 0; x < 32; x++) lit += strip.At(32 * t + x, y) != c.background;
            EXPECT_GT(lit, 40) << "tile " << t;
        }
    }
}

TEST(CarriedPictures, OverlaysAreBlackWhereTheScenesShowThrough) {
    // The spin overlay lets the cube square through at x 110..349 on every row, and is
    // about half black.
    Decoded spin = Decode(PictureSpinOverlay);
    // Comparing with exactly 1.0 is sound here: when every pixel is black, a count is divided by
    // itself. One lit pixel makes it smaller.
    EXPECT_EQ(BlackShare(spin, 110, 0, 350, 480), 1.0);
    double spinBlack = BlackShare(spin, 0, 0, 640, 480);
    EXPECT_GT(spinBlack, 0.40);
    EXPECT_LT(spinBlack, 0.62);
    // The frame: solid top band of 70 rows, the bars' field x 182..458, y 89..479 open,
    // about two thirds black overall.
    Decoded frame = Decode(PictureFrame);
    EXPECT_EQ(BlackShare(frame, 0, 0, 640, 70), 0.0);
    // The end values are one past the field's last column 458 and last row 479.
    EXPECT_EQ(BlackShare(frame, 182, 89, 459, 480), 1.0);
    double frameBlack = BlackShare(frame, 0, 0, 640, 480);
    EXPECT_GT(frameBlack, 0.58);
    EXPECT_LT(frameBlack, 0.75);
}

TEST(CarriedPictures, TitleDotIsAVisibleDiscWithZeroFourthBytes) {
    CarriedBlock block = PictureBytes(PictureTitleDot);
    // Byte 57 is the fourth byte of the first pixel, and each later one lies four further on.
    for (size_t i = 54 + 3; i < block.size; i += 4) ASSERT_EQ(block.bytes[i], 0) << i;
    Decoded dot = Decode(PictureTitleDot);
    EXPECT_EQ(dot.At(0, 0), 0u);
    EXPECT_EQ(dot.At(15, 0), 0u);
    EXPECT_EQ(dot.At(0, 15), 0u);
    EXPECT_EQ(dot.At(15, 15), 0u);
    EXPECT_NE(dot.At(7, 7), 0u);
    EXPECT_NE(dot.At(8, 8), 0u);
    EXPECT_LT(BlackShare(dot, 0, 0, 16, 16), 0.4);
}

TEST(CarriedPictures, GreetDotIsWhiteWithAGreyRimOnBlack) {
    Decoded dot = Decode(PictureGreetDot);
    EXPECT_EQ(dot.At(0, 0), 0u);
    // The picture is 8 by 8, so this is the corner opposite (0, 0), while (4, 4) lies next to the
    // true middle.
    EXPECT_EQ(dot.At(7, 7), 0u);
    uint32_t centre = dot.At(4, 4);
    EXPECT_GT(centre & 0xff, 0xe0u);
    EXPECT_GT((centre >> 16) & 0xff, 0xe0u);
    uint32_t rim = dot.At(4, 1);
    // The rim's red must fall strictly between 48 and 224, which keeps it apart from both the
    // black ground and the white centre.
    EXPECT_GT(rim & 0xff, 0x30u);
    EXPECT_LT(rim & 0xff, 0xe0u);
}

TEST(CarriedPictures, FontStripHasLettersOnBlackAndABlankCell) {
    Decoded font = Decode(PictureFontStrip);
    // Cell 36, the last of the 37, covers x 1728..1775 and is the blank one.
    EXPECT_EQ(BlackShare(font, 48 * 36, 0, 48 * 37, 48), 1.0);
    // The width is 37 * 48 + 1 = 1777, which leaves this single column after the cells; it must be
    // black too.
    EXPECT_EQ(BlackShare(font, 1776, 0, 1777, 48), 1.0);
    for (int cell = 0; cell < 26; cell++) {
        double black = BlackShare(font, 48 * cell, 0, 48 * cell + 48, 48);
        // A cell has 2304 pixels, so these limits ask for at least 162 lit ones and leave more
        // than 30 percent black. An empty cell or a filled block would fail.
        EXPECT_LT(black, 0.93) << "cell " << cell;
        EXPECT_GT(black, 0.3) << "cell " << cell;
        EXPECT_EQ(font.At(48 * cell, 0), 0u) << "cell " << cell;
    }
}

TEST(CarriedPictures, DotSourceIsMostlyColoured) {
    Decoded dots = Decode(PictureDotSource);
    EXPECT_LT(BlackShare(dots, 0, 0, 51, 59), 0.15);
}
