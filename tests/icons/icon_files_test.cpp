// icon_files_test.cpp - the Windows icon file and the window's icon hold the pixels of the
// menu entry's icons, in the forms Windows and SDL read; the web page's icons and its shared
// link's picture.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/temp_folder.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

uint32_t Get16(const std::vector<uint8_t> &bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8;
}
uint32_t Get32(const std::vector<uint8_t> &bytes, size_t at) {
    return Get16(bytes, at) | Get16(bytes, at + 2) << 16;
}

// A PNG's pixels as red, green, blue, alpha, row by row from the top (empty when unreadable);
// its side and whether it is a palette picture, when asked.
std::vector<uint8_t> PngPixels(const void *bytes, size_t size, png_uint_32 *width = nullptr,
                               png_uint_32 *height = nullptr, bool *palette = nullptr) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes, size) == 0) return {};
    if (width != nullptr) *width = image.width;
    if (height != nullptr) *height = image.height;
    if (palette != nullptr) *palette = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return {};
    return pixels;
}

class IconFiles : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(Folder.empty());
        const std::string maker = std::string("'") + VELK_ARTMAKER + "'";
        ASSERT_EQ(std::system((maker + " --icons '" + Folder + "'").c_str()), 0);
        ASSERT_EQ(std::system((maker + " --ico '" + Folder + "/velkaroshin.ico'").c_str()), 0);
        ASSERT_EQ(std::system((maker + " --window-icon '" + Folder + "/window-icon.bgra'").c_str()),
                  0);
    }

    // The menu entry's icon of that size, as red, green, blue, alpha.
    std::vector<uint8_t> MenuIcon(int size) {
        std::vector<uint8_t> png =
            ReadFile(Folder + "/velkaroshin-" + std::to_string(size) + ".png");
        return PngPixels(png.data(), png.size());
    }

    const TempFolder Made{"icons"};
    const std::string Folder = Made.String();
};

// 16, 32 and 48 pixels as 32-bit images with their transparency mask, 256 as a PNG; the 48
// and 256 pixel images are the menu entry's icons of those sizes.
TEST_F(IconFiles, WindowsIconHoldsFourSizes) {
    const std::vector<uint8_t> ico = ReadFile(Folder + "/velkaroshin.ico");
    ASSERT_GE(ico.size(), 6u + 4 * 16);
    EXPECT_EQ(Get16(ico, 0), 0u);
    EXPECT_EQ(Get16(ico, 2), 1u);  // an icon
    ASSERT_EQ(Get16(ico, 4), 4u);
    const int sides[] = {16, 32, 48, 256};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(sides[i]);
        const size_t entry = 6 + 16 * static_cast<size_t>(i);
        const int side = sides[i];
        EXPECT_EQ(ico[entry], side == 256 ? 0 : side);
        EXPECT_EQ(ico[entry + 1], ico[entry]);
        EXPECT_EQ(Get16(ico, entry + 6), 32u);
        const size_t size = Get32(ico, entry + 8), at = Get32(ico, entry + 12);
        ASSERT_LE(at + size, ico.size());
        if (side == 256) {
            EXPECT_EQ(PngPixels(ico.data() + at, size), MenuIcon(256));
            continue;
        }
        EXPECT_EQ(Get32(ico, at), 40u);
        EXPECT_EQ(Get32(ico, at + 4), static_cast<uint32_t>(side));
        EXPECT_EQ(Get32(ico, at + 8), static_cast<uint32_t>(side * 2));
        EXPECT_EQ(Get16(ico, at + 14), 32u);
        const size_t maskStride = (static_cast<size_t>(side) + 31) / 32 * 4;
        ASSERT_EQ(size, 40 + static_cast<size_t>(side) * side * 4 + maskStride * side);
        // Bottom row first, blue, green, red, alpha; the mask is set where alpha is 0.
        std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
        bool maskRight = true;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const uint8_t *p =
                    &ico[at + 40 + (static_cast<size_t>(side - 1 - y) * side + x) * 4];
                uint8_t *out = &rgba[(static_cast<size_t>(y) * side + x) * 4];
                out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = p[3];
                const uint8_t maskByte = ico[at + 40 + static_cast<size_t>(side) * side * 4 +
                                             (side - 1 - y) * maskStride + x / 8];
                maskRight = maskRight && ((maskByte >> (7 - x % 8)) & 1) == (p[3] == 0 ? 1 : 0);
            }
        EXPECT_TRUE(maskRight);
        if (side == 48) {
            EXPECT_EQ(rgba, MenuIcon(48));
        }
    }
}

// The window's icon is the menu entry's 64 pixel icon as blue, green, red, alpha, and the
// engine library carries exactly those bytes.
TEST_F(IconFiles, WindowIconIsTheMenuIconAtSixtyFour) {
    const std::vector<uint8_t> raw = ReadFile(Folder + "/window-icon.bgra");
    std::vector<uint8_t> rgba = MenuIcon(64);
    ASSERT_EQ(raw.size(), 64u * 64 * 4);
    ASSERT_EQ(rgba.size(), raw.size());
    for (size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
    EXPECT_EQ(raw, rgba);
    EXPECT_EQ(ReadFile(VELK_CARRIED_WINDOW_ICON), raw);
}

// The web page's icons and its shared link's picture: palette pictures of the sizes the page
// names; the badge transparent in its corners and opaque in the middle, the whole square
// and the picture opaque everywhere.
TEST_F(IconFiles, WebPicturesArePalettesOfTheirSizes) {
    const std::string maker = std::string("'") + VELK_ARTMAKER + "'";
    ASSERT_EQ(std::system((maker + " --web-icons '" + Folder + "'").c_str()), 0);
    ASSERT_EQ(std::system((maker + " --share-picture '" + Folder + "/share.png'").c_str()), 0);
    const struct {
        const char *name;
        png_uint_32 width, height;
        bool opaque;
    } cases[] = {{"velkaroshin-192.png", 192, 192, false},
                 {"velkaroshin-512.png", 512, 512, false},
                 {"velkaroshin-square-180.png", 180, 180, true},
                 {"share.png", 1200, 630, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = ReadFile(Folder + "/" + c.name);
        png_uint_32 width = 0, height = 0;
        bool palette = false;
        const std::vector<uint8_t> rgba =
            PngPixels(file.data(), file.size(), &width, &height, &palette);
        ASSERT_EQ(rgba.size(), size_t{c.width} * c.height * 4);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_TRUE(palette);
        bool opaque = true;
        for (size_t i = 3; i < rgba.size(); i += 4) opaque = opaque && rgba[i] == 255;
        EXPECT_EQ(opaque, c.opaque);
        const size_t middle = (size_t{c.height} / 2 * c.width + c.width / 2) * 4;
        EXPECT_EQ(rgba[middle + 3], 255);
        EXPECT_EQ(rgba[3], c.opaque ? 255 : 0);  // the top left corner
    }
}

}  // namespace
