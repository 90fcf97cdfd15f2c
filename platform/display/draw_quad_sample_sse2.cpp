// draw_quad_sample_sse2.cpp - the SSE2 tier of quad sampling: four texel columns or four pixels a step.
//
// The same arithmetic as the plain tier (draw_quad_sample_plain.h) in four lanes. Each
// step goes as far as whole fours reach and gives where it stopped; the passes in
// draw_quad_sample.h finish the rest with the plain tier.
#include "platform/display/draw_quad_sample.h"

#if VELK_X86_TIERS

// Texels copied one for one, black ones marked skipped: KeyedOrSkip in four lanes.
int CopyKeyedSse2(uint32_t *out, const uint32_t *from, int i, int count) {
    const __m128i colourBits = _mm_set1_epi32(0x00FFFFFF), skip = _mm_set1_epi32(int(SkipMark));
    for (; i + 4 <= count; i += 4) {
        __m128i texel = _mm_and_si128(Load4(from + i), colourBits);
        __m128i keyed = _mm_cmpeq_epi32(texel, _mm_setzero_si128());
        Store4(out + i, _mm_or_si128(texel, _mm_and_si128(keyed, skip)));
    }
    return i;
}

// The vertical pass (MixColumn) four columns a step, from column t on as far as whole
// steps reach hi, marking the columns that have a say in LiveColumns; gives the column
// after the last one done.
int MixColumnsSse2(const uint32_t *row0, const uint32_t *row1, int fy, int t, int hi,
                   uint32_t *mixed) {
    // Four columns a step, without branches: the masks say which texels are not black.
    const __m128i zero = _mm_setzero_si128(), colourBits = _mm_set1_epi32(0x00FFFFFF);
    const __m128i topWeight = _mm_set1_epi32(256 - fy), bottomWeight = _mm_set1_epi32(fy);
    const __m128i keepTop = _mm_set1_epi16(short(256 - fy)), takeBottom = _mm_set1_epi16(short(fy));
    const __m128i round = _mm_set1_epi16(128);
    const __m128i bottomCounts = fy ? _mm_set1_epi32(-1) : zero;  // fy 0: the bottom row has no say
    for (; t + 4 <= hi + 1; t += 4) {
        __m128i top = _mm_and_si128(Load4(row0 + t), colourBits);
        __m128i bottom = _mm_and_si128(Load4(row1 + t), colourBits);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(top, bottom), zero)) == 0xFFFF) {
            // Four black columns: colour and weight 0, as the general steps give.
            Store4(mixed + 2 * t, zero);
            Store4(mixed + 2 * t + 4, zero);
            continue;
        }
        __m128i hasTop = _mm_xor_si128(_mm_cmpeq_epi32(top, zero), _mm_set1_epi32(-1));
        __m128i hasBottom = _mm_andnot_si128(_mm_cmpeq_epi32(bottom, zero), bottomCounts);
        __m128i left =
            _mm_add_epi32(_mm_and_si128(hasTop, topWeight), _mm_and_si128(hasBottom, bottomWeight));
        // Per channel (top * (256 - fy) + bottom * fy + 128) / 256; at most 255 * 256 + 128.
        __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), keepTop),
                                    _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), takeBottom));
        __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(top, zero), keepTop),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(bottom, zero), takeBottom));
        low = _mm_srli_epi16(_mm_add_epi16(low, round), 8);
        high = _mm_srli_epi16(_mm_add_epi16(high, round), 8);
        __m128i mixed4 = _mm_packus_epi16(low, high);
        // Both count: the mix; else the one that counts (the top when it does).
        __m128i both = _mm_and_si128(hasTop, hasBottom);
        __m128i one = _mm_or_si128(_mm_and_si128(hasTop, top), _mm_andnot_si128(hasTop, bottom));
        __m128i colour = _mm_or_si128(_mm_and_si128(both, mixed4), _mm_andnot_si128(both, one));
        Store4(mixed + 2 * t, _mm_unpacklo_epi32(colour, left));
        Store4(mixed + 2 * t + 4, _mm_unpackhi_epi32(colour, left));
        MarkLiveColumns(
            t, unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(left, zero)))) ^ 15u);
    }
    return t;
}

