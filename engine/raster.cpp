// raster.cpp - scanline rasteriser: perspective-correct textured, Gouraud-lit, depth-tested triangles, and lines.
//
// A triangle's attributes (1/z, u/z, v/z and the light r, g, b) are planes over the
// screen: A(x, y) = A0 + dA/dx (x - x0) + dA/dy (y - y0), worked out once per triangle
// (PrepareTriangle) however many tiles it is drawn into. Rows are walked from the top
// vertex; each row's span starts from the planes' values at its first pixel centre. Along
// a span, u and v are divided out at every 16th pixel and stepped linearly in 16.16 fixed
// point between (the error of that is far below a texel for the views we draw); the light
// steps in 16-bit fixed point; 1/z steps as a float. With SSE2 (every x86-64) a span is
// drawn four pixels at a time. With AVX2 (checked at engine start) the rows are set up
// eight at a time, one per lane (the wave's spans are about ten pixels long, so that
// setting up costs more than the pixels), and drawn eight pixels at a time; both draw the
// same pixels. A plain path beside them draws one pixel at a time.
#include "engine/raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "platform/bit_cast.h"

#if defined(__SSE2__) || defined(_M_X64)
#define VELK_RASTER_SSE2 1
#include <immintrin.h>
// A procedure compiled for AVX2, called only where the CPU has it (GCC and clang alike).
#define VELK_AVX2 __attribute__((target("avx2")))
#else
#define VELK_RASTER_SSE2 0
#endif

namespace {

constexpr int SubSpan = 16;

// 1/n made slightly smaller, so a step truncated from d * Reciprocal[n] never carries n
// steps past d. Reciprocal[0] is 0: a one-pixel span does not step.
struct ReciprocalTable {
    float value[SubSpan + 1];
    constexpr ReciprocalTable() : value() {
        for (int n = 1; n <= SubSpan; ++n) value[n] = (1.0f / static_cast<float>(n)) * 0.99999f;
    }
};
constexpr ReciprocalTable Reciprocal;

// The light (0..1) in fixed point, LightOne = full: 16 bits, so that the three channels
// fit 16-bit lanes.
constexpr float LightOne = 65535.0f;

// Indices of the attributes in PreparedTriangle's planes.
enum { DepthPlane = 0, LightPlane = 1 };
enum { AttrW = 0, AttrU = 1, AttrV = 2, AttrBlue = 0, AttrGreen = 1, AttrRed = 2 };

// A plane's value at (fx, fy) from the top vertex, always added up in this order.
float PlaneAt(const PreparedTriangle &t, int group, int attribute, float fx, float fy) {
    return t.atTop[group][attribute] + t.dx[group][attribute] * fx + t.dy[group][attribute] * fy;
}

// ---------------------------------------------------------------------------------------
// The plain span: one pixel at a time.
// ---------------------------------------------------------------------------------------

// value held to 0..limit, a NaN taken as 0 (as the vector spans' max with 0 takes it), so
// the conversion to an integer is always defined.
int32_t FixedInRange(float value, float limit) {
    return static_cast<int32_t>(value > 0.0f ? std::min(value, limit) : 0.0f);
}

// A 16.16 texel position kept inside the texture.
int32_t TexelFixed(float position, float limit) { return FixedInRange(position, limit); }

int32_t LightFixed(float light) { return FixedInRange(light, LightOne); }

// Texel * light per channel as ((channel * 257) * light) >> 24: channel * 257 is the
// channel in 8.8 form (255 -> 65535), so a full light (65535) keeps every channel exactly.
// The light is kept in 16 bits per channel and wraps like the SSE2 lanes do.
uint32_t LitChannel(uint32_t c, uint32_t l) { return ((c * 257u) * (l & 0xFFFFu)) >> 24; }

// One span of a solid triangle: n pixels of a row from the pixel whose centre is (fx, fy)
// from the top vertex; row and depthRow point at that first pixel.
void DrawSpanPlain(const PreparedTriangle &t, uint32_t *row, float *depthRow, int n, float fx, float fy) {
    float iw = PlaneAt(t, DepthPlane, AttrW, fx, fy);
    float uw = PlaneAt(t, DepthPlane, AttrU, fx, fy);
    float vw = PlaneAt(t, DepthPlane, AttrV, fx, fy);
    const float diw = t.dx[DepthPlane][AttrW], duw = t.dx[DepthPlane][AttrU], dvw = t.dx[DepthPlane][AttrV];
    uint32_t lb = static_cast<uint32_t>(LightFixed(PlaneAt(t, LightPlane, AttrBlue, fx, fy)));
    uint32_t lg = static_cast<uint32_t>(LightFixed(PlaneAt(t, LightPlane, AttrGreen, fx, fy)));
    uint32_t lr = static_cast<uint32_t>(LightFixed(PlaneAt(t, LightPlane, AttrRed, fx, fy)));
    const uint32_t sb = static_cast<uint32_t>(t.lightStep[AttrBlue]),
                   sg = static_cast<uint32_t>(t.lightStep[AttrGreen]),
                   sr = static_cast<uint32_t>(t.lightStep[AttrRed]);
    const uint32_t *texels = t.texels;
    const int texPitch = t.texPitch;
    // u and v at the span's first pixel.
    const float w = 1.0f / std::max(iw, 1e-12f);
    int32_t u = TexelFixed(uw * w, t.uLimit), v = TexelFixed(vw * w, t.vLimit);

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
            uEnd = TexelFixed(uw * wEnd, t.uLimit);
            vEnd = TexelFixed(vw * wEnd, t.vLimit);
            du = static_cast<int32_t>(static_cast<float>(uEnd - u) * Reciprocal.value[steps]);
            dv = static_cast<int32_t>(static_cast<float>(vEnd - v) * Reciprocal.value[steps]);
        }
        const int end = last ? n : x + SubSpan;
        for (; x < end; ++x) {
            if (iw > depthRow[x]) {
                depthRow[x] = iw;
                const uint32_t texel = texels[(v >> 16) * texPitch + (u >> 16)];
                row[x] = LitChannel((texel >> 16) & 255u, lr) << 16 |
                         LitChannel((texel >> 8) & 255u, lg) << 8 | LitChannel(texel & 255u, lb);
            }
            iw += diw;
            u += du;
            v += dv;
            lb += sb;
            lg += sg;
            lr += sr;
        }
        if (last) return;
        // Go on from the exact values (the stepped ones fall short by the truncation).
        u = uEnd;
        v = vEnd;
    }
}

