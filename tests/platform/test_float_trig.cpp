// test_float_trig.cpp - FloatSine and FloatCosine: glibc's bits on Linux, the same bits on
// Windows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/base/float_trig.h"

namespace {

uint32_t Bits(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// glibc's results (the same with and without FMA) at arguments where MinGW-w64's own sinf
// or cosf differs in the last bit, and one of each range: tiny, below pi/4, up to 120,
// and the large reduction.
TEST(FloatTrig, GivesGlibcsBitsEverywhere) {
    struct Case {
        float x, sine, cosine;
    };
    const Case cases[] = {
        {0x1.2f147ap+5, 0x1.7a81c4p-3, 0x1.f72ep-1},
        {0x1.2abb64p+6, -0x1.4fc35cp-1, 0x1.82883ep-1},
        {0x1.56b852p+6, -0x1.8302d4p-1, -0x1.4f3608p-1},
        {0x1.f47efap+4, -0x1.137ddap-3, 0x1.fb58b8p-1},
        {0x1.90ccccp+5, -0x1.515dd2p-3, 0x1.f90164p-1},
        {0x1.e2f6c8p+6, 0x1.f4b7b8p-1, 0x1.ab9108p-3},
        {0x1.0622dp+6, 0x1.b3a6cep-2, -0x1.cf5a58p-1},
        {0x1.8bae14p+3, -0x1.99a03ep-3, 0x1.f5a778p-1},
        {0x1p-1, 0x1.eaee88p-2, 0x1.c1528p-1},
        {-0x1.9212d8p-1, -0x1.6a00cep-1, 0x1.6a12fep-1},
        {0x1.4f8b58p-17, 0x1.4f8b58p-17, 0x1p+0},
        {0x1.e2p+6, 0x1.ccbc34p-1, 0x1.be9e6cp-2},
        {-0x1.f46p+9, -0x1.fa0a0ep-1, -0x1.3798a8p-3},
        {0x1.38804p+15, 0x1.f5705ep-1, 0x1.9dd222p-3},
        {0.0f, 0.0f, 1.0f},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Bits(FloatSine(c.x)), Bits(c.sine)) << std::hexfloat << c.x;
        EXPECT_EQ(Bits(FloatCosine(c.x)), Bits(c.cosine)) << std::hexfloat << c.x;
    }
    EXPECT_TRUE(std::isnan(FloatSine(INFINITY)));
    EXPECT_TRUE(std::isnan(FloatCosine(-INFINITY)));
    EXPECT_TRUE(std::isnan(FloatSine(NAN)));
}

#if defined(__GLIBC__)
// On Linux they are glibc's own sinf and cosf, bit for bit, so the Linux frames stay.
TEST(FloatTrig, EqualsTheCLibraryOnLinux) {
    int differ = 0;
    for (uint64_t bits = 0; bits < (uint64_t(1) << 32); bits += 4099) {
        uint32_t b = static_cast<uint32_t>(bits);
        float x;
        std::memcpy(&x, &b, sizeof x);
        if (std::isnan(x)) continue;
        float s = std::sin(x), c = std::cos(x);
        differ += Bits(FloatSine(x)) != Bits(s) && !std::isnan(s);
        differ += Bits(FloatCosine(x)) != Bits(c) && !std::isnan(c);
    }
    EXPECT_EQ(differ, 0);
}
#endif

}  // namespace
