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

// The light (0..1) in fixed point, LightOne = full: 16 bits, so that the three channels
// fit 16-bit lanes.
constexpr float LightOne = 65535.0f;

// What every span of one solid triangle needs: its planes (u/z, v/z scaled to 16.16
// texels, the light scaled to LightOne), the light's per-pixel steps and the texture.
struct SpanSetup {
    Plane iw, uw, vw, r, g, b;
    int32_t stepR, stepG, stepB;
    float uLimit, vLimit;   // the last 16.16 position inside the texture
    const uint32_t *texels;
    int texPitch;
};

// A 16.16 texel position kept inside the texture (branch-free min and max).
int32_t TexelFixed(float position, float limit) {
    return static_cast<int32_t>(std::min(std::max(position, 0.0f), limit));
}

int32_t LightFixed(float light) {
    return static_cast<int32_t>(std::min(std::max(light, 0.0f), LightOne));
}

// The light of a span's pixel, stepped along the span. Modulate gives texel * light per
// channel as ((channel * 257) * light) >> 24: channel * 257 is the channel in 8.8 form
// (255 -> 65535), so a full light (65535) keeps every channel exactly.
// Light steps are the triangle's gradients truncated toward zero, so from a start inside
// 0..LightOne the stepped light never leaves the range the exact light keeps to.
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
        const __m128i t = _mm_cvtsi32_si128(static_cast<int>(texel));
        // Interleaving the bytes with themselves makes each lane channel * 257.
        const __m128i lit = _mm_srli_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(t, t), value), 8);
        return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(lit, lit)));
    }
    void Step() { value = _mm_add_epi16(value, step); }
};
#else
struct SpanLight {
    uint32_t r, g, b, dr, dg, db;   // 16-bit values; the sums wrap like the lanes above
    SpanLight(int32_t r0, int32_t g0, int32_t b0, int32_t dr0, int32_t dg0, int32_t db0)
        : r(r0), g(g0), b(b0), dr(dr0), dg(dg0), db(db0) {}
    static uint32_t Channel(uint32_t c, uint32_t l) { return ((c * 257u) * (l & 0xFFFFu)) >> 24; }
    uint32_t Modulate(uint32_t texel) const {
        return Channel((texel >> 16) & 255u, r) << 16 | Channel((texel >> 8) & 255u, g) << 8 |
               Channel(texel & 255u, b);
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
void DrawSpan(const SpanSetup &s, uint32_t *row, float *depthRow, int n, float fx, float fy) {
    float iw = s.iw.At(fx, fy);
    float uw = s.uw.At(fx, fy);
    float vw = s.vw.At(fx, fy);
    const float diw = s.iw.dx, duw = s.uw.dx, dvw = s.vw.dx;
    SpanLight light(LightFixed(s.r.At(fx, fy)), LightFixed(s.g.At(fx, fy)), LightFixed(s.b.At(fx, fy)),
                    s.stepR, s.stepG, s.stepB);
    const uint32_t *texels = s.texels;
    const int texPitch = s.texPitch;
    // u and v at the span's first pixel.
    const float w = 1.0f / std::max(iw, 1e-12f);
    int32_t u = TexelFixed(uw * w, s.uLimit), v = TexelFixed(vw * w, s.vLimit);

    int x = 0;
    for (;;) {
        // The next point where u and v are exact: 16 pixels on, or the span's last pixel,
        // which the last piece then draws too.
        const int left = n - 1 - x;
        const bool last = left <= SubSpan;
        const int steps = last ? left : SubSpan;
        int32_t du = 0, dv = 0, uEnd = u, vEnd = v;
        if (steps > 0) {
            const float wEnd = 1.0f / std::max(iw + diw * static_cast<float>(steps), 1e-12f);
            uw += duw * static_cast<float>(steps);
            vw += dvw * static_cast<float>(steps);
            uEnd = TexelFixed(uw * wEnd, s.uLimit);
            vEnd = TexelFixed(vw * wEnd, s.vLimit);
            du = static_cast<int32_t>(static_cast<float>(uEnd - u) * Reciprocal.value[steps]);
            dv = static_cast<int32_t>(static_cast<float>(vEnd - v) * Reciprocal.value[steps]);
        }
        const int end = last ? n : x + SubSpan;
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
        if (last) return;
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
// (A ceiling without a library call: without SSE4.1 std::ceil is one. The values are
// screen positions, far inside the range of int.)
int FirstCentreAtOrAfter(float value) {
    const float v = value - 0.5f;
    const int truncated = static_cast<int>(v);
    return truncated + (static_cast<float>(truncated) < v ? 1 : 0);
}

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
    SpanSetup setup{};
    if (!target.depthOnly) {
        // u/z and v/z in 16.16 texels, the light in LightOne units, so spans only convert.
        const float uScale = static_cast<float>(target.texWidth) * 65536.0f;
        const float vScale = static_cast<float>(target.texHeight) * 65536.0f;
        setup.iw = iw;
        setup.uw = MakePlane(v0->uw * uScale, v1->uw * uScale, v2->uw * uScale, ex1, ey1, ex2, ey2,
                             inverseArea);
        setup.vw = MakePlane(v0->vw * vScale, v1->vw * vScale, v2->vw * vScale, ex1, ey1, ex2, ey2,
                             inverseArea);
        setup.r = MakePlane(v0->r * LightOne, v1->r * LightOne, v2->r * LightOne, ex1, ey1, ex2,
                            ey2, inverseArea);
        setup.g = MakePlane(v0->g * LightOne, v1->g * LightOne, v2->g * LightOne, ex1, ey1, ex2,
                            ey2, inverseArea);
        setup.b = MakePlane(v0->b * LightOne, v1->b * LightOne, v2->b * LightOne, ex1, ey1, ex2,
                            ey2, inverseArea);
        setup.stepR = static_cast<int32_t>(setup.r.dx);
        setup.stepG = static_cast<int32_t>(setup.g.dx);
        setup.stepB = static_cast<int32_t>(setup.b.dx);
        setup.uLimit = uScale - 1.0f;
        setup.vLimit = vScale - 1.0f;
        setup.texels = target.texels;
        setup.texPitch = target.texPitch;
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
            DrawSpan(setup, target.pixels + static_cast<ptrdiff_t>(y) * target.pitch + xs, depthRow,
                     xe - xs, fx, fy);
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
        if (iw * 1.02f >= farthest) target.pixels[static_cast<ptrdiff_t>(y) * target.pitch + x] = pixel;
    }
}