#if VELK_RASTER_SSE2
// ---------------------------------------------------------------------------------------
// The SSE2 span: four pixels at a time, with the same steps as the plain span, except
// that 1/z is worked out as start + k * step per lane instead of k sums (a little nearer
// the exact plane). What does not change from span to span is set up once per triangle.
// ---------------------------------------------------------------------------------------

// Lane masks for the first 0..3 lanes of a group.
alignas(16) constexpr int32_t FirstLanes[4][4] = {{0, 0, 0, 0}, {-1, 0, 0, 0}, {-1, -1, 0, 0}, {-1, -1, -1, 0}};

struct WideSpan {
    __m128 atTop, dx, dy;                // [1/z, u/z, v/z, 0]
    __m128 lightTop, lightDx, lightDy;   // [blue, green, red, 0]
    __m128 depthRamp, depthStep;         // 1/z steps for lanes 0..3 and for a group
    __m128 diw, duv, limit;              // [d1/z x4], [du/z, dv/z] twice, [uLimit, vLimit] twice
    __m128i lightStep1, lightStep2, lightStep4;
    __m128i pitchPair;                   // 1 + pitch * 65536 in every lane
    const uint32_t *texels;

    explicit WideSpan(const PreparedTriangle &t)
        : atTop(_mm_load_ps(t.atTop[DepthPlane])), dx(_mm_load_ps(t.dx[DepthPlane])),
          dy(_mm_load_ps(t.dy[DepthPlane])), lightTop(_mm_load_ps(t.atTop[LightPlane])),
          lightDx(_mm_load_ps(t.dx[LightPlane])), lightDy(_mm_load_ps(t.dy[LightPlane])),
          texels(t.texels) {
        diw = _mm_shuffle_ps(dx, dx, 0);
        depthRamp = _mm_mul_ps(diw, _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f));
        depthStep = _mm_mul_ps(diw, _mm_set1_ps(4.0f));
        duv = _mm_shuffle_ps(dx, dx, _MM_SHUFFLE(2, 1, 2, 1));
        limit = _mm_setr_ps(t.uLimit, t.vLimit, t.uLimit, t.vLimit);
        lightStep1 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(t.lightStep));
        lightStep2 = _mm_add_epi16(lightStep1, lightStep1);
        lightStep2 = _mm_unpacklo_epi64(lightStep2, lightStep2);
        lightStep4 = _mm_add_epi16(lightStep2, lightStep2);
        pitchPair = _mm_set1_epi32(1 + t.texPitch * 65536);
    }

    // The texels at four 16.16 positions, given as [u0, v0, u1, v1] and [u2, v2, u3, v3]:
    // the columns and rows packed as 16-bit pairs (both below 32768, which the texture
    // sizes guarantee) make (v >> 16) * pitch + (u >> 16) one multiply-add. Lanes left
    // out of lanes fetch texel 0.
    __m128i FetchTexels(__m128i uv01, __m128i uv23, __m128i lanes) const {
        const __m128i cells = _mm_packs_epi32(_mm_srli_epi32(uv01, 16), _mm_srli_epi32(uv23, 16));
        alignas(16) uint32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(at), _mm_and_si128(_mm_madd_epi16(cells, pitchPair), lanes));
        return _mm_setr_epi32(static_cast<int>(texels[at[0]]), static_cast<int>(texels[at[1]]),
                              static_cast<int>(texels[at[2]]), static_cast<int>(texels[at[3]]));
    }

    // Four texels lit: interleaving a texel's bytes with themselves makes each 16-bit lane
    // channel * 257, and the high half of the product with the light, shifted by 8, is
    // the lit channel (see LitChannel). light01 holds the light of the first two pixels
    // (blue, green, red, 0 each), light23 of the other two.
    static __m128i LightTexels(__m128i texels, __m128i light01, __m128i light23) {
        const __m128i lo = _mm_srli_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(texels, texels), light01), 8);
        const __m128i hi = _mm_srli_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(texels, texels), light23), 8);
        return _mm_packus_epi16(lo, hi);
    }

    // n pixels from the one whose centre is (fx, fy) from the top vertex; room >= n is
    // how many pixels of the row, from the first, belong to the target (a group of four
    // that fits there may rewrite the pixels past the span with what they held). Reads
    // up to three depth values past the span.
    void Draw(uint32_t *row, float *depthRow, int n, int room, float fx, float fy) const {
        const __m128 zero = _mm_setzero_ps();
        const __m128 fxs = _mm_set1_ps(fx), fys = _mm_set1_ps(fy);
        // The planes at the first pixel centre, added up in the same order as PlaneAt.
        const __m128 first = _mm_add_ps(_mm_add_ps(atTop, _mm_mul_ps(dx, fxs)), _mm_mul_ps(dy, fys));
        const __m128 firstLight = _mm_add_ps(_mm_add_ps(lightTop, _mm_mul_ps(lightDx, fxs)), _mm_mul_ps(lightDy, fys));

        // The light as unsigned 16-bit lanes: truncated to 0..65535, moved into the signed
        // range to pack, and moved back by flipping the top bit.
        __m128i light = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(firstLight, zero), _mm_set1_ps(LightOne)));
        light = _mm_sub_epi32(light, _mm_set1_epi32(32768));
        light = _mm_xor_si128(_mm_packs_epi32(light, light), _mm_set1_epi16(static_cast<int16_t>(0x8000)));
        __m128i light01 = _mm_unpacklo_epi64(light, _mm_add_epi16(light, lightStep1));
        __m128i light23 = _mm_add_epi16(light01, lightStep2);

        __m128 segmentW = _mm_shuffle_ps(first, first, 0);
        __m128 depth = _mm_add_ps(segmentW, depthRamp);
        // u/z and v/z twice, [u/z, v/z, u/z, v/z]: a piece's start (low half) and end (high
        // half) are divided out together.
        __m128 segmentUV = _mm_shuffle_ps(first, first, _MM_SHUFFLE(2, 1, 2, 1));
        const __m128 endHalf = _mm_castsi128_ps(_mm_setr_epi32(0, 0, -1, -1));
        const __m128i allLanes = _mm_set1_epi32(-1);

        int x = 0;
        for (;;) {
            // The next point where u and v are exact: 16 pixels on, or the span's last
            // pixel, which the last piece then draws too.
            const int left = n - 1 - x;
            const bool last = left <= SubSpan;
            const int steps = last ? left : SubSpan;
            const __m128 s = _mm_set1_ps(static_cast<float>(steps));
            const __m128 w = _mm_add_ps(segmentW, _mm_and_ps(_mm_mul_ps(diw, s), endHalf));
            const __m128 uvw = _mm_add_ps(segmentUV, _mm_and_ps(_mm_mul_ps(duv, s), endHalf));
            const __m128 z = _mm_div_ps(_mm_set1_ps(1.0f), _mm_max_ps(w, _mm_set1_ps(1e-12f)));
            // [u, v, uEnd, vEnd] in 16.16 texels, and [du, dv] between, truncated.
            const __m128i uv = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_mul_ps(uvw, z), zero), limit));
            const __m128i d = _mm_cvttps_epi32(_mm_mul_ps(
                _mm_cvtepi32_ps(_mm_sub_epi32(_mm_shuffle_epi32(uv, _MM_SHUFFLE(3, 2, 3, 2)), uv)),
                _mm_set1_ps(Reciprocal.value[steps])));
            // [u0, v0, u1, v1] and [u2, v2, u3, v3] for the four pixels of a group.
            __m128i uv01 = _mm_add_epi32(_mm_unpacklo_epi64(uv, uv), _mm_slli_si128(d, 8));
            const __m128i d2 = _mm_add_epi32(_mm_unpacklo_epi64(d, d), _mm_unpacklo_epi64(d, d));
            const __m128i d4 = _mm_add_epi32(d2, d2);
            __m128i uv23 = _mm_add_epi32(uv01, d2);

            const int end = last ? n : x + SubSpan;
            // Whole groups.
            for (; x + 4 <= end; x += 4) {
                const __m128 stored = _mm_loadu_ps(depthRow + x);
                const __m128 nearer = _mm_cmpgt_ps(depth, stored);
                const int drawn = _mm_movemask_ps(nearer);
                if (drawn != 0) {
                    const __m128i lit = LightTexels(FetchTexels(uv01, uv23, allLanes), light01, light23);
                    __m128i *out = reinterpret_cast<__m128i *>(row + x);
                    if (drawn == 15) {
                        _mm_storeu_ps(depthRow + x, depth);
                        _mm_storeu_si128(out, lit);
                    } else {
                        const __m128i keep = _mm_castps_si128(nearer);
                        _mm_storeu_ps(depthRow + x, _mm_or_ps(_mm_and_ps(nearer, depth), _mm_andnot_ps(nearer, stored)));
                        _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(keep, lit),
                                                           _mm_andnot_si128(keep, _mm_loadu_si128(out))));
                    }
                }
                depth = _mm_add_ps(depth, depthStep);
                uv01 = _mm_add_epi32(uv01, d4);
                uv23 = _mm_add_epi32(uv23, d4);
                light01 = _mm_add_epi16(light01, lightStep4);
                light23 = _mm_add_epi16(light23, lightStep4);
            }
            if (last) {
                // The span's last one to three pixels: a group whose other lanes keep what
                // they hold, and fetch texel 0 (their u and v may lie past the texture).
                const int count = end - x;
                if (count == 0) return;
                const __m128i lanes = _mm_load_si128(reinterpret_cast<const __m128i *>(FirstLanes[count]));
                const __m128 stored = _mm_loadu_ps(depthRow + x);
                const __m128 nearer = _mm_and_ps(_mm_cmpgt_ps(depth, stored), _mm_castsi128_ps(lanes));
                const int drawn = _mm_movemask_ps(nearer);
                if (drawn == 0) return;
                const __m128i lit = LightTexels(FetchTexels(uv01, uv23, lanes), light01, light23);
                if (x + 4 <= room) {
                    const __m128i keep = _mm_castps_si128(nearer);
                    __m128i *out = reinterpret_cast<__m128i *>(row + x);
                    _mm_storeu_ps(depthRow + x, _mm_or_ps(_mm_and_ps(nearer, depth), _mm_andnot_ps(nearer, stored)));
                    _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(keep, lit),
                                                       _mm_andnot_si128(keep, _mm_loadu_si128(out))));
                    return;
                }
                // At the target's edge nothing past the span is written: lane by lane.
                alignas(16) float depths[4];
                alignas(16) uint32_t pixels[4];
                _mm_store_ps(depths, depth);
                _mm_store_si128(reinterpret_cast<__m128i *>(pixels), lit);
                for (int k = 0; k < count; ++k)
                    if (drawn & (1 << k)) {
                        depthRow[x + k] = depths[k];
                        row[x + k] = pixels[k];
                    }
                return;
            }
            // The next piece starts where this one ended, from the exact values.
            segmentW = _mm_shuffle_ps(w, w, _MM_SHUFFLE(3, 3, 3, 3));
            segmentUV = _mm_shuffle_ps(uvw, uvw, _MM_SHUFFLE(3, 2, 3, 2));
        }
    }
};

