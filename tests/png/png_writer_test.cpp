// png_writer_test.cpp - the tools' PNG writer: pictures read back as written, bad arguments and unwritable paths refused.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/temp_folder.h"
#include "tools/png/png_writer.h"

namespace {

// Builds small pictures with known bytes, passes them to the PNG writer and compares what libpng
// decodes from the result with what went in. The round-trip tests share one path: make the pixels
// and the expected bytes side by side, write under PathOf, then compare through ReadBack, which
// answers with an empty vector on failure and so never equals a real picture. The last two tests
// expect false instead, for bad arguments and for paths that cannot be opened. googletest builds a
// new fixture for each test, so each has its own folder object and file names need to be unique
// only within a test.
class PngWriter : public testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so no test writes to a path built on
    // an empty folder name.
    void SetUp() override { ASSERT_FALSE(folder.Path().empty()); }
    std::string PathOf(const char *name) const { return (folder.Path() / name).string(); }
    TempFolder folder{"png"};
};

// The file (or the PNG bytes in memory) read back in the given format (PNG_FORMAT_GRAY, _RGB or
// _RGBA); empty if it does not read, or is not width x height.
std::vector<uint8_t> ReadBack(const std::string &path, uint32_t format, int width, int height,
                              const std::vector<uint8_t> *inMemory = nullptr) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const int begun = inMemory != nullptr ? png_image_begin_read_from_memory(
                                                &image, inMemory->data(), inMemory->size())
                                          : png_image_begin_read_from_file(&image, path.c_str());
    if (begun == 0) return {};
    // Set after the begin call, which fills in the file's own format; changing it asks libpng to
    // convert. PNG_IMAGE_SIZE below depends on it, so the buffer must be sized after this line.
    image.format = format;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) return {};
    // Comparing bytes alone would not catch swapped sides: 7 x 5 and 5 x 7 in RGB both hold 105
    // bytes.
    if (image.width != static_cast<png_uint_32>(width) ||
        image.height != static_cast<png_uint_32>(height))
        return {};
    return bytes;
}

// Bytes that differ from pixel to pixel and channel to channel.
std::vector<uint8_t> Ramp(size_t count) {
    std::vector<uint8_t> bytes(count);
    // The second term breaks the repeat every 256 bytes that i * 37 alone would have: byte 0 is 0,
    // while byte 256 is 9472 + 1, which wraps to 1.
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + i / 251);
    return bytes;
}

}  // namespace

TEST_F(PngWriter, BytesReadBackAsWritten) {
    const struct {
        int channels;
        uint32_t format;
        int width, height;
    } cases[] = {{3, PNG_FORMAT_RGB, 7, 5},
                 {4, PNG_FORMAT_RGBA, 7, 5},
                 {1, PNG_FORMAT_GRAY, 7, 5},
                 {3, PNG_FORMAT_RGB, 1, 1},
                 {4, PNG_FORMAT_RGBA, 64, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.channels);
        SCOPED_TRACE(c.width);
        std::vector<uint8_t> written = Ramp(static_cast<size_t>(c.width) * c.height * c.channels);
        // Each case reuses this name, so a write must also replace the picture already there.
        const std::string path = PathOf("bytes.png");
        ASSERT_TRUE(WritePngFile(path, written.data(), c.width, c.height, c.channels));
        EXPECT_EQ(ReadBack(path, c.format, c.width, c.height), written);
        std::vector<uint8_t> encoded;
        ASSERT_TRUE(EncodePng(written.data(), c.width, c.height, c.channels, &encoded));
        EXPECT_EQ(ReadBack("", c.format, c.width, c.height, &encoded), written);
    }
}

