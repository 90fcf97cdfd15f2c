// raster_tiers.h - what the rasteriser's files share: its constants, the row walk, and the steps each tier offers.
//
// Nothing outside engine/raster*.cpp and the rasteriser's tests includes this. The
// rasteriser is four files:
//   raster.cpp         preparing a triangle, choosing the tier, the depth-only pass, lines;
//   raster_plain.cpp   the plain tier, one pixel at a time: the reference, written to be read;
//   raster_sse2.cpp    the SSE2 tier, four pixels at a time (raster_sse2.h: its span);
//   raster_avx2.cpp    the AVX2 tier: rows set up eight at a time, drawn eight pixels a step.
// Every tier draws the same pixels and depths, bit for bit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/raster.h"
#include "platform/base/cpu_tier.h"

// u and v are divided out exactly at every SubSpan-th pixel of a span and stepped between.
inline constexpr int SubSpan = 16;

// 1/n made slightly smaller, so a step truncated from d * Reciprocal[n] never carries n
// steps past d. Reciprocal[0] is 0: a one-pixel span does not step.
struct ReciprocalTable {
    float value[SubSpan + 1];
    constexpr ReciprocalTable() : value() {
        for (int n = 1; n <= SubSpan; ++n) value[n] = (1.0f / static_cast<float>(n)) * 0.99999f;
    }
};
inline constexpr ReciprocalTable Reciprocal;

// The light (0..1) in fixed point, LightOne = full: 16 bits, so that the three channels
// fit 16-bit lanes.
inline constexpr float LightOne = 65535.0f;

// Indices of the attributes in PreparedTriangle's planes.
enum { DepthPlane = 0, LightPlane = 1 };
enum { AttrW = 0, AttrU = 1, AttrV = 2, AttrBlue = 0, AttrGreen = 1, AttrRed = 2 };

// A plane's value at (fx, fy) from the top vertex, always added up in this order.
inline float PlaneAt(const PreparedTriangle &t, int group, int attribute, float fx, float fy) {
    return t.atTop[group][attribute] + t.dx[group][attribute] * fx + t.dy[group][attribute] * fy;
}

// The first integer n with n + 0.5 >= value: the first pixel whose centre is at or past
// the value (used for the top-left rule on rows and columns).
// (A ceiling without a library call: without SSE4.1 std::ceil is one. The values are
// screen positions, far inside the range of int.)
inline int FirstCentreAtOrAfter(float value) {
    const float v = value - 0.5f;
    const int truncated = static_cast<int>(v);
    return truncated + (static_cast<float>(truncated) < v ? 1 : 0);
}

// Walks the triangle's rows inside the target's viewport and hands each row's span of
// covered pixel centres to span.Draw(row, depthRow, n, room, fx, fy): n pixels from the
// one whose centre is (fx, fy) from the top vertex, room of them up to the viewport's
// right edge.
template <typename Span>
void DrawRows(const PreparedTriangle &t, const RasterTarget &target, const Span &span) {
    const float topX = t.topX, topY = t.topY, middleX = t.middleX, middleY = t.middleY;
    const float slopeLong = t.slopeLong, slopeUpper = t.slopeUpper, slopeLower = t.slopeLower;
    const bool longIsLeft = t.longIsLeft;
    const int x0 = target.x0, x1 = target.x1;
    const int yStart = std::max(FirstCentreAtOrAfter(topY), target.y0);
    const int yMiddle = FirstCentreAtOrAfter(middleY);
    const int yEnd = std::min(FirstCentreAtOrAfter(t.bottomY), target.y1);
    uint32_t *pixelRow = target.pixels + static_cast<ptrdiff_t>(yStart) * target.pitch;
    float *depthRow = target.depth +
                      static_cast<ptrdiff_t>(yStart - target.depthY0) * target.depthPitch -
                      target.depthX0;
    for (int y = yStart; y < yEnd; ++y, pixelRow += target.pitch, depthRow += target.depthPitch) {
        const float yc = static_cast<float>(y) + 0.5f;
        const float xLong = topX + (yc - topY) * slopeLong;
        const float xShort =
            y < yMiddle ? topX + (yc - topY) * slopeUpper : middleX + (yc - middleY) * slopeLower;
        const float xl = longIsLeft ? xLong : xShort, xr = longIsLeft ? xShort : xLong;
        const int xs = std::max(FirstCentreAtOrAfter(xl), x0);
        const int xe = std::min(FirstCentreAtOrAfter(xr), x1);
        if (xs >= xe) continue;
        span.Draw(pixelRow + xs, depthRow + xs, xe - xs, x1 - xs,
                  static_cast<float>(xs) + 0.5f - topX, yc - topY);
    }
}

// A triangle's corners sorted top to bottom, with what solving its planes needs (see
// PrepareTriangle): the texture's scales, the edges from the top corner e1 = v1 - v0 and
// e2 = v2 - v0, and 1 / (e1.x e2.y - e2.x e1.y).
struct PlaneCorners {
    const ScreenVertex *corner[3];
    float uScale, vScale;
    float ex1, ey1, ex2, ey2, inverseArea;
};

// --- the tiers ---------------------------------------------------------------------------
// Each fills t's atTop, dx and dy from the corners (the same bits in every tier).
void SolvePlanesPlain(const PlaneCorners &corners, PreparedTriangle &t);
// Each draws a prepared solid triangle (not depthOnly) into the target.
void DrawRowsPlain(const PreparedTriangle &t, const RasterTarget &target);
#if VELK_X86_TIERS
// (SolvePlanesSse2 is in raster_sse2.h.)
void DrawRowsSse2(const PreparedTriangle &t, const RasterTarget &target);
void DrawRowsAvx2(const PreparedTriangle &t, const RasterTarget &target);
#endif