#endif

// The plain span and the depth-only span in the shape DrawRows takes.
struct PlainSpan {
    const PreparedTriangle &t;
    void Draw(uint32_t *row, float *depthRow, int n, int, float fx, float fy) const {
        DrawSpanPlain(t, row, depthRow, n, fx, fy);
    }
};

struct DepthSpan {
    float atTop, dx, dy;
    void Draw(uint32_t *, float *depthRow, int n, int, float fx, float fy) const {
        float iw = atTop + dx * fx + dy * fy;
        for (int x = 0; x < n; ++x, iw += dx)
            if (iw > depthRow[x]) depthRow[x] = iw;
    }
};

// The first integer n with n + 0.5 >= value: the first pixel whose centre is at or past
// the value (used for the top-left rule on rows and columns).
// (A ceiling without a library call: without SSE4.1 std::ceil is one. The values are
// screen positions, far inside the range of int.)
int FirstCentreAtOrAfter(float value) {
    const float v = value - 0.5f;
    const int truncated = static_cast<int>(v);
    return truncated + (static_cast<float>(truncated) < v ? 1 : 0);
}

// Walks the triangle's rows inside the target's viewport and hands each row's span of
// covered pixel centres to span.Draw.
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
    float *depthRow = target.depth + static_cast<ptrdiff_t>(yStart - target.depthY0) * target.depthPitch -
                      target.depthX0;
    for (int y = yStart; y < yEnd; ++y, pixelRow += target.pitch, depthRow += target.depthPitch) {
        const float yc = static_cast<float>(y) + 0.5f;
        const float xLong = topX + (yc - topY) * slopeLong;
        const float xShort = y < yMiddle ? topX + (yc - topY) * slopeUpper : middleX + (yc - middleY) * slopeLower;
        const float xl = longIsLeft ? xLong : xShort, xr = longIsLeft ? xShort : xLong;
        const int xs = std::max(FirstCentreAtOrAfter(xl), x0);
        const int xe = std::min(FirstCentreAtOrAfter(xr), x1);
        if (xs >= xe) continue;
        span.Draw(pixelRow + xs, depthRow + xs, xe - xs, x1 - xs, static_cast<float>(xs) + 0.5f - topX, yc - topY);
    }
}

