// raster.cpp - scanline rasteriser: perspective-correct textured, Gouraud-lit, depth-tested triangles, and lines.
//
// A triangle's attributes (1/z, u/z, v/z and the light r, g, b) are planes over the
// screen: A(x, y) = A0 + dA/dx (x - x0) + dA/dy (y - y0), worked out once per triangle
// (PrepareTriangle) however many tiles it is drawn into. Rows are walked from the top
// vertex; each row's span starts from the planes' values at its first pixel centre. Along
// a span, u and v are divided out at every 16th pixel and stepped linearly in 16.16 fixed
// point between; the light steps in 16-bit fixed point; 1/z steps as a float.
//
// The spans come in three tiers (raster_tiers.h), chosen when the engine starts
// (ChooseSpans): plain, one pixel at a time (raster_plain.cpp, the reference); SSE2, four
// at a time (every x86-64); AVX2, rows set up eight at a time and drawn eight pixels a
// step. All three draw the same pixels. This file prepares triangles, chooses the tier,
// and draws the depth-only pass and lines, which have one form for all tiers.
#include "engine/raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/raster_sse2.h"
#include "engine/raster_tiers.h"
#include "platform/base/bit_cast.h"

namespace {

// The tier the triangles are drawn in (ChooseSpans).
CodeTier SpanTier = ChooseCodeTier();

// The largest float below a positive size (0 stays 0): one less in the bit pattern.
float FloatBelow(float size) {
    return size > 0.0f ? BitCast<float>(BitCast<uint32_t>(size) - 1u) : 0.0f;
}

// The depth-only span (the wireframe's hidden-edge pass), the same in every tier: 1/z
// stepped along the row, kept where nearer.
struct DepthSpan {
    float atTop, dx, dy;
    void Draw(uint32_t *, float *depthRow, int n, int, float fx, float fy) const {
        float iw = atTop + dx * fx + dy * fy;
        for (int x = 0; x < n; ++x, iw += dx)
            if (iw > depthRow[x]) depthRow[x] = iw;
    }
};

}  // namespace

void ChooseSpans() { UseSpanTier(ChooseCodeTier()); }

void UseSpanTier(CodeTier tier) { SpanTier = std::min(tier, CpuTier()); }

bool PrepareTriangle(const ScreenVertex &a, const ScreenVertex &b, const ScreenVertex &c,
                     const RasterTarget &target, PreparedTriangle &t) {
    // Sort by height: v0 top, v2 bottom.
    const ScreenVertex *v0 = &a, *v1 = &b, *v2 = &c;
    if (v1->sy < v0->sy) std::swap(v0, v1);
    if (v2->sy < v1->sy) std::swap(v1, v2);
    if (v1->sy < v0->sy) std::swap(v0, v1);
    const float ex1 = v1->sx - v0->sx, ey1 = v1->sy - v0->sy;
    const float ex2 = v2->sx - v0->sx, ey2 = v2->sy - v0->sy;
    const float area = ex1 * ey2 - ex2 * ey1;
    if (area == 0.0f || !(ey2 > 0.0f)) return false;
    const float inverseArea = 1.0f / area;

    // u/z and v/z in 16.16 texels, the light in LightOne units, so spans only convert.
    t.depthOnly = target.depthOnly;
    const float uScale = t.depthOnly ? 0.0f : static_cast<float>(target.texWidth) * 65536.0f;
    const float vScale = t.depthOnly ? 0.0f : static_cast<float>(target.texHeight) * 65536.0f;
    // Solving A(v1) = a1 and A(v2) = a2 for the two gradients (Cramer's rule), with
    // e1 = v1 - v0, e2 = v2 - v0 and area = e1.x e2.y - e2.x e1.y: for each attribute,
    // dA/dx = (d1 ey2 - d2 ey1) (1/area) and dA/dy = (d2 ex1 - d1 ex2) (1/area), with d1
    // and d2 its changes from v0 to v1 and v2 (the SSE2 tier does four attributes at once).
    const PlaneCorners corners{{v0, v1, v2}, uScale, vScale, ex1, ey1, ex2, ey2, inverseArea};
#if VELK_X86_TIERS
    if (SpanTier >= Sse2Tier)
        SolvePlanesSse2(corners, t);
    else
        SolvePlanesPlain(corners, t);
#else
    SolvePlanesPlain(corners, t);
#endif
    // The light's steps along a row, truncated toward zero so that from a start inside
    // 0..LightOne the stepped light stays within the range the exact light keeps to; a
    // gradient steeper than the 16-bit lanes hold (a sliver) is held at their limit,
    // which keeps that true.
    for (int i = 0; i < 4; ++i)
        t.lightStep[i] = static_cast<int16_t>(std::clamp(t.dx[LightPlane][i], -32767.0f, 32767.0f));
    // The largest float below the texture's size: its whole part is the last texel. (The
    // size less 1 rounds back up to the size once it passes 2^24, i.e. past 256 texels.)
    t.uLimit = FloatBelow(uScale);
    t.vLimit = FloatBelow(vScale);
    t.texels = target.texels;
    t.texPitch = target.texPitch;

    // Edges as x = top.x + (y - top.y) * slope, always from the upper end, so an edge
    // shared by two triangles gives both the same x on every row (no gaps, no overlap).
    const float ey01 = v1->sy - v0->sy, ey12 = v2->sy - v1->sy;
    t.topX = v0->sx;
    t.topY = v0->sy;
    t.middleX = v1->sx;
    t.middleY = v1->sy;
    t.bottomY = v2->sy;
    t.slopeLong = ex2 / ey2;
    t.slopeUpper = ey01 > 0.0f ? (v1->sx - v0->sx) / ey01 : 0.0f;
    t.slopeLower = ey12 > 0.0f ? (v2->sx - v1->sx) / ey12 : 0.0f;
    // area > 0: the middle vertex lies right of the long edge, so the long edge is left.
    t.longIsLeft = area > 0.0f;
    return true;
}

