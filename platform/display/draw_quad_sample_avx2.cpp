// draw_quad_sample_avx2.cpp - the AVX2 tier of quad sampling: eight texel columns or eight pixels a step.
//
// The SSE2 tier's steps (draw_quad_sample_sse2.cpp) in 256-bit registers, run only where
// the CPU has AVX2. Each goes as far as whole eights reach and gives where it stopped;
// the passes in draw_quad_sample.h go on with the SSE2 and plain tiers from there.
#include "platform/display/draw_quad_sample.h"

#if VELK_X86_TIERS

// The vertical pass (MixColumn, as MixColumnsSse2) eight columns a step, from column t on
// as far as whole steps reach hi; gives the column after the last one done.
VELK_AVX2 int MixColumnsAvx2(const uint32_t *row0, const uint32_t *row1, int fy, int t, int hi,
                             uint32_t *mixed) {
    const __m256i zero = _mm256_setzero_si256(), colourBits = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i topWeight = _mm256_set1_epi32(256 - fy), bottomWeight = _mm256_set1_epi32(fy);
    const __m256i keepTop = _mm256_set1_epi16(short(256 - fy)),
                  takeBottom = _mm256_set1_epi16(short(fy));
    const __m256i round = _mm256_set1_epi16(128);
    const __m256i bottomCounts = fy ? _mm256_set1_epi32(-1) : zero;
    for (; t + 8 <= hi + 1; t += 8) {
        __m256i top = _mm256_and_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row0 + t)), colourBits);
        __m256i bottom = _mm256_and_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row1 + t)), colourBits);
        __m256i *to = reinterpret_cast<__m256i *>(mixed + 2 * t);
        if (_mm256_testz_si256(_mm256_or_si256(top, bottom), _mm256_or_si256(top, bottom))) {
            _mm256_storeu_si256(to, zero);
            _mm256_storeu_si256(to + 1, zero);
            continue;
        }
        __m256i hasTop = _mm256_xor_si256(_mm256_cmpeq_epi32(top, zero), _mm256_set1_epi32(-1));
        __m256i hasBottom = _mm256_andnot_si256(_mm256_cmpeq_epi32(bottom, zero), bottomCounts);
        __m256i left = _mm256_add_epi32(_mm256_and_si256(hasTop, topWeight),
                                        _mm256_and_si256(hasBottom, bottomWeight));
        // Unpacking and packing stay within 128-bit halves, which leaves the columns in order.
        __m256i low =
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(top, zero), keepTop),
                             _mm256_mullo_epi16(_mm256_unpacklo_epi8(bottom, zero), takeBottom));
        __m256i high =
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(top, zero), keepTop),
                             _mm256_mullo_epi16(_mm256_unpackhi_epi8(bottom, zero), takeBottom));
        low = _mm256_srli_epi16(_mm256_add_epi16(low, round), 8);
        high = _mm256_srli_epi16(_mm256_add_epi16(high, round), 8);
        __m256i mixed8 = _mm256_packus_epi16(low, high);
        __m256i both = _mm256_and_si256(hasTop, hasBottom);
        __m256i one =
            _mm256_or_si256(_mm256_and_si256(hasTop, top), _mm256_andnot_si256(hasTop, bottom));
        __m256i colour =
            _mm256_or_si256(_mm256_and_si256(both, mixed8), _mm256_andnot_si256(both, one));
        // Colour and weight side by side: columns 0, 1 | 4, 5 and 2, 3 | 6, 7, put in order.
        __m256i a = _mm256_unpacklo_epi32(colour, left), b = _mm256_unpackhi_epi32(colour, left);
        _mm256_storeu_si256(to, _mm256_permute2x128_si256(a, b, 0x20));
        _mm256_storeu_si256(to + 1, _mm256_permute2x128_si256(a, b, 0x31));
        MarkLiveColumns(
            t, unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(left, zero)))) ^
                   255u);
    }
    return t;
}

