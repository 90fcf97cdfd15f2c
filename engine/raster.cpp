// raster.cpp - scanline rasteriser: perspective-correct textured, Gouraud-lit, depth-tested triangles, and lines.
//
// A triangle's attributes (1/z, u/z, v/z and the light r, g, b) are planes over the
// screen: A(x, y) = A0 + dA/dx (x - x0) + dA/dy (y - y0), set up once per triangle.
// Rows are walked from the top vertex; each row's span starts from the plane's value at
// its first pixel centre. Along a span, u and v are divided out at every 16th pixel and
// stepped linearly in 16.16 fixed point between (the error of that is far below a texel
// for the views we draw); the light steps in 15-bit fixed point; 1/z steps as a float.
#include "engine/raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace {

constexpr int SubSpan = 16;

// 1/n made slightly smaller, so a step truncated from d * Reciprocal[n] never carries n
// steps past d.
struct ReciprocalTable {
    float value[SubSpan + 1];
    constexpr ReciprocalTable() : value() {
        for (int n = 1; n <= SubSpan; ++n) value[n] = (1.0f / static_cast<float>(n)) * 0.99999f;
    }
};
constexpr ReciprocalTable Reciprocal;

// A plane over the screen for one attribute.
struct Plane {
    float atOrigin, dx, dy;   // value at (x0, y0) of the top vertex; gradients
    float At(float fx, float fy) const { return atOrigin + dx * fx + dy * fy; }
};

Plane MakePlane(float a0, float a1, float a2, float ex1, float ey1, float ex2, float ey2,
                float inverseArea) {
    // Solving A(v1) = a1 and A(v2) = a2 for the two gradients (Cramer's rule), with
    // e1 = v1 - v0, e2 = v2 - v0 and area = e1.x e2.y - e2.x e1.y.
    const float d1 = a1 - a0, d2 = a2 - a0;
    return {a0, (d1 * ey2 - d2 * ey1) * inverseArea, (d2 * ex1 - d1 * ex2) * inverseArea};
}

// The texture coordinate u (or v) at one point as 16.16 texels, kept inside the texture.
int32_t TexelFixed(float coordinate, int size) {
    const float limit = static_cast<float>(size) * 65536.0f - 1.0f;
    const float t = coordinate * static_cast<float>(size) * 65536.0f;
    return static_cast<int32_t>(t < 0.0f ? 0.0f : (t > limit ? limit : t));
}

// The light (0..1) in fixed point, LightOne = full. 15 bits, so that the three channels
// and their steps fit 16-bit lanes.
constexpr int32_t LightOne = 32768;
int32_t LightFixed(float light) {
    const float l = light * static_cast<float>(LightOne);
    return static_cast<int32_t>(l < 0.0f ? 0.0f : (l > static_cast<float>(LightOne) ? LightOne : l));
}

// A per-pixel step for a light channel over a span of n pixels from `start`, kept so the
// last pixel stays inside 0..LightOne.
int32_t LightStep(int32_t start, float gradient, int n) {
    int32_t step = static_cast<int32_t>(gradient * static_cast<float>(LightOne));
    if (n > 1) {
        const int64_t end = start + static_cast<int64_t>(step) * (n - 1);
        if (end < 0 || end > LightOne) {
            const int32_t clampedEnd = end < 0 ? 0 : LightOne;
            step = static_cast<int32_t>(static_cast<float>(clampedEnd - start) /
                                        static_cast<float>(n - 1) * 0.99999f);
        }
    }
    return step;
}