#if VELK_RASTER_SSE2
// ---------------------------------------------------------------------------------------
// With AVX2: the rows of a triangle are set up eight at a time, one row per lane - the
// row's ends, the planes at its first pixel centre, and u and v at both ends of its first
// piece, all with the very operations of DrawRows and the SSE2 span - and each row is
// then drawn eight pixels at a time. 1/z of the pixels 4k..4k+3 stays lane start + k sums
// of the four-pixel step, so every pixel matches the SSE2 span to the bit. Texels come
// from one gather, and masked stores leave the pixels past the span alone.
// ---------------------------------------------------------------------------------------
// One row's span while it is drawn: the values of its next eight pixels and their steps.
struct Wide8Pixels {
    __m256 depth;              // 1/z
    __m256i u, v, du8, dv8;    // 16.16 texels, and their steps over eight pixels
    __m256i lightA, lightB;    // blue, green, red, 0 of pixels 0, 1, 4, 5 and 2, 3, 6, 7
};

// u + k du for k = 0..7 (wrapping like k sums).
VELK_AVX2 inline __m256i Ramp8(int32_t start, int32_t step) {
    return _mm256_add_epi32(_mm256_set1_epi32(start),
                            _mm256_mullo_epi32(_mm256_set1_epi32(step), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
}

// The first integer n with n + 0.5 >= value in every lane (FirstCentreAtOrAfter).
VELK_AVX2 inline __m256i FirstCentresAtOrAfter(__m256 value) {
    const __m256 v = _mm256_sub_ps(value, _mm256_set1_ps(0.5f));
    const __m256i truncated = _mm256_cvttps_epi32(v);
    // The comparison's all-ones lanes are -1: subtracting adds one.
    const __m256 below = _mm256_cmp_ps(_mm256_cvtepi32_ps(truncated), v, _CMP_LT_OQ);
    return _mm256_sub_epi32(truncated, _mm256_castps_si256(below));
}

VELK_AVX2 inline __m256 Lanes(float value) { return _mm256_set1_ps(value); }
VELK_AVX2 inline __m256i Truncated(__m256 value) { return _mm256_cvttps_epi32(value); }

// 16.16 texel positions kept inside the texture (TexelFixed).
VELK_AVX2 inline __m256i TexelsFixed(__m256 position, __m256 limit) {
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(position, _mm256_setzero_ps()), limit));
}

