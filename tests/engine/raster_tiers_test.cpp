// raster_tiers_test.cpp - the SSE2 and AVX2 tiers of the rasteriser draw the plain tier's pixels and depths, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/raster_tiers.h"
#include "tests/noise_hash.h"

namespace {

// Draws each triangle case through RasteriseTriangle once per span tier and compares the wide
// tiers with the plain one. DrawInTier rebuilds the same texture, background and starting depths
// from the case alone, so two results can differ only through the tier set with UseSpanTier. The
// plain drawing is the reference; it is first held against a drawing with an empty viewport, to
// show that the case covers some pixels but not all. Only then are the wide tiers compared, pixel
// by pixel and depth by depth.
constexpr int Width = 96, Height = 48;
// A load of eight depths starting at the last column, x = 95, ends at x = 102, still inside the
// row's 104 floats.
constexpr int DepthPitch = Width + 8;  // the wide spans may read seven depths past a row
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// A screen vertex at depth z with texture position (u, v) and light (r, g, b).
ScreenVertex Vertex(float x, float y, float z, float u, float v, float r = 1.0f, float g = 1.0f,
                    float b = 1.0f) {
    // The rasteriser takes 1/z, u/z and v/z because these run linearly across the screen, unlike u
    // and v. For z = 40 and u = 3 it gets 0.025 and 0.075. z must not be 0.
    const float iw = 1.0f / z;
    return ScreenVertex{x, y, iw, u * iw, v * iw, r, g, b};
}

struct TriangleCase {
    const char *what;
    ScreenVertex a, b, c;
    int textureWidth, textureHeight;
    // x1 and y1 are the first column and row outside, so x1 = x0 leaves nothing to draw.
    int x0, y0, x1, y1;  // the viewport
    bool coveredDepth;   // the depth buffer already holds a surface, nearer in places
};

// What one tier drew: the pixels and the depths.
struct Drawn {
    std::vector<uint32_t> pixels;
    std::vector<float> depth;
};

Drawn DrawInTier(const TriangleCase &c, CodeTier tier) {
    std::vector<uint32_t> texels(size_t(c.textureWidth) * c.textureHeight);
    // Noise in the fourth byte too shows up a tier that copies or masks that byte differently.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = Noise(uint32_t(i) + 17u);  // fourth bytes too
    Drawn d;
    d.pixels.resize(size_t(Width) * Height);
    // A noise background makes a stray write visible, which a flat colour could hide.
    for (size_t i = 0; i < d.pixels.size(); ++i) d.pixels[i] = Noise(uint32_t(i) * 3u);
    d.depth.assign(size_t(DepthPitch) * (Height + 1), -1.0f);
    // Depths are 1/z, so greater is nearer and -1 lets a surface at any of these depths through.
    // About a third of the pixels get 0.05, which is z = 20: a triangle running from z = 2 to z =
    // 40 wins there in its near part and loses in its far part.
    if (c.coveredDepth)
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                d.depth[size_t(y) * DepthPitch + x] =
                    (Noise(uint32_t(y * Width + x)) % 3 == 0) ? 0.05f : -1.0f;
    RasterTarget target{};
    target.pixels = d.pixels.data();
    target.pitch = Width;
    target.depth = d.depth.data();
    target.depthPitch = DepthPitch;
    target.x0 = c.x0;
    target.y0 = c.y0;
    target.x1 = c.x1;
    target.y1 = c.y1;
    target.texels = texels.data();
    target.texWidth = c.textureWidth;
    target.texHeight = c.textureHeight;
    target.texPitch = c.textureWidth;
    // The tier is no part of the target, so it has to be chosen before the call.
    UseSpanTier(tier);
    RasteriseTriangle(c.a, c.b, c.c, target);
    UseSpanTier(Avx2Tier);
    return d;
}

// The first two cases share their corners in opposite order, and the two receding ones differ only
// in the depths already there. The last two corner sets that matter for odd values write
// ScreenVertex directly, giving 1/z and u/z as stored.
const TriangleCase Cases[] = {
    {"large, facing", Vertex(2, 1, 10, 0, 0), Vertex(94, 3, 10, 1, 0), Vertex(40, 46, 10, 0.5f, 1),
     8, 8, 0, 0, Width, Height, false},
    {"the other turn", Vertex(2, 1, 10, 0, 0), Vertex(40, 46, 10, 0.5f, 1), Vertex(94, 3, 10, 1, 0),
     8, 8, 0, 0, Width, Height, false},
    {"receding, long spans in pieces", Vertex(0.3f, 2.2f, 2, 0, 0), Vertex(95.7f, 9.1f, 40, 3, 0),
     Vertex(3.1f, 45.6f, 3, 0, 2), 16, 16, 0, 0, Width, Height, false},
    {"over a nearer surface", Vertex(0.3f, 2.2f, 2, 0, 0), Vertex(95.7f, 9.1f, 40, 3, 0),
     Vertex(3.1f, 45.6f, 3, 0, 2), 16, 16, 0, 0, Width, Height, true},
    {"odd widths 1 to 9", Vertex(10.5f, 0.5f, 5, 0, 0), Vertex(19.7f, 47.5f, 5, 1, 1),
     Vertex(10.5f, 47.5f, 5, 0, 1), 4, 4, 0, 0, Width, Height, false},
    {"a sliver", Vertex(1.0f, 20.0f, 7, 0, 0), Vertex(95.0f, 20.6f, 7, 1, 0),
     Vertex(1.0f, 20.9f, 7, 0, 1), 8, 8, 0, 0, Width, Height, false},
    {"cut by a viewport, right edge inside the row", Vertex(-30, -10, 6, 0, 0),
     Vertex(130, 5, 9, 2, 0), Vertex(20, 80, 6, 0, 2), 8, 8, 7, 5, 61, 43, true},
    {"lights over and under full, steep", Vertex(5, 5, 8, 0, 0, 1.7f, -0.4f, 0.5f),
     Vertex(90, 7, 8, 1, 0, -0.3f, 1.2f, 0.0f), Vertex(30, 44, 8, 0, 1, 0.2f, 0.9f, 3.0f), 8, 8, 0,
     0, Width, Height, false},
    {"light gradient past 16 bits", Vertex(40.0f, 4, 8, 0, 0, 0, 0, 0),
     Vertex(40.4f, 44, 8, 0, 1, 0, 0, 0), Vertex(41.2f, 24, 8, 1, 0.5f, 1, 1, 1), 8, 8, 0, 0, Width,
     Height, false},
    {"wide texture, clamped past its edge", Vertex(1, 1, 4, -0.5f, -0.2f),
     Vertex(95, 2, 4, 1.5f, 0), Vertex(10, 47, 4, 0.2f, 1.4f), 300, 3, 0, 0, Width, Height, false},
    {"one texel", Vertex(1, 1, 4, 0, 0), Vertex(95, 2, 4, 1, 0), Vertex(10, 47, 4, 0, 1), 1, 1, 0,
     0, Width, Height, false},
    {"texture position NaN at a corner", ScreenVertex{3, 2, 0.1f, NaN, 0.0f, 1, 1, 1},
     Vertex(90, 6, 10, 1, 0), Vertex(20, 45, 10, 0, 1), 8, 8, 0, 0, Width, Height, false},
    {"1/z through zero", ScreenVertex{3, 2, 0.2f, 0.0f, 0.0f, 1, 1, 1},
     ScreenVertex{92, 4, -0.1f, -0.1f, 0, 1, 1, 1},
     ScreenVertex{30, 46, 0.05f, 0.0f, 0.05f, 1, 1, 1}, 8, 8, 0, 0, Width, Height, false},
};

TEST(RasterTiers, WideTiersDrawThePlainTiersPixelsAndDepths) {
    const CodeTier wide[] = {Sse2Tier, Avx2Tier};
    for (const TriangleCase &c : Cases) {
        const Drawn plain = DrawInTier(c, PlainTier);
        // The case draws something, and leaves something as it was.
        const Drawn untouched = [&] {
            TriangleCase none = c;
            // An empty viewport keeps the starting pixels, built by the same code as in the real
            // drawing.
            none.x1 = none.x0;
            return DrawInTier(none, PlainTier);
        }();
        int drawn = 0;
        for (size_t i = 0; i < plain.pixels.size(); ++i)
            drawn += plain.pixels[i] != untouched.pixels[i];
        EXPECT_GT(drawn, 0) << c.what;
        EXPECT_LT(drawn, Width * Height) << c.what;
        for (CodeTier tier : wide) {
            // Relies on the tiers being numbered from narrow to wide.
            if (tier > CpuTier()) continue;  // a CPU without AVX2 (or without x86) runs fewer
            const Drawn other = DrawInTier(c, tier);
            const std::string where = std::string(c.what) + ", tier " + std::to_string(int(tier));
            for (int y = 0; y < Height; ++y)
                for (int x = 0; x < Width; ++x) {
                    // The pitches differ, so (5, 2) is pixel 197 but depth 213. The padding after
                    // each row is not compared.
                    const size_t p = size_t(y) * Width + x, q = size_t(y) * DepthPitch + x;
                    ASSERT_EQ(other.pixels[p], plain.pixels[p])
                        << where << ": pixel (" << x << ", " << y << ")";
                    // Comparing bytes lets equal NaNs match and tells 0 from -0; a float
                    // comparison would do neither.
                    ASSERT_EQ(std::memcmp(&other.depth[q], &plain.depth[q], sizeof(float)), 0)
                        << where << ": depth (" << x << ", " << y << ") " << other.depth[q]
                        << " against " << plain.depth[q];
                }
        }
    }
}

}  // namespace