// The light of a span's pixel, stepped along the span; Modulate gives texel * light per
// channel: (channel * (light >> 7)) >> 8, so a full light (256 after the shift) keeps 255.
#if defined(__SSE2__) || defined(_M_X64)
// With SSE2 the three channels share one register as 16-bit lanes in the texel's
// memory order (blue, green, red, fourth byte): one multiply lights a whole pixel.
struct SpanLight {
    __m128i value, step;
    SpanLight(int32_t r, int32_t g, int32_t b, int32_t dr, int32_t dg, int32_t db)
        : value(_mm_setr_epi16(static_cast<int16_t>(b), static_cast<int16_t>(g),
                               static_cast<int16_t>(r), 0, 0, 0, 0, 0)),
          step(_mm_setr_epi16(static_cast<int16_t>(db), static_cast<int16_t>(dg),
                              static_cast<int16_t>(dr), 0, 0, 0, 0, 0)) {}
    uint32_t Modulate(uint32_t texel) const {
        const __m128i zero = _mm_setzero_si128();
        __m128i t = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(texel)), zero);
        t = _mm_srli_epi16(_mm_mullo_epi16(t, _mm_srli_epi16(value, 7)), 8);
        return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(t, t)));
    }
    void Step() { value = _mm_add_epi16(value, step); }
};
#else
struct SpanLight {
    int32_t r, g, b, dr, dg, db;
    SpanLight(int32_t r0, int32_t g0, int32_t b0, int32_t dr0, int32_t dg0, int32_t db0)
        : r(r0), g(g0), b(b0), dr(dr0), dg(dg0), db(db0) {}
    uint32_t Modulate(uint32_t texel) const {
        const uint32_t red = (((texel >> 16) & 255u) * static_cast<uint32_t>(r >> 7)) >> 8;
        const uint32_t green = (((texel >> 8) & 255u) * static_cast<uint32_t>(g >> 7)) >> 8;
        const uint32_t blue = ((texel & 255u) * static_cast<uint32_t>(b >> 7)) >> 8;
        return red << 16 | green << 8 | blue;
    }
    void Step() {
        r += dr;
        g += dg;
        b += db;
    }
};
#endif

// One span of a solid triangle: n pixels of a row from the pixel whose centre is (fx, fy)
// from the top vertex; row and depthRow point at that first pixel.
void DrawSpan(const RasterTarget &t, uint32_t *row, float *depthRow, int n, float fx,
              float fy, const Plane &iwPlane, const Plane &uwPlane, const Plane &vwPlane,
              const Plane &rPlane, const Plane &gPlane, const Plane &bPlane) {
    float iw = iwPlane.At(fx, fy);
    float uw = uwPlane.At(fx, fy);
    float vw = vwPlane.At(fx, fy);
    const float diw = iwPlane.dx, duw = uwPlane.dx, dvw = vwPlane.dx;
    const int32_t red = LightFixed(rPlane.At(fx, fy));
    const int32_t green = LightFixed(gPlane.At(fx, fy));
    const int32_t blue = LightFixed(bPlane.At(fx, fy));
    SpanLight light(red, green, blue, LightStep(red, rPlane.dx, n), LightStep(green, gPlane.dx, n),
                    LightStep(blue, bPlane.dx, n));

    const uint32_t *texels = t.texels;
    const int texPitch = t.texPitch, tw = t.texWidth, th = t.texHeight;
    // u and v at the span's first pixel.
    const float w = 1.0f / std::max(iw, 1e-12f);
    int32_t u = TexelFixed(uw * w, tw), v = TexelFixed(vw * w, th);

    int x = 0;
    while (x < n) {
        // The next point where u and v are exact: 16 pixels on, or the span's last pixel.
        const int left = n - 1 - x;
        const int steps = left < SubSpan ? left : SubSpan;
        int32_t du = 0, dv = 0, uEnd = u, vEnd = v;
        if (steps > 0) {
            const float iwEnd = iw + diw * static_cast<float>(steps);
            const float wEnd = 1.0f / std::max(iwEnd, 1e-12f);
            uw += duw * static_cast<float>(steps);
            vw += dvw * static_cast<float>(steps);
            uEnd = TexelFixed(uw * wEnd, tw);
            vEnd = TexelFixed(vw * wEnd, th);
            du = static_cast<int32_t>(static_cast<float>(uEnd - u) * Reciprocal.value[steps]);
            dv = static_cast<int32_t>(static_cast<float>(vEnd - v) * Reciprocal.value[steps]);
        }
        const int end = x + (steps > 0 ? steps : 1);   // the last pixel closes the span
        for (; x < end; ++x) {
            if (iw > depthRow[x]) {
                depthRow[x] = iw;
                row[x] = light.Modulate(texels[(v >> 16) * texPitch + (u >> 16)]);
            }
            iw += diw;
            u += du;
            v += dv;
            light.Step();
        }
        // Go on from the exact values (the stepped ones fall short by the truncation).
        u = uEnd;
        v = vEnd;
    }
}

void DrawDepthSpan(float *depthRow, int n, float iw, float diw) {
    for (int x = 0; x < n; ++x, iw += diw)
        if (iw > depthRow[x]) depthRow[x] = iw;
}

// The first integer n with n + 0.5 >= value: the first pixel whose centre is at or past
// the value (used for the top-left rule on rows and columns).
int FirstCentreAtOrAfter(float value) { return static_cast<int>(std::ceil(value - 0.5f)); }

}  // namespace

