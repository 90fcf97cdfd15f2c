// artmaker_test.cpp - the art maker paints the same bytes on every run, the bytes the program carries.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/pictures.h"
#include "tests/temp_folder.h"

namespace {

// Runs the art maker as a separate program through the shell, each time into a temporary folder
// with a random suffix so that parallel runs do not collide. The first test compares its output
// files with the blocks linked into this test, the second expects a failing exit status, and the
// third decodes the icons with libpng. A file that cannot be opened reads as an empty vector,
// which the size check then reports.
std::vector<uint8_t> ReadFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

// The single quotes keep the shell from splitting a path at a space.
std::string Quoted(const std::string &s) { return "'" + s + "'"; }

// In a cross build the art maker is a program of the building machine (it runs during the
// build): tests under qemu-user start it as any program of this machine, a Windows build's
// tests under Wine cannot (the native build's tests run it).
#if defined(VELK_ARTMAKER_FOR_BUILD_MACHINE)
#define SKIP_IN_CROSS_BUILD()                                                                      \
    GTEST_SKIP() << "the art maker is built for the building machine, not for this one"
#else
// An expression that does nothing, so the semicolon after the macro still ends a valid statement.
#define SKIP_IN_CROSS_BUILD() (void)0
#endif

}  // namespace

TEST(ArtMaker, RepaintsExactlyTheCarriedPictures) {
    SKIP_IN_CROSS_BUILD();
    const TempFolder folder("artmaker");
    const std::filesystem::path &dir = folder.Path();
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(std::system((Quoted(VELK_ARTMAKER) + " " + Quoted(dir.string())).c_str()), 0);
    for (int slot : CarriedPictures) {
        SCOPED_TRACE(slot);
        char name[32];
        std::snprintf(name, sizeof name, "picture-%02d.bmp", slot);
        std::vector<uint8_t> painted = ReadFile(dir / name);
        CarriedBlock carried = PictureBytes(slot);
        ASSERT_EQ(painted.size(), carried.size);
        EXPECT_TRUE(std::equal(painted.begin(), painted.end(), carried.bytes));
    }
    // The assembler file that carries them takes every picture once, in storage order.
    std::vector<uint8_t> asmBytes = ReadFile(dir / "carried_pictures_data.S");
    std::string assembler(asmBytes.begin(), asmBytes.end());
    size_t from = 0;
    for (int slot : CarriedPictures) {
        SCOPED_TRACE(slot);
        char name[40];
        std::snprintf(name, sizeof name, "picture-%02d.bmp\"\n", slot);
        size_t at = assembler.find(name, from);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(assembler.find(name, at + 1), std::string::npos);
        from = at;
    }
}

TEST(ArtMaker, RefusesBadArgumentsAndUnwritableFolders) {
    SKIP_IN_CROSS_BUILD();
    const std::string maker = Quoted(VELK_ARTMAKER);
    EXPECT_NE(std::system((maker + " 2>/dev/null").c_str()), 0);
    // The parent folders are missing as well, so the output folder cannot simply be used.
    EXPECT_NE(std::system((maker + " /nonexistent/velk/art 2>/dev/null").c_str()), 0);
}

// The installed icons: every size square, its corners outside the rounded badge
// transparent, its middle opaque and not black.
TEST(ArtMaker, PaintsTheIconAtEveryInstalledSize) {
    SKIP_IN_CROSS_BUILD();
    const TempFolder folder("icons");
    const std::filesystem::path &dir = folder.Path();
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(std::system((Quoted(VELK_ARTMAKER) + " --icons " + Quoted(dir.string())).c_str()), 0);
    for (int size : {48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        const std::string path = (dir / ("velkaroshin-" + std::to_string(size) + ".png")).string();
        ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0);
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
        ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0);
        ASSERT_EQ(image.width, static_cast<png_uint_32>(size));
        ASSERT_EQ(image.height, static_cast<png_uint_32>(size));
        auto at = [&](int x, int y) { return &pixels[(static_cast<size_t>(y) * size + x) * 4]; };
        for (int corner : {0, size - 1}) {
            EXPECT_EQ(at(corner, 0)[3], 0);
            EXPECT_EQ(at(corner, size - 1)[3], 0);
        }
        const uint8_t *middle = at(size / 2, size / 2);
        EXPECT_EQ(middle[3], 255);
        EXPECT_GT(middle[0] + middle[1] + middle[2], 0);
    }
}
