// draw_quad_sample_plain.cpp - the plain tier of quad sampling: one texel column or one pixel at a time, the reference.
//
// The maths of each step is in draw_quad_sample.h (KeyedOrSkip, MixColumn, MixAcross),
// which the wide tiers share for the pixels they leave over; here are the plain loops
// over them. The SSE2 and AVX2 tiers give the same bits, four and eight at a time.
#include "platform/draw_quad_sample.h"

// Texels copied one for one, black ones marked skipped.
int CopyKeyedPlain(uint32_t *out, const uint32_t *from, int i, int count)
{
    for (; i < count; ++i) out[i] = KeyedOrSkip(from[i]);
    return i;
}

// The vertical pass, column by column.
int MixColumnsPlain(const uint32_t *row0, const uint32_t *row1, int fy, int t, int hi, uint32_t *mixed, bool markLive)
{
    for (; t <= hi; ++t) {
        uint32_t left = MixColumn(row0[t], row1[t], fy, mixed, t);
        if (markLive && left) MarkLiveColumns(t, 1);
    }
    return t;
}

// The horizontal pass, pixel by pixel.
int MixAcrossPlain(const uint32_t *mixed, const int32_t *first, const int32_t *weight, int i, int stop, uint32_t *out)
{
    for (; i < stop; ++i) out[i] = MixAcross(mixed, first[i], first[i] + 1, uint32_t(weight[i]));
    return i;
}