// Pixels i .. i + 3 of the horizontal pass, all of whose taps are pairs t, t + 1. One load
// per pixel fetches colour and weight of both columns of its tap; a transpose turns the
// four loads into four lanes each of left colour, left weight, right colour and right
// weight. Then, as in MixAcross:
//   neither column counts          -> skipped
//   only one counts                -> its colour (a lerp of that colour with itself)
//   both count with full weights   -> lerp(left, right, fx)
//   both count, a weight partial   -> the weighted mix, done lane by lane below.
static inline void MixAcrossFour(const uint32_t *mixed, const int32_t *first, const int32_t *weight,
                                 int i, uint32_t *out) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(256);
    const __m128i round = _mm_set1_epi16(128), whole = _mm_set1_epi16(256);
    __m128i x0 = Load4(mixed + 2 * first[i]), x1 = Load4(mixed + 2 * first[i + 1]);
    __m128i x2 = Load4(mixed + 2 * first[i + 2]), x3 = Load4(mixed + 2 * first[i + 3]);
    __m128i t0 = _mm_unpacklo_epi32(x0, x1), t1 = _mm_unpacklo_epi32(x2, x3);
    __m128i t2 = _mm_unpackhi_epi32(x0, x1), t3 = _mm_unpackhi_epi32(x2, x3);
    __m128i cl = _mm_unpacklo_epi64(t0, t1), wl = _mm_unpackhi_epi64(t0, t1);
    __m128i cr = _mm_unpacklo_epi64(t2, t3), wr = _mm_unpackhi_epi64(t2, t3);
    __m128i fx = Load4(reinterpret_cast<const uint32_t *>(weight + i));
    // fx in both 16-bit halves of each lane, then spread over the channels of the two
    // pixels in each half of the widened registers.
    __m128i f2 = _mm_or_si128(fx, _mm_slli_epi32(fx, 16));
    __m128i fLow = _mm_unpacklo_epi32(f2, f2), fHigh = _mm_unpackhi_epi32(f2, f2);
    // Both columns of all four taps at full weight (inside a shape): the plain lerp, which
    // is also what fx 0 gives (the left colour).
    bool allFull = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(wl, wr), full)) == 0xFFFF;
    __m128i l = cl, r = cr, noLeft = zero, noRight = zero;
    if (!allFull) {
        wr = _mm_andnot_si128(_mm_cmpeq_epi32(fx, zero), wr);  // fx 0: the right column has no say
        noLeft = _mm_cmpeq_epi32(wl, zero);
        noRight = _mm_cmpeq_epi32(wr, zero);
        l = _mm_or_si128(_mm_andnot_si128(noLeft, cl), _mm_and_si128(noLeft, cr));
        r = _mm_or_si128(_mm_andnot_si128(noRight, cr), _mm_and_si128(noRight, l));
    }
    __m128i low =
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(l, zero), _mm_sub_epi16(whole, fLow)),
                      _mm_mullo_epi16(_mm_unpacklo_epi8(r, zero), fLow));
    __m128i high =
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(l, zero), _mm_sub_epi16(whole, fHigh)),
                      _mm_mullo_epi16(_mm_unpackhi_epi8(r, zero), fHigh));
    low = _mm_srli_epi16(_mm_add_epi16(low, round), 8);
    high = _mm_srli_epi16(_mm_add_epi16(high, round), 8);
    __m128i colour = _mm_packus_epi16(low, high);
    if (allFull) {
        Store4(out + i, colour);
        return;
    }
    __m128i skip = _mm_and_si128(noLeft, noRight);
    Store4(out + i, _mm_or_si128(_mm_andnot_si128(skip, colour),
                                 _mm_and_si128(skip, _mm_set1_epi32(int(SkipMark)))));
    // Lanes where both count and not both weights are full.
    __m128i bothFull = _mm_and_si128(_mm_cmpeq_epi32(wl, full), _mm_cmpeq_epi32(wr, full));
    __m128i partial =
        _mm_andnot_si128(_mm_or_si128(_mm_or_si128(noLeft, noRight), bothFull), _mm_set1_epi32(-1));
    int lanes = _mm_movemask_ps(_mm_castsi128_ps(partial));
    while (lanes) {
        int k = __builtin_ctz(unsigned(lanes));
        lanes &= lanes - 1;
        out[i + k] = MixAcross(mixed, first[i + k], first[i + k] + 1, uint32_t(weight[i + k]));
    }
}

// MixAcrossFour for pixels i .. stop - 1 as far as whole fours reach; gives the pixel after
// the last one done.
int MixAcrossSse2(const uint32_t *mixed, const int32_t *first, const int32_t *weight, int i,
                  int stop, uint32_t *out) {
    for (; i + 4 <= stop; i += 4) MixAcrossFour(mixed, first, weight, i, out);
    return i;
}

#endif