void DrawPreparedTriangle(const PreparedTriangle &t, const RasterTarget &target) {
    if (t.depthOnly) {
        DrawRows(t, target,
                 DepthSpan{t.atTop[DepthPlane][AttrW], t.dx[DepthPlane][AttrW],
                           t.dy[DepthPlane][AttrW]});
        return;
    }
#if VELK_X86_TIERS
    // The wide spans' texel lookup needs rows, columns and the pitch below 32768.
    const bool wideFits = t.texPitch >= 0 && t.texPitch < 32768 && t.uLimit < 2147483648.0f &&
                          t.vLimit < 2147483648.0f;
    if (wideFits && SpanTier == Avx2Tier) {
        DrawRowsAvx2(t, target);
        return;
    }
    if (wideFits && SpanTier == Sse2Tier) {
        DrawRowsSse2(t, target);
        return;
    }
#endif
    DrawRowsPlain(t, target);
}

void RasteriseTriangle(const ScreenVertex &a, const ScreenVertex &b, const ScreenVertex &c,
                       const RasterTarget &target) {
    PreparedTriangle prepared;
    if (PrepareTriangle(a, b, c, target, prepared)) DrawPreparedTriangle(prepared, target);
}

void RasteriseLine(const ScreenVertex &a, const ScreenVertex &b, uint32_t pixel,
                   const RasterTarget &target) {
    // Liang-Barsky: keep the part of a -> b inside the viewport.
    float x0 = a.sx, y0 = a.sy, dx = b.sx - a.sx, dy = b.sy - a.sy;
    float t0 = 0.0f, t1 = 1.0f;
    const float minX = static_cast<float>(target.x0), maxX = static_cast<float>(target.x1) - 0.001f;
    const float minY = static_cast<float>(target.y0), maxY = static_cast<float>(target.y1) - 0.001f;
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {x0 - minX, maxX - x0, y0 - minY, maxY - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0f) {
            if (q[i] < 0.0f) return;  // parallel and outside
            continue;
        }
        const float t = q[i] / p[i];
        if (p[i] < 0.0f)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return;
    }
    const float iwA = a.iw + (b.iw - a.iw) * t0, iwB = a.iw + (b.iw - a.iw) * t1;
    const float xa = x0 + dx * t0, ya = y0 + dy * t0, xb = x0 + dx * t1, yb = y0 + dy * t1;
    // One point per pixel along the longer axis; 1/z is linear along a screen line.
    const float length = std::max(std::fabs(xb - xa), std::fabs(yb - ya));
    const int steps = static_cast<int>(std::ceil(length));
    const float inverse = steps > 0 ? 1.0f / static_cast<float>(steps) : 0.0f;
    for (int i = 0; i <= steps; ++i) {
        const float s = static_cast<float>(i) * inverse;
        const int x = std::clamp(static_cast<int>(xa + (xb - xa) * s), target.x0, target.x1 - 1);
        const int y = std::clamp(static_cast<int>(ya + (yb - ya) * s), target.y0, target.y1 - 1);
        const float iw = iwA + (iwB - iwA) * s;
        // Edges lie on the surfaces filled before them, and where a face is seen at a
        // grazing angle its depth changes fast from pixel to pixel: so compare with the
        // farthest depth of the pixel and its four neighbours, allowing 2% of 1/z. An edge
        // behind a surface is hidden by all five.
        auto depthAt = [&target](int px, int py) {
            px = std::clamp(px, target.x0, target.x1 - 1);
            py = std::clamp(py, target.y0, target.y1 - 1);
            return target.depth[static_cast<ptrdiff_t>(py - target.depthY0) * target.depthPitch +
                                (px - target.depthX0)];
        };
        const float farthest = std::min({depthAt(x, y), depthAt(x - 1, y), depthAt(x + 1, y),
                                         depthAt(x, y - 1), depthAt(x, y + 1)});
        if (iw * 1.02f >= farthest)
            target.pixels[static_cast<ptrdiff_t>(y) * target.pitch + x] = pixel;
    }
}