void RasteriseTriangle(const ScreenVertex &a, const ScreenVertex &b, const ScreenVertex &c,
                       const RasterTarget &target) {
    // Sort by height: v0 top, v2 bottom.
    const ScreenVertex *v0 = &a, *v1 = &b, *v2 = &c;
    if (v1->sy < v0->sy) std::swap(v0, v1);
    if (v2->sy < v1->sy) std::swap(v1, v2);
    if (v1->sy < v0->sy) std::swap(v0, v1);
    const float ex1 = v1->sx - v0->sx, ey1 = v1->sy - v0->sy;
    const float ex2 = v2->sx - v0->sx, ey2 = v2->sy - v0->sy;
    const float area = ex1 * ey2 - ex2 * ey1;
    if (area == 0.0f || !(ey2 > 0.0f)) return;
    const float inverseArea = 1.0f / area;

    const Plane iw = MakePlane(v0->iw, v1->iw, v2->iw, ex1, ey1, ex2, ey2, inverseArea);
    Plane uw{}, vw{}, r{}, g{}, bl{};
    if (!target.depthOnly) {
        uw = MakePlane(v0->uw, v1->uw, v2->uw, ex1, ey1, ex2, ey2, inverseArea);
        vw = MakePlane(v0->vw, v1->vw, v2->vw, ex1, ey1, ex2, ey2, inverseArea);
        r = MakePlane(v0->r, v1->r, v2->r, ex1, ey1, ex2, ey2, inverseArea);
        g = MakePlane(v0->g, v1->g, v2->g, ex1, ey1, ex2, ey2, inverseArea);
        bl = MakePlane(v0->b, v1->b, v2->b, ex1, ey1, ex2, ey2, inverseArea);
    }

    // Edges as x = top.x + (y - top.y) * slope, always from the upper end, so an edge
    // shared by two triangles gives both the same x on every row (no gaps, no overlap).
    const float slopeLong = ex2 / ey2;
    const float ey01 = v1->sy - v0->sy, ey12 = v2->sy - v1->sy;
    const float slope01 = ey01 > 0.0f ? (v1->sx - v0->sx) / ey01 : 0.0f;
    const float slope12 = ey12 > 0.0f ? (v2->sx - v1->sx) / ey12 : 0.0f;
    // area > 0: the middle vertex lies right of the long edge, so the long edge is left.
    const bool longIsLeft = area > 0.0f;

    const int yStart = std::max(FirstCentreAtOrAfter(v0->sy), target.y0);
    const int yMiddle = FirstCentreAtOrAfter(v1->sy);
    const int yEnd = std::min(FirstCentreAtOrAfter(v2->sy), target.y1);
    for (int y = yStart; y < yEnd; ++y) {
        const float yc = static_cast<float>(y) + 0.5f;
        const float xLong = v0->sx + (yc - v0->sy) * slopeLong;
        const float xShort = y < yMiddle ? v0->sx + (yc - v0->sy) * slope01
                                         : v1->sx + (yc - v1->sy) * slope12;
        const float xl = longIsLeft ? xLong : xShort, xr = longIsLeft ? xShort : xLong;
        const int xs = std::max(FirstCentreAtOrAfter(xl), target.x0);
        const int xe = std::min(FirstCentreAtOrAfter(xr), target.x1);
        if (xs >= xe) continue;
        const float fx = static_cast<float>(xs) + 0.5f - v0->sx, fy = yc - v0->sy;
        float *depthRow = target.depth + static_cast<ptrdiff_t>(y - target.depthY0) * target.depthPitch +
                          (xs - target.depthX0);
        if (target.depthOnly) {
            DrawDepthSpan(depthRow, xe - xs, iw.At(fx, fy), iw.dx);
        } else {
            DrawSpan(target, target.pixels + static_cast<ptrdiff_t>(y) * target.pitch + xs, depthRow,
                     xe - xs, fx, fy, iw, uw, vw, r, g, bl);
        }
    }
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
            if (q[i] < 0.0f) return;   // parallel and outside
            continue;
        }
        const float t = q[i] / p[i];
        if (p[i] < 0.0f) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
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
        // Edges lie on the surfaces filled before them: allow 2% of 1/z.
        if (iw * 1.02f >= target.depth[static_cast<ptrdiff_t>(y - target.depthY0) * target.depthPitch +
                                       (x - target.depthX0)])
            target.pixels[static_cast<ptrdiff_t>(y) * target.pitch + x] = pixel;
    }
}