// Pixels x.. of a span up to end, eight at a time; p steps on past them.
VELK_AVX2 inline void DrawGroups8(const WideSpan &w4, __m256i pitchPair, __m256i lightStep8, uint32_t *row,
                        float *depthRow, int x, int end, Wide8Pixels &p) {
    const __m256i ramp = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 depthStep = _mm256_set_m128(w4.depthStep, w4.depthStep);
    for (; x < end; x += 8) {
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(end - x), ramp);
        const __m256 stored = _mm256_loadu_ps(depthRow + x);
        const __m256 nearer = _mm256_and_ps(_mm256_cmp_ps(p.depth, stored, _CMP_GT_OQ), _mm256_castsi256_ps(lanes));
        // v's upper half is its row and u's upper half its column: the pair packed into
        // one lane, then row * pitch + column in one multiply-add.
        const __m256i cells = _mm256_blend_epi16(_mm256_srli_epi32(p.u, 16), p.v, 0xAA);
        const __m256i at = _mm256_madd_epi16(cells, pitchPair);
        const __m256i texel = _mm256_mask_i32gather_epi32(
            _mm256_setzero_si256(), reinterpret_cast<const int *>(w4.texels), at, _mm256_castps_si256(nearer), 4);
        // As WideSpan::LightTexels, within each 128-bit half.
        const __m256i lo = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(texel, texel), p.lightA), 8);
        const __m256i hi = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_unpackhi_epi8(texel, texel), p.lightB), 8);
        _mm256_maskstore_ps(depthRow + x, _mm256_castps_si256(nearer), p.depth);
        _mm256_maskstore_epi32(reinterpret_cast<int *>(row + x), _mm256_castps_si256(nearer),
                               _mm256_packus_epi16(lo, hi));
        // Two four-pixel steps, as the SSE2 span takes them.
        p.depth = _mm256_add_ps(_mm256_add_ps(p.depth, depthStep), depthStep);
        p.u = _mm256_add_epi32(p.u, p.du8);
        p.v = _mm256_add_epi32(p.v, p.dv8);
        p.lightA = _mm256_add_epi16(p.lightA, lightStep8);
        p.lightB = _mm256_add_epi16(p.lightB, lightStep8);
    }
}

