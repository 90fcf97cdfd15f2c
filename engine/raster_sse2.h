// raster_sse2.h - the rasteriser's SSE2 span (four pixels at a time), shared by the SSE2 and AVX2 tiers, and its plane solving.
#pragma once

#include "engine/raster_tiers.h"

#if VELK_X86_TIERS
#include <immintrin.h>

// Lane masks for the first 0..3 lanes of a group.
alignas(16) inline constexpr int32_t FirstLanes[4][4] = {
    {0, 0, 0, 0}, {-1, 0, 0, 0}, {-1, -1, 0, 0}, {-1, -1, -1, 0}};

// The SSE2 span: four pixels at a time, with the very operations of the plain span
// (raster_plain.cpp): lane j of a group is pixel 4g + j. What does not change from span to
// span is set up once per triangle. The AVX2 tier uses its set-up and its later pieces.
struct WideSpan {
    __m128 atTop, dx, dy;               // [1/z, u/z, v/z, 0]
    __m128 lightTop, lightDx, lightDy;  // [blue, green, red, 0]
    __m128 depthRamp, depthStep;        // 1/z steps for lanes 0..3 and for a group
    __m128 diw, duv, limit;             // [d1/z x4], [du/z, dv/z] twice, [uLimit, vLimit] twice
    __m128i lightStep1, lightStep2, lightStep4;
    __m128i pitchPair;  // 1 + pitch * 65536 in every lane
    const uint32_t *texels;

    explicit WideSpan(const PreparedTriangle &t)
        : atTop(_mm_load_ps(t.atTop[DepthPlane])),
          dx(_mm_load_ps(t.dx[DepthPlane])),
          dy(_mm_load_ps(t.dy[DepthPlane])),
          lightTop(_mm_load_ps(t.atTop[LightPlane])),
          lightDx(_mm_load_ps(t.dx[LightPlane])),
          lightDy(_mm_load_ps(t.dy[LightPlane])),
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
        _mm_store_si128(reinterpret_cast<__m128i *>(at),
                        _mm_and_si128(_mm_madd_epi16(cells, pitchPair), lanes));
        return _mm_setr_epi32(static_cast<int>(texels[at[0]]), static_cast<int>(texels[at[1]]),
                              static_cast<int>(texels[at[2]]), static_cast<int>(texels[at[3]]));
    }

    // Four texels lit: interleaving a texel's bytes with themselves makes each 16-bit lane
    // channel * 257, and the high half of the product with the light, shifted by 8, is
    // the lit channel (see LitChannel). light01 holds the light of the first two pixels
    // (blue, green, red, 0 each), light23 of the other two.
    static __m128i LightTexels(__m128i texels, __m128i light01, __m128i light23) {
        const __m128i lo =
            _mm_srli_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(texels, texels), light01), 8);
        const __m128i hi =
            _mm_srli_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(texels, texels), light23), 8);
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
        const __m128 first =
            _mm_add_ps(_mm_add_ps(atTop, _mm_mul_ps(dx, fxs)), _mm_mul_ps(dy, fys));
        const __m128 firstLight =
            _mm_add_ps(_mm_add_ps(lightTop, _mm_mul_ps(lightDx, fxs)), _mm_mul_ps(lightDy, fys));

        // The light as unsigned 16-bit lanes: truncated to 0..65535, moved into the signed
        // range to pack, and moved back by flipping the top bit.
        __m128i light =
            _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(firstLight, zero), _mm_set1_ps(LightOne)));
        light = _mm_sub_epi32(light, _mm_set1_epi32(32768));
        light = _mm_xor_si128(_mm_packs_epi32(light, light),
                              _mm_set1_epi16(static_cast<int16_t>(0x8000)));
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
            const __m128i uv =
                _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_mul_ps(uvw, z), zero), limit));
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
                    const __m128i lit =
                        LightTexels(FetchTexels(uv01, uv23, allLanes), light01, light23);
                    __m128i *out = reinterpret_cast<__m128i *>(row + x);
                    if (drawn == 15) {
                        _mm_storeu_ps(depthRow + x, depth);
                        _mm_storeu_si128(out, lit);
                    } else {
                        const __m128i keep = _mm_castps_si128(nearer);
                        _mm_storeu_ps(depthRow + x, _mm_or_ps(_mm_and_ps(nearer, depth),
                                                              _mm_andnot_ps(nearer, stored)));
                        _mm_storeu_si128(
                            out, _mm_or_si128(_mm_and_si128(keep, lit),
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
                const __m128i lanes =
                    _mm_load_si128(reinterpret_cast<const __m128i *>(FirstLanes[count]));
                const __m128 stored = _mm_loadu_ps(depthRow + x);
                const __m128 nearer =
                    _mm_and_ps(_mm_cmpgt_ps(depth, stored), _mm_castsi128_ps(lanes));
                const int drawn = _mm_movemask_ps(nearer);
                if (drawn == 0) return;
                const __m128i lit = LightTexels(FetchTexels(uv01, uv23, lanes), light01, light23);
                if (x + 4 <= room) {
                    const __m128i keep = _mm_castps_si128(nearer);
                    __m128i *out = reinterpret_cast<__m128i *>(row + x);
                    _mm_storeu_ps(depthRow + x, _mm_or_ps(_mm_and_ps(nearer, depth),
                                                          _mm_andnot_ps(nearer, stored)));
                    _mm_storeu_si128(out,
                                     _mm_or_si128(_mm_and_si128(keep, lit),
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

// SolvePlanesPlain four attributes at a time, each lane with the plain tier's operations
// (inline: PrepareTriangle runs it for every triangle).
inline void SolvePlanesSse2(const PlaneCorners &c, PreparedTriangle &t) {
    // (Built in registers: vectors loaded from just-stored floats would wait for them.)
    auto depthPlane = [&c](const ScreenVertex &s) {
        return _mm_setr_ps(s.iw, s.uw * c.uScale, s.vw * c.vScale, 0.0f);
    };
    auto lightPlane = [](const ScreenVertex &s) {
        return _mm_setr_ps(s.b * LightOne, s.g * LightOne, s.r * LightOne, 0.0f);
    };
    const __m128 corners[2][3] = {
        {depthPlane(*c.corner[0]), depthPlane(*c.corner[1]), depthPlane(*c.corner[2])},
        {lightPlane(*c.corner[0]), lightPlane(*c.corner[1]), lightPlane(*c.corner[2])}};
    for (int g = 0; g < 2; ++g) {
        const __m128 a0 = corners[g][0];
        const __m128 d1 = _mm_sub_ps(corners[g][1], a0), d2 = _mm_sub_ps(corners[g][2], a0);
        const __m128 inverse = _mm_set1_ps(c.inverseArea);
        _mm_store_ps(t.atTop[g], a0);
        _mm_store_ps(t.dx[g], _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(d1, _mm_set1_ps(c.ey2)),
                                                    _mm_mul_ps(d2, _mm_set1_ps(c.ey1))),
                                         inverse));
        _mm_store_ps(t.dy[g], _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(d2, _mm_set1_ps(c.ex1)),
                                                    _mm_mul_ps(d1, _mm_set1_ps(c.ex2))),
                                         inverse));
    }
}

#endif