// MixAcrossFour (draw_quad_sample_sse2.cpp) for pixels i .. stop - 1 eight at a time with AVX2, as far as whole steps
// reach; gives the pixel after the last one done. The four loads of pixels k and k + 4
// share a register, one in each 128-bit half, and every step after them stays within its
// half, so each half does just what MixAcrossFour does for its four pixels.
VELK_AVX2 int MixAcrossAvx2(const uint32_t *mixed, const int32_t *first, const int32_t *weight,
                            int i, int stop, uint32_t *out) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi32(256);
    const __m256i round = _mm256_set1_epi16(128), whole = _mm256_set1_epi16(256);
    for (; i + 8 <= stop; i += 8) {
        __m256i x[4];
        for (int k = 0; k < 4; ++k)
            x[k] = _mm256_inserti128_si256(_mm256_castsi128_si256(Load4(mixed + 2 * first[i + k])),
                                           Load4(mixed + 2 * first[i + k + 4]), 1);
        __m256i t0 = _mm256_unpacklo_epi32(x[0], x[1]), t1 = _mm256_unpacklo_epi32(x[2], x[3]);
        __m256i t2 = _mm256_unpackhi_epi32(x[0], x[1]), t3 = _mm256_unpackhi_epi32(x[2], x[3]);
        __m256i cl = _mm256_unpacklo_epi64(t0, t1), wl = _mm256_unpackhi_epi64(t0, t1);
        __m256i cr = _mm256_unpacklo_epi64(t2, t3), wr = _mm256_unpackhi_epi64(t2, t3);
        __m256i fx = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(weight + i));
        __m256i f2 = _mm256_or_si256(fx, _mm256_slli_epi32(fx, 16));
        __m256i fLow = _mm256_unpacklo_epi32(f2, f2), fHigh = _mm256_unpackhi_epi32(f2, f2);
        bool allFull =
            _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(wl, wr), full)) == -1;
        __m256i l = cl, r = cr, noLeft = zero, noRight = zero;
        if (!allFull) {
            wr = _mm256_andnot_si256(_mm256_cmpeq_epi32(fx, zero), wr);
            noLeft = _mm256_cmpeq_epi32(wl, zero);
            noRight = _mm256_cmpeq_epi32(wr, zero);
            l = _mm256_or_si256(_mm256_andnot_si256(noLeft, cl), _mm256_and_si256(noLeft, cr));
            r = _mm256_or_si256(_mm256_andnot_si256(noRight, cr), _mm256_and_si256(noRight, l));
        }
        __m256i low = _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_unpacklo_epi8(l, zero), _mm256_sub_epi16(whole, fLow)),
            _mm256_mullo_epi16(_mm256_unpacklo_epi8(r, zero), fLow));
        __m256i high = _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(l, zero), _mm256_sub_epi16(whole, fHigh)),
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(r, zero), fHigh));
        low = _mm256_srli_epi16(_mm256_add_epi16(low, round), 8);
        high = _mm256_srli_epi16(_mm256_add_epi16(high, round), 8);
        __m256i colour = _mm256_packus_epi16(low, high);
        __m256i *to = reinterpret_cast<__m256i *>(out + i);
        if (allFull) {
            _mm256_storeu_si256(to, colour);
            continue;
        }
        __m256i skip = _mm256_and_si256(noLeft, noRight);
        _mm256_storeu_si256(
            to, _mm256_or_si256(_mm256_andnot_si256(skip, colour),
                                _mm256_and_si256(skip, _mm256_set1_epi32(int(SkipMark)))));
        __m256i bothFull =
            _mm256_and_si256(_mm256_cmpeq_epi32(wl, full), _mm256_cmpeq_epi32(wr, full));
        __m256i partial = _mm256_andnot_si256(
            _mm256_or_si256(_mm256_or_si256(noLeft, noRight), bothFull), _mm256_set1_epi32(-1));
        int lanes = _mm256_movemask_ps(_mm256_castsi256_ps(partial));
        while (lanes) {
            int k = __builtin_ctz(unsigned(lanes));
            lanes &= lanes - 1;
            out[i + k] = MixAcross(mixed, first[i + k], first[i + k] + 1, uint32_t(weight[i + k]));
        }
    }
    return i;
}

#endif