// The pieces of a span after its first 16 pixels, from the exact 1/z, u/z and v/z at
// pixel x (segmentW broadcast, segmentUV as [u/z, v/z, u/z, v/z]), as WideSpan::Draw.
VELK_AVX2 inline void DrawLaterPieces(const WideSpan &w4, __m256i pitchPair, __m256i lightStep8, uint32_t *row,
                            float *depthRow, int n, int x, __m128 segmentW, __m128 segmentUV, Wide8Pixels &p) {
    const __m128 zero = _mm_setzero_ps();
    const __m128 endHalf = _mm_castsi128_ps(_mm_setr_epi32(0, 0, -1, -1));
    for (;;) {
        const int left = n - 1 - x;
        const bool last = left <= SubSpan;
        const int steps = last ? left : SubSpan;
        const __m128 s = _mm_set1_ps(static_cast<float>(steps));
        const __m128 w = _mm_add_ps(segmentW, _mm_and_ps(_mm_mul_ps(w4.diw, s), endHalf));
        const __m128 uvw = _mm_add_ps(segmentUV, _mm_and_ps(_mm_mul_ps(w4.duv, s), endHalf));
        const __m128 z = _mm_div_ps(_mm_set1_ps(1.0f), _mm_max_ps(w, _mm_set1_ps(1e-12f)));
        const __m128i uv = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_mul_ps(uvw, z), zero), w4.limit));
        const __m128i d = _mm_cvttps_epi32(
            _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(_mm_shuffle_epi32(uv, _MM_SHUFFLE(3, 2, 3, 2)), uv)),
                       _mm_set1_ps(Reciprocal.value[steps])));
        const int32_t du = _mm_cvtsi128_si32(d), dv = _mm_extract_epi32(d, 1);
        p.u = Ramp8(_mm_cvtsi128_si32(uv), du);
        p.v = Ramp8(_mm_extract_epi32(uv, 1), dv);
        p.du8 = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(du) << 3));
        p.dv8 = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(dv) << 3));
        const int end = last ? n : x + SubSpan;
        DrawGroups8(w4, pitchPair, lightStep8, row, depthRow, x, end, p);
        if (last) return;
        x = end;
        segmentW = _mm_shuffle_ps(w, w, _MM_SHUFFLE(3, 3, 3, 3));
        segmentUV = _mm_shuffle_ps(uvw, uvw, _MM_SHUFFLE(3, 2, 3, 2));
    }
}

