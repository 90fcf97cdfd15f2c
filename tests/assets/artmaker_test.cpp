// artmaker_test.cpp - the art maker paints the same bytes on every run, the bytes the program carries.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "assets/pictures.h"

namespace {

std::vector<uint8_t> ReadFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Quoted(const std::string &s) { return "'" + s + "'"; }

} // namespace

TEST(ArtMaker, RepaintsExactlyTheCarriedPictures) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                 ("velk-artmaker-test-" + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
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
    std::filesystem::remove_all(dir);
}

TEST(ArtMaker, RefusesBadArgumentsAndUnwritableFolders) {
    const std::string maker = Quoted(VELK_ARTMAKER);
    EXPECT_NE(std::system((maker + " 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system((maker + " /nonexistent/velk/art 2>/dev/null").c_str()), 0);
}
