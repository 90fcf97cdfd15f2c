// draw_quad_sample_plain.h - the plain tier of quad sampling: the maths of one sampled pixel, and the loops over them; the reference.
//
// Written out once, pixel by pixel. The SSE2 and AVX2 tiers (draw_quad_sample_sse2.cpp,
// draw_quad_sample_avx2.cpp) do the very same integer and float operations in their lanes
// and call these for the pixels they leave over, so every tier samples the same bits.
// Inline, so the wide tiers' leftovers and the passes in draw_quad_sample.cpp cost no call.
//
// Bilinear sampling leaves black (keyed) texels out. The weight of tap (i, j) is
// wx(i) * wy(j), or 0 for a black texel, and the mix is divided by the weight that is
// left, so keyed edges keep their colour and get no dark fringe. That splits into two
// passes: down each texel column (a colour and the vertical weight left, 0..256), then
// across, weighting each column by wx times its weight left.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display/draw_quad.h"

// A texel as a sampled colour: its colour bits, or SkipMark for a black (keyed) texel.
inline uint32_t KeyedOrSkip(uint32_t texel) {
    texel &= 0x00FFFFFFu;
    return texel ? texel : SkipMark;
}

// a + (b - a) * f / 256 for f in 0..256, rounded, per channel: red and blue share one
// multiply in the two 16-bit halves of a word, green takes another.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f) {
    uint32_t rb = ((a & 0x00FF00FFu) * (256 - f) + (b & 0x00FF00FFu) * f + 0x00800080u) >> 8;
    uint32_t g = ((a & 0xFF00u) * (256 - f) + (b & 0xFF00u) * f + 0x8000u) >> 8;
    return (rb & 0x00FF00FFu) | (g & 0xFF00u);
}

// (a * wa + b * wb) / (wa + wb) per channel, wa + wb > 0: the sum times the reciprocal of
// the weight in 32-bit floats, rounded half up, at most 255.
inline uint32_t WeightedMix(uint32_t a, uint32_t wa, uint32_t b, uint32_t wb) {
    float scale = 1.0f / float(wa + wb);
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t c = wa * (a >> shift & 255) + wb * (b >> shift & 255);
        uint32_t v = uint32_t(float(c) * scale + 0.5f);
        out |= (v > 255 ? 255 : v) << shift;
    }
    return out;
}

// The vertical pass for one texel column: its texel in the upper row (top) and the lower
// row (bottom), the lower one weighted fy (0..256). Column t's colour goes to mixed[2t]
// and its weight left (0..256) to mixed[2t + 1], so the horizontal pass finds a tap's two
// columns in four neighbouring words. Gives the weight left.
inline uint32_t MixColumn(uint32_t top, uint32_t bottom, int fy, uint32_t *mixed, int t) {
    top &= 0x00FFFFFFu;
    bottom &= 0x00FFFFFFu;
    // A black texel has no say; the lower row none either at fy 0.
    uint32_t wTop = top ? uint32_t(256 - fy) : 0, wBottom = bottom && fy ? uint32_t(fy) : 0;
    uint32_t left = wTop + wBottom;
    mixed[2 * t + 1] = left;
    if (left == 256 && wBottom)
        mixed[2 * t] = Lerp(top, bottom, uint32_t(fy));  // both count: the mix
    else
        mixed[2 * t] = wTop ? top : bottom;  // one counts (or none): its colour as it is
    return left;
}

// The horizontal pass for one pixel: the mixed columns first and second of its tap, the
// second weighted fx (0..256).
inline uint32_t MixAcross(const uint32_t *mixed, int first, int second, uint32_t fx) {
    uint32_t cl = mixed[2 * first], cr = mixed[2 * second];
    uint32_t wl = mixed[2 * first + 1],
             wr = fx ? mixed[2 * second + 1] : 0;         // fx 0: the second has no say
    if (wl == 256 && wr == 256) return Lerp(cl, cr, fx);  // no texel left out: the plain lerp
    uint32_t a = (256 - fx) * wl, b = fx * wr;            // the weights left of the two columns
    if (!b) return a ? cl : SkipMark;                     // only the first counts, or neither
    if (!a) return cr;                                    // only the second counts
    return WeightedMix(cl, a, cr, b);
}

// Which texel columns of the last vertical pass have a say (weight left above 0), one bit
// each from column LiveColumnsFrom on. The wide tiers mark them, and their horizontal pass
// steps over the pixels that read none of them.
extern std::vector<uint64_t> LiveColumns;
extern int LiveColumnsFrom;

inline void MarkLiveColumns(int t, unsigned bits) {
    int k = t - LiveColumnsFrom;
    LiveColumns[size_t(k >> 6)] |= uint64_t(bits) << (k & 63);
}

// --- the plain loops ----------------------------------------------------------------------
// Each takes its range from a start on and finishes it; gives the end.

// Texels copied one for one (a quad at its texture's size), pixels i .. count - 1, black
// ones marked skipped.
inline int CopyKeyedPlain(uint32_t *out, const uint32_t *from, int i, int count) {
    for (; i < count; ++i) out[i] = KeyedOrSkip(from[i]);
    return i;
}

// The vertical pass over texel columns t .. hi of two texel rows at weight fy, column by
// column; markLive: also mark the columns that have a say in LiveColumns (when a wide tier
// began the pass).
inline int MixColumnsPlain(const uint32_t *row0, const uint32_t *row1, int fy, int t, int hi,
                           uint32_t *mixed, bool markLive) {
    for (; t <= hi; ++t) {
        uint32_t left = MixColumn(row0[t], row1[t], fy, mixed, t);
        if (markLive && left) MarkLiveColumns(t, 1);
    }
    return t;
}

// The horizontal pass over pixels i .. stop - 1, all of whose taps are pairs of columns
// first, first + 1, the second weighted `weight`, pixel by pixel.
inline int MixAcrossPlain(const uint32_t *mixed, const int32_t *first, const int32_t *weight, int i,
                          int stop, uint32_t *out) {
    for (; i < stop; ++i) out[i] = MixAcross(mixed, first[i], first[i] + 1, uint32_t(weight[i]));
    return i;
}