VELK_AVX2 void DrawRowsAvx2(const PreparedTriangle &t, const RasterTarget &target) {
    const WideSpan w4(t);
    const int yStart = std::max(FirstCentreAtOrAfter(t.topY), target.y0);
    const int yMiddle = FirstCentreAtOrAfter(t.middleY);
    const int yEnd = std::min(FirstCentreAtOrAfter(t.bottomY), target.y1);
    if (yStart >= yEnd) return;
    const __m256i pitchPair = _mm256_set1_epi32(1 + t.texPitch * 65536);
    const __m128i step8 = _mm_add_epi16(w4.lightStep4, w4.lightStep4);
    const __m256i lightStep8 = _mm256_set_m128i(step8, step8);

    // Per-triangle values, one per lane.
    const __m256 half = Lanes(0.5f), zero = _mm256_setzero_ps(), tiny = Lanes(1e-12f), one = Lanes(1.0f);
    const __m256 topX = Lanes(t.topX), topY = Lanes(t.topY), middleX = Lanes(t.middleX), middleY = Lanes(t.middleY);
    const __m256 slopeLong = Lanes(t.slopeLong), slopeUpper = Lanes(t.slopeUpper), slopeLower = Lanes(t.slopeLower);
    const __m256i x0 = _mm256_set1_epi32(target.x0), x1 = _mm256_set1_epi32(target.x1);
    const __m256i middleRow = _mm256_set1_epi32(yMiddle);
    enum { W, U, V, B, G, R };
    const int group[6] = {DepthPlane, DepthPlane, DepthPlane, LightPlane, LightPlane, LightPlane};
    const int attribute[6] = {AttrW, AttrU, AttrV, AttrBlue, AttrGreen, AttrRed};
    __m256 atTop[6], dx[6], dy[6];
    for (int i = 0; i < 6; ++i) {
        atTop[i] = Lanes(t.atTop[group[i]][attribute[i]]);
        dx[i] = Lanes(t.dx[group[i]][attribute[i]]);
        dy[i] = Lanes(t.dy[group[i]][attribute[i]]);
    }
    const __m256 uLimit = Lanes(t.uLimit), vLimit = Lanes(t.vLimit), lightOne = Lanes(LightOne);

    const ptrdiff_t pitch = target.pitch, depthPitch = target.depthPitch;
    uint32_t *pixelRow = target.pixels + static_cast<ptrdiff_t>(yStart) * pitch;
    float *depthRow =
        target.depth + static_cast<ptrdiff_t>(yStart - target.depthY0) * depthPitch - target.depthX0;
    alignas(32) int32_t rowX[8], rowN[8], rowU[8], rowV[8], rowDu[8], rowDv[8];
    alignas(32) float rowW[8], rowWEnd[8], rowUEnd[8], rowVEnd[8];
    alignas(32) uint64_t rowLight[8];
    for (int y0 = yStart; y0 < yEnd; y0 += 8) {
        // The rows' ends, as DrawRows finds them.
        const __m256i y = _mm256_add_epi32(_mm256_set1_epi32(y0), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256 yc = _mm256_add_ps(_mm256_cvtepi32_ps(y), half);
        const __m256 fy = _mm256_sub_ps(yc, topY);
        const __m256 xLong = _mm256_add_ps(topX, _mm256_mul_ps(fy, slopeLong));
        const __m256 xUpper = _mm256_add_ps(topX, _mm256_mul_ps(fy, slopeUpper));
        const __m256 xLower = _mm256_add_ps(middleX, _mm256_mul_ps(_mm256_sub_ps(yc, middleY), slopeLower));
        const __m256 upper = _mm256_castsi256_ps(_mm256_cmpgt_epi32(middleRow, y));   // y < yMiddle
        const __m256 xShort = _mm256_blendv_ps(xLower, xUpper, upper);
        const __m256 xl = t.longIsLeft ? xLong : xShort, xr = t.longIsLeft ? xShort : xLong;
        const __m256i xs = _mm256_max_epi32(FirstCentresAtOrAfter(xl), x0);
        const __m256i xe = _mm256_min_epi32(FirstCentresAtOrAfter(xr), x1);
        const __m256i n = _mm256_sub_epi32(xe, xs);
        const __m256 fx = _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(xs), half), topX);
        // The planes at each row's first pixel centre, added up as PlaneAt does.
        __m256 at[6];
        for (int i = 0; i < 6; ++i)
            at[i] = _mm256_add_ps(_mm256_add_ps(atTop[i], _mm256_mul_ps(dx[i], fx)), _mm256_mul_ps(dy[i], fy));
        // The light in 16-bit units, blue, green, red, 0 from the lowest bits up.
        __m256i light[3];
        for (int c = 0; c < 3; ++c)
            light[c] = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(at[B + c], zero), lightOne));
        const __m256i lightLow = _mm256_or_si256(light[0], _mm256_slli_epi32(light[1], 16));
        const __m256i pairs01 = _mm256_unpacklo_epi32(lightLow, light[2]);   // rows 0, 1, 4, 5
        const __m256i pairs23 = _mm256_unpackhi_epi32(lightLow, light[2]);   // rows 2, 3, 6, 7
        _mm256_store_si256(reinterpret_cast<__m256i *>(rowLight), _mm256_permute2x128_si256(pairs01, pairs23, 0x20));
        _mm256_store_si256(reinterpret_cast<__m256i *>(rowLight + 4), _mm256_permute2x128_si256(pairs01, pairs23, 0x31));
        // The first piece: up to 16 steps, its ends divided out as WideSpan::Draw does
        // (the start plus a masked-out step is the start plus 0).
        // (Rows left empty step 0 times: the reciprocals are looked up for every lane.)
        const __m256i left = _mm256_max_epi32(_mm256_sub_epi32(n, _mm256_set1_epi32(1)), _mm256_setzero_si256());
        const __m256i steps = _mm256_min_epi32(left, _mm256_set1_epi32(SubSpan));
        const __m256 s = _mm256_cvtepi32_ps(steps);
        const __m256 wEnd = _mm256_add_ps(at[W], _mm256_mul_ps(dx[W], s));
        const __m256 uEnd = _mm256_add_ps(at[U], _mm256_mul_ps(dx[U], s));
        const __m256 vEnd = _mm256_add_ps(at[V], _mm256_mul_ps(dx[V], s));
        const __m256 zStart = _mm256_div_ps(one, _mm256_max_ps(_mm256_add_ps(at[W], zero), tiny));
        const __m256 zEnd = _mm256_div_ps(one, _mm256_max_ps(wEnd, tiny));
        const __m256i u = TexelsFixed(_mm256_mul_ps(_mm256_add_ps(at[U], zero), zStart), uLimit);
        const __m256i v = TexelsFixed(_mm256_mul_ps(_mm256_add_ps(at[V], zero), zStart), vLimit);
        const __m256i uLast = TexelsFixed(_mm256_mul_ps(uEnd, zEnd), uLimit);
        const __m256i vLast = TexelsFixed(_mm256_mul_ps(vEnd, zEnd), vLimit);
        const __m256 reciprocal = _mm256_i32gather_ps(Reciprocal.value, steps, 4);
        const __m256i du = Truncated(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(uLast, u)), reciprocal));
        const __m256i dv = Truncated(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(vLast, v)), reciprocal));
        _mm256_store_si256(reinterpret_cast<__m256i *>(rowX), xs);
        _mm256_store_si256(reinterpret_cast<__m256i *>(rowN), n);
        _mm256_store_si256(reinterpret_cast<__m256i *>(rowU), u);
        _mm256_store_si256(reinterpret_cast<__m256i *>(rowV), v);
        _mm256_store_si256(reinterpret_cast<__m256i *>(rowDu), du);
        _mm256_store_si256(reinterpret_cast<__m256i *>(rowDv), dv);
        _mm256_store_ps(rowW, at[W]);
        _mm256_store_ps(rowWEnd, wEnd);
        _mm256_store_ps(rowUEnd, uEnd);
        _mm256_store_ps(rowVEnd, vEnd);

        const int rows = std::min(8, yEnd - y0);
        for (int k = 0; k < rows; ++k, pixelRow += pitch, depthRow += depthPitch) {
            const int count = rowN[k];
            if (count <= 0) continue;
            uint32_t *row = pixelRow + rowX[k];
            float *depths = depthRow + rowX[k];
            Wide8Pixels p;
            const __m128 depth03 = _mm_add_ps(_mm_set1_ps(rowW[k]), w4.depthRamp);
            p.depth = _mm256_set_m128(_mm_add_ps(depth03, w4.depthStep), depth03);
            p.u = Ramp8(rowU[k], rowDu[k]);
            p.v = Ramp8(rowV[k], rowDv[k]);
            p.du8 = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(rowDu[k]) << 3));
            p.dv8 = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(rowDv[k]) << 3));
            const __m128i light = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(rowLight + k));
            const __m128i light01 = _mm_unpacklo_epi64(light, _mm_add_epi16(light, w4.lightStep1));
            const __m128i light23 = _mm_add_epi16(light01, w4.lightStep2);
            p.lightA = _mm256_set_m128i(_mm_add_epi16(light01, w4.lightStep4), light01);
            p.lightB = _mm256_set_m128i(_mm_add_epi16(light23, w4.lightStep4), light23);
            if (count - 1 <= SubSpan) {
                DrawGroups8(w4, pitchPair, lightStep8, row, depths, 0, count, p);
                continue;
            }
            DrawGroups8(w4, pitchPair, lightStep8, row, depths, 0, SubSpan, p);
            const __m128 segmentUV = _mm_setr_ps(rowUEnd[k], rowVEnd[k], rowUEnd[k], rowVEnd[k]);
            DrawLaterPieces(w4, pitchPair, lightStep8, row, depths, count, SubSpan, _mm_set1_ps(rowWEnd[k]),
                            segmentUV, p);
        }
    }
}


