// raster_avx2.cpp - the AVX2 tier of the rasteriser: a triangle's rows set up eight at a time, each drawn eight pixels a step.
//
// The rows of a triangle are set up eight at a time, one row per lane - the row's ends,
// the planes at its first pixel centre, and u and v at both ends of its first piece, all
// with the very operations of DrawRows and the plain span - and each row is then drawn
// eight pixels at a time (the wave's spans are about ten pixels long, so setting them up
// costs more than their pixels). 1/z of the pixels 4g..4g+3 stays the lane start plus g
// sums of the four-pixel step, as in the other tiers. Texels come from one gather, and
// masked stores leave the pixels past the span alone.
#include "engine/raster_sse2.h"

#if VELK_X86_TIERS

namespace {

// One row's span while it is drawn: the values of its next eight pixels and their steps.
struct Wide8Pixels {
    __m256 depth;            // 1/z
    __m256i u, v, du8, dv8;  // 16.16 texels, and their steps over eight pixels
    __m256i lightA, lightB;  // blue, green, red, 0 of pixels 0, 1, 4, 5 and 2, 3, 6, 7
};

// u + k du for k = 0..7 (wrapping like k sums).
VELK_AVX2 inline __m256i Ramp8(int32_t start, int32_t step) {
    return _mm256_add_epi32(
        _mm256_set1_epi32(start),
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
VELK_AVX2 inline void DrawGroups8(const WideSpan &w4, __m256i pitchPair, __m256i lightStep8,
                                  uint32_t *row, float *depthRow, int x, int end, Wide8Pixels &p) {
    const __m256i ramp = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 depthStep = _mm256_set_m128(w4.depthStep, w4.depthStep);
    for (; x < end; x += 8) {
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(end - x), ramp);
        const __m256 stored = _mm256_loadu_ps(depthRow + x);
        const __m256 nearer =
            _mm256_and_ps(_mm256_cmp_ps(p.depth, stored, _CMP_GT_OQ), _mm256_castsi256_ps(lanes));
        // v's upper half is its row and u's upper half its column: the pair packed into
        // one lane, then row * pitch + column in one multiply-add.
        const __m256i cells = _mm256_blend_epi16(_mm256_srli_epi32(p.u, 16), p.v, 0xAA);
        const __m256i at = _mm256_madd_epi16(cells, pitchPair);
        const __m256i texel = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(),
                                                          reinterpret_cast<const int *>(w4.texels),
                                                          at, _mm256_castps_si256(nearer), 4);
        // As WideSpan::LightTexels, within each 128-bit half.
        const __m256i lo =
            _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(texel, texel), p.lightA), 8);
        const __m256i hi =
            _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_unpackhi_epi8(texel, texel), p.lightB), 8);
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
VELK_AVX2 inline void DrawLaterPieces(const WideSpan &w4, __m256i pitchPair, __m256i lightStep8,
                                      uint32_t *row, float *depthRow, int n, int x, __m128 segmentW,
                                      __m128 segmentUV, Wide8Pixels &p) {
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
        const __m128i uv =
            _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_mul_ps(uvw, z), zero), w4.limit));
        const __m128i d = _mm_cvttps_epi32(_mm_mul_ps(
            _mm_cvtepi32_ps(_mm_sub_epi32(_mm_shuffle_epi32(uv, _MM_SHUFFLE(3, 2, 3, 2)), uv)),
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

}  // namespace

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
    const __m256 half = Lanes(0.5f), zero = _mm256_setzero_ps(), tiny = Lanes(1e-12f),
                 one = Lanes(1.0f);
    const __m256 topX = Lanes(t.topX), topY = Lanes(t.topY), middleX = Lanes(t.middleX),
                 middleY = Lanes(t.middleY);
    const __m256 slopeLong = Lanes(t.slopeLong), slopeUpper = Lanes(t.slopeUpper),
                 slopeLower = Lanes(t.slopeLower);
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
    float *depthRow = target.depth + static_cast<ptrdiff_t>(yStart - target.depthY0) * depthPitch -
                      target.depthX0;
    alignas(32) int32_t rowX[8], rowN[8], rowU[8], rowV[8], rowDu[8], rowDv[8];
    alignas(32) float rowW[8], rowWEnd[8], rowUEnd[8], rowVEnd[8];
    alignas(32) uint64_t rowLight[8];
    for (int y0 = yStart; y0 < yEnd; y0 += 8) {
        // The rows' ends, as DrawRows finds them.
        const __m256i y =
            _mm256_add_epi32(_mm256_set1_epi32(y0), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256 yc = _mm256_add_ps(_mm256_cvtepi32_ps(y), half);
        const __m256 fy = _mm256_sub_ps(yc, topY);
        const __m256 xLong = _mm256_add_ps(topX, _mm256_mul_ps(fy, slopeLong));
        const __m256 xUpper = _mm256_add_ps(topX, _mm256_mul_ps(fy, slopeUpper));
        const __m256 xLower =
            _mm256_add_ps(middleX, _mm256_mul_ps(_mm256_sub_ps(yc, middleY), slopeLower));
        const __m256 upper = _mm256_castsi256_ps(_mm256_cmpgt_epi32(middleRow, y));  // y < yMiddle
        const __m256 xShort = _mm256_blendv_ps(xLower, xUpper, upper);
        const __m256 xl = t.longIsLeft ? xLong : xShort, xr = t.longIsLeft ? xShort : xLong;
        const __m256i xs = _mm256_max_epi32(FirstCentresAtOrAfter(xl), x0);
        const __m256i xe = _mm256_min_epi32(FirstCentresAtOrAfter(xr), x1);
        const __m256i n = _mm256_sub_epi32(xe, xs);
        const __m256 fx = _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(xs), half), topX);
        // The planes at each row's first pixel centre, added up as PlaneAt does.
        __m256 at[6];
        for (int i = 0; i < 6; ++i)
            at[i] = _mm256_add_ps(_mm256_add_ps(atTop[i], _mm256_mul_ps(dx[i], fx)),
                                  _mm256_mul_ps(dy[i], fy));
        // The light in 16-bit units, blue, green, red, 0 from the lowest bits up.
        __m256i light[3];
        for (int c = 0; c < 3; ++c)
            light[c] = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(at[B + c], zero), lightOne));
        const __m256i lightLow = _mm256_or_si256(light[0], _mm256_slli_epi32(light[1], 16));
        const __m256i pairs01 = _mm256_unpacklo_epi32(lightLow, light[2]);  // rows 0, 1, 4, 5
        const __m256i pairs23 = _mm256_unpackhi_epi32(lightLow, light[2]);  // rows 2, 3, 6, 7
        _mm256_store_si256(reinterpret_cast<__m256i *>(rowLight),
                           _mm256_permute2x128_si256(pairs01, pairs23, 0x20));
        _mm256_store_si256(reinterpret_cast<__m256i *>(rowLight + 4),
                           _mm256_permute2x128_si256(pairs01, pairs23, 0x31));
        // The first piece: up to 16 steps, its ends divided out as WideSpan::Draw does
        // (the start plus a masked-out step is the start plus 0).
        // (Rows left empty step 0 times: the reciprocals are looked up for every lane.)
        const __m256i left =
            _mm256_max_epi32(_mm256_sub_epi32(n, _mm256_set1_epi32(1)), _mm256_setzero_si256());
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
        const __m256i du =
            Truncated(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(uLast, u)), reciprocal));
        const __m256i dv =
            Truncated(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(vLast, v)), reciprocal));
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
            DrawLaterPieces(w4, pitchPair, lightStep8, row, depths, count, SubSpan,
                            _mm_set1_ps(rowWEnd[k]), segmentUV, p);
        }
    }
}

#endif
