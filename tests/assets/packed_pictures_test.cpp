// packed_pictures_test.cpp - the web page's packed pictures: every carried picture packs and
// unpacks into the very same BMP bytes; what is no picture is refused, a damaged packed
// form gives nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "assets/packed_pictures.h"
#include "assets/pictures.h"
#include "tools/artmaker/art_packed.h"

namespace {

std::vector<uint8_t> Carried(int slot) {
    CarriedBlock block = PictureBytes(slot);
    return std::vector<uint8_t>(block.bytes, block.bytes + block.size);
}

std::vector<uint8_t> Unpacked(int slot, const std::vector<uint8_t> &packed) {
    CarriedBlock block = UnpackedPicture(slot, packed.data(), packed.data() + packed.size());
    return std::vector<uint8_t>(block.bytes, block.bytes + block.size);
}

// A 3 x 2 BMP of `bits` (8, 24 or 32) with rows padded to four bytes; 8-bit ones carry a
// palette of two colours.
std::vector<uint8_t> SmallBmp(int bits) {
    const int width = 3, height = 2;
    const size_t palette = bits == 8 ? 8 : 0, offset = 54 + palette;
    const size_t stride = (width * bits / 8 + 3) / 4 * 4;
    std::vector<uint8_t> bmp(offset + stride * height, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = uint8_t(v >> (8 * i));
    };
    put32(2, uint32_t(bmp.size()));
    put32(10, uint32_t(offset));
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    bmp[26] = 1;
    bmp[28] = uint8_t(bits);
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < width * bits / 8; ++i)
            bmp[offset + y * stride + i] = uint8_t(17 * y + 5 * i + 1);
    return bmp;
}

}  // namespace

TEST(PackedPictures, EveryCarriedPictureUnpacksIntoItsBytes){
// Once for each picture of the list, its slot keeping what it unpacked.
#define VELK_PICTURE(slot, name, width, height, bits)                                              \
    {                                                                                              \
        SCOPED_TRACE(#name);                                                                       \
        const std::vector<uint8_t> bmp = Carried(slot);                                            \
        std::vector<uint8_t> packed;                                                               \
        std::string reason;                                                                        \
        ASSERT_TRUE(PackBmp(bmp, &packed, &reason)) << reason;                                     \
        EXPECT_EQ(Unpacked(slot, packed), bmp);                                                    \
    }
#include "assets/picture_list.h"
}

TEST(PackedPictures, SmallPicturesOfEachDepthRoundTrip) {
    int slot = 56;  // slots no carried picture uses: each is unpacked once and kept
    for (int bits : {8, 24, 32}) {
        SCOPED_TRACE(bits);
        const std::vector<uint8_t> bmp = SmallBmp(bits);
        std::vector<uint8_t> packed;
        std::string reason;
        ASSERT_TRUE(PackBmp(bmp, &packed, &reason)) << reason;
        EXPECT_EQ(Unpacked(slot++, packed), bmp);
    }
}

TEST(PackedPictures, WhatIsNoPictureIsRefused) {
    std::vector<uint8_t> padded = SmallBmp(24);
    padded.back() = 1;  // the last row's padding
    std::vector<uint8_t> fourBit = SmallBmp(8);
    fourBit[28] = 4;
    std::vector<uint8_t> shortRows = SmallBmp(24);
    shortRows.pop_back();
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
    } cases[] = {{"empty", {}},
                 {"no BMP mark", std::vector<uint8_t>(80, 0)},
                 {"padding not zero", padded},
                 {"four bits a pixel", fourBit},
                 {"rows short of the file", shortRows}};
    for (const auto &c : cases) {
        std::vector<uint8_t> packed;
        std::string reason;
        EXPECT_FALSE(PackBmp(c.bytes, &packed, &reason)) << c.what;
        EXPECT_FALSE(reason.empty()) << c.what;
    }
}

TEST(PackedPictures, DamagedPackedFormGivesNothing) {
    std::vector<uint8_t> packed;
    std::string reason;
    ASSERT_TRUE(PackBmp(SmallBmp(24), &packed, &reason)) << reason;
    std::vector<uint8_t> cut(packed.begin(), packed.end() - 20);  // the PNG ends early
    std::vector<uint8_t> mark = packed;
    mark[0] = 'X';
    std::vector<uint8_t> header = packed;
    header[4] = 200;  // a header longer than the packed form
    int slot = 60;
    for (const auto *damaged : {&cut, &mark, &header}) {
        CarriedBlock block =
            UnpackedPicture(slot++, damaged->data(), damaged->data() + damaged->size());
        EXPECT_EQ(block.bytes, nullptr);
        EXPECT_EQ(block.size, 0u);
    }
}