bool UseAvx2 = false;
#endif

// The largest float below a positive size (0 stays 0): one less in the bit pattern.
float FloatBelow(float size) {
    return size > 0.0f ? BitCast<float>(BitCast<uint32_t>(size) - 1u) : 0.0f;
}

}  // namespace

void ChooseSpans() {
#if VELK_RASTER_SSE2
    UseAvx2 = __builtin_cpu_supports("avx2") && std::getenv("QELTO_NO_AVX2") == nullptr;
#endif
}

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
    // e1 = v1 - v0, e2 = v2 - v0 and area = e1.x e2.y - e2.x e1.y; four attributes at a
    // time, each lane as dA/dx = (d1 ey2 - d2 ey1) (1/area), dA/dy = (d2 ex1 - d1 ex2) (1/area).
#if VELK_RASTER_SSE2
    // (Built in registers: vectors loaded from just-stored floats would wait for them.)
    auto depthPlane = [uScale, vScale](const ScreenVertex &s) {
        return _mm_setr_ps(s.iw, s.uw * uScale, s.vw * vScale, 0.0f);
    };
    auto lightPlane = [](const ScreenVertex &s) {
        return _mm_setr_ps(s.b * LightOne, s.g * LightOne, s.r * LightOne, 0.0f);
    };
    const __m128 corners[2][3] = {{depthPlane(*v0), depthPlane(*v1), depthPlane(*v2)},
                                  {lightPlane(*v0), lightPlane(*v1), lightPlane(*v2)}};
    for (int g = 0; g < 2; ++g) {
        const __m128 a0 = corners[g][0];
        const __m128 d1 = _mm_sub_ps(corners[g][1], a0), d2 = _mm_sub_ps(corners[g][2], a0);
        const __m128 inverse = _mm_set1_ps(inverseArea);
        _mm_store_ps(t.atTop[g], a0);
        _mm_store_ps(t.dx[g], _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(d1, _mm_set1_ps(ey2)), _mm_mul_ps(d2, _mm_set1_ps(ey1))),
                                         inverse));
        _mm_store_ps(t.dy[g], _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(d2, _mm_set1_ps(ex1)), _mm_mul_ps(d1, _mm_set1_ps(ex2))),
                                         inverse));
    }
#else
    const ScreenVertex *corner[3] = {v0, v1, v2};
    float value[3][8];
    for (int k = 0; k < 3; ++k) {
        const ScreenVertex &s = *corner[k];
        const float values[8] = {s.iw, s.uw * uScale, s.vw * vScale, 0.0f,
                                 s.b * LightOne, s.g * LightOne, s.r * LightOne, 0.0f};
        std::copy(values, values + 8, value[k]);
    }
    for (int i = 0; i < 8; ++i) {
        const float d1 = value[1][i] - value[0][i], d2 = value[2][i] - value[0][i];
        t.atTop[i / 4][i % 4] = value[0][i];
        t.dx[i / 4][i % 4] = (d1 * ey2 - d2 * ey1) * inverseArea;
        t.dy[i / 4][i % 4] = (d2 * ex1 - d1 * ex2) * inverseArea;
    }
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
        DrawRows(t, target, DepthSpan{t.atTop[DepthPlane][AttrW], t.dx[DepthPlane][AttrW], t.dy[DepthPlane][AttrW]});
        return;
    }
#if VELK_RASTER_SSE2
    // The wide span's texel lookup needs rows, columns and the pitch below 32768.
    if (t.texPitch >= 0 && t.texPitch < 32768 && t.uLimit < 2147483648.0f && t.vLimit < 2147483648.0f) {
        if (UseAvx2) DrawRowsAvx2(t, target);
        else DrawRows(t, target, WideSpan(t));
        return;
    }
#endif
    DrawRows(t, target, PlainSpan{t});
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
