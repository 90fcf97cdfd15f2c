// draw_quad_sample.h - what the sampling files share: the tiers' steps, and each pass through the tiers allowed.
//
// Nothing outside platform/draw_quad_sample*.cpp includes this, but for the test that holds
// each wide step to its plain step (tests/platform/test_quad_reference.cpp). Sampling is
// these files:
//   draw_quad_sample.cpp        the tap tables, the runs that may draw, and SampleRow;
//   draw_quad_sample_plain.h    the plain tier: the maths of one pixel and the loops over
//                               them, the reference;
//   draw_quad_sample_sse2.cpp   the SSE2 tier: four at a time;
//   draw_quad_sample_avx2.cpp   the AVX2 tier: eight at a time.
// Each pass goes through the widest tier allowed first, and the narrower ones take what is
// left over; all give the same bits.
#pragma once

#include <cstdint>

#include "platform/display/draw_quad_sample_plain.h"

#if VELK_X86_TIERS
// The wide steps: each goes from a start on as far as its whole steps reach and gives
// where it stopped (see the plain loops for what each pass does).
int CopyKeyedSse2(uint32_t *out, const uint32_t *from, int i, int count);
int MixColumnsSse2(const uint32_t *row0, const uint32_t *row1, int fy, int t, int hi,
                   uint32_t *mixed);
int MixAcrossSse2(const uint32_t *mixed, const int32_t *first, const int32_t *weight, int i,
                  int stop, uint32_t *out);
int MixColumnsAvx2(const uint32_t *row0, const uint32_t *row1, int fy, int t, int hi,
                   uint32_t *mixed);
int MixAcrossAvx2(const uint32_t *mixed, const int32_t *first, const int32_t *weight, int i,
                  int stop, uint32_t *out);
#endif

// --- the passes in a tier -------------------------------------------------------------------
// Each pass through the widest tier allowed (QuadTier, or a test's), then the narrower ones
// for what is left over; gives the end of its range.

// Texels copied one for one, pixels 0 .. count - 1.
inline int CopyKeyedInTier([[maybe_unused]] int tier, uint32_t *out, const uint32_t *from,
                           int count) {
    int i = 0;
#if VELK_X86_TIERS
    if (tier >= Sse2Tier) i = CopyKeyedSse2(out, from, i, count);
#endif
    return CopyKeyedPlain(out, from, i, count);
}

// The vertical pass over texel columns lo..hi; the wide tiers also mark the columns that
// have a say in LiveColumns.
inline int MixColumnsInTier(int tier, const uint32_t *row0, const uint32_t *row1, int fy, int lo,
                            int hi, uint32_t *mixed) {
    int t = lo;
    bool wide = tier >= Sse2Tier;
    if (wide) {
        LiveColumnsFrom = lo;
        LiveColumns.assign(size_t((hi - lo + 1) / 64 + 2), 0);
    }
#if VELK_X86_TIERS
    if (tier >= Avx2Tier) t = MixColumnsAvx2(row0, row1, fy, t, hi, mixed);
    if (wide && t + 4 <= hi + 1) t = MixColumnsSse2(row0, row1, fy, t, hi, mixed);
#endif
    return MixColumnsPlain(row0, row1, fy, t, hi, mixed, wide);
}

// The horizontal pass over pixels i .. stop - 1 of paired taps.
inline int MixAcrossInTier([[maybe_unused]] int tier, const uint32_t *mixed, const int32_t *first,
                           const int32_t *weight, int i, int stop, uint32_t *out) {
#if VELK_X86_TIERS
    if (tier >= Avx2Tier) i = MixAcrossAvx2(mixed, first, weight, i, stop, out);
    if (tier >= Sse2Tier && i + 4 <= stop) i = MixAcrossSse2(mixed, first, weight, i, stop, out);
#endif
    return MixAcrossPlain(mixed, first, weight, i, stop, out);
}