// A palette picture reads back as its entries' colours and alphas, pixel by pixel; with every
// entry opaque, and with some not (the alphas are kept then).
TEST_F(PngWriter, PaletteIndicesReadBackAsTheirColours) {
    const int width = 5, height = 3;
    const struct {
        const char *what;
        std::vector<uint8_t> palette;  // red, green, blue, alpha
    } cases[] = {{"opaque", {10, 20, 30, 255, 200, 100, 0, 255, 1, 2, 3, 255}},
                 {"with alpha", {10, 20, 30, 0, 200, 100, 0, 128, 1, 2, 3, 255}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> indices, expected;
        for (int i = 0; i < width * height; ++i) {
            // Cycles through 0, 1, 2; as the width of 5 is no multiple of 3, rows start
            // differently (0, then 2, then 1) and a shifted or repeated row shows.
            indices.push_back(static_cast<uint8_t>(i * 7 % 3));
            const uint8_t *entry = &c.palette[indices.back() * 4u];
            expected.insert(expected.end(), entry, entry + 4);
        }
        const std::string path = PathOf("palette.png");
        ASSERT_TRUE(WritePngPaletteFile(path, indices.data(), width, height, c.palette.data(), 3));
        EXPECT_EQ(ReadBack(path, PNG_FORMAT_RGBA, width, height), expected);
    }
}

// The display's pixels (blue, green, red, fourth byte in memory) come out as red, green,
// blue; the fourth byte and the pixels between width and pitch are left out.
TEST_F(PngWriter, DisplayPixelsBecomeRgbRows) {
    const int width = 3, height = 2, pitch = 5;
    // The two spare pixels of each row stay at 255 in every channel, a value no expected byte
    // reaches, so one that leaked into the picture would fail the comparison.
    std::vector<uint32_t> pixels(static_cast<size_t>(pitch) * height, 0xFFFFFFFFu);
    std::vector<uint8_t> expected;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t red = static_cast<uint8_t>(10 + 40 * x),
                          green = static_cast<uint8_t>(100 + y),
                          blue = static_cast<uint8_t>(200 - x);
            // For x = 1, y = 0 this gives 0xAB3264C7: red 50, green 100, blue 199, under a fourth
            // byte that must not come out.
            pixels[static_cast<size_t>(y) * pitch + x] =
                0xAB000000u | (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue;
            expected.insert(expected.end(), {red, green, blue});
        }
    const std::string path = PathOf("pixels.png");
    ASSERT_TRUE(WritePngPixels(path, pixels.data(), width, height, pitch));
    EXPECT_EQ(ReadBack(path, PNG_FORMAT_RGB, width, height), expected);
}

TEST_F(PngWriter, RefusesWhatIsNoPictureAndWritesNothing) {
    const std::vector<uint8_t> bytes(64 * 4, 0);
    const std::vector<uint32_t> pixels(64, 0);
    // Room for 257 entries, so the count one past the limit still has real memory behind it.
    const uint8_t palette[257 * 4] = {};
    std::vector<uint8_t> pastPalette(16, 1);
    // One bad index in the third row, the rest valid for two entries: checking only the first
    // index or row would miss it.
    pastPalette[9] = 2;
    const std::string path = PathOf("refused.png");
    std::vector<uint8_t> encoded;
    // The calls run here, in order, as the array is initialised; the loop below only looks at
    // their results. They share one path, so a single check at the end covers the file writers.
    const struct {
        const char *what;
        bool written;
    } cases[] = {
        {"no bytes", WritePngFile(path, nullptr, 4, 4, 3)},
        {"no bytes to encode", EncodePng(nullptr, 4, 4, 3, &encoded)},
        {"nowhere to encode to", EncodePng(bytes.data(), 4, 4, 3, nullptr)},
        {"two channels to encode", EncodePng(bytes.data(), 4, 4, 2, &encoded)},
        {"two channels", WritePngFile(path, bytes.data(), 4, 4, 2)},
        {"five channels", WritePngFile(path, bytes.data(), 4, 4, 5)},
        {"no width", WritePngFile(path, bytes.data(), 0, 4, 3)},
        {"negative height", WritePngFile(path, bytes.data(), 4, -1, 4)},
        {"too wide for PNG", WritePngFile(path, bytes.data(), 2000000, 1, 3)},
        {"no pixels", WritePngPixels(path, nullptr, 4, 4, 4)},
        {"pitch below width", WritePngPixels(path, pixels.data(), 8, 4, 7)},
        {"no height", WritePngPixels(path, pixels.data(), 8, 0, 8)},
        {"no palette", WritePngPaletteFile(path, bytes.data(), 4, 4, nullptr, 2)},
        {"an empty palette", WritePngPaletteFile(path, bytes.data(), 4, 4, palette, 0)},
        {"a palette past 256", WritePngPaletteFile(path, bytes.data(), 4, 4, palette, 257)},
        {"an index past the palette",
         WritePngPaletteFile(path, pastPalette.data(), 4, 4, palette, 2)},
        {"no indices", WritePngPaletteFile(path, nullptr, 4, 4, palette, 2)},
    };
    for (const auto &c : cases) EXPECT_FALSE(c.written) << c.what;
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(PngWriter, UnwritablePathIsAFailure) {
    // The arguments in this test are valid (48 bytes for 4 x 4 RGB, index 0 in a palette of one),
    // which leaves the path as the only reason to fail.
    const std::vector<uint8_t> bytes(4 * 4 * 3, 0);
    const std::vector<uint32_t> pixels(16, 0);
    EXPECT_FALSE(WritePngFile(PathOf("no-such-folder/a.png"), bytes.data(), 4, 4, 3));
    const uint8_t palette[4] = {0, 0, 0, 255};
    const std::vector<uint8_t> indices(16, 0);
    EXPECT_FALSE(
        WritePngPaletteFile(PathOf("no-such-folder/c.png"), indices.data(), 4, 4, palette, 1));
    EXPECT_FALSE(WritePngPixels(PathOf("no-such-folder/b.png"), pixels.data(), 4, 4, 4));
    EXPECT_FALSE(WritePngFile(folder.String(), bytes.data(), 4, 4, 3));  // a folder, not a file
}
