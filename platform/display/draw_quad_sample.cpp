// draw_quad_sample.cpp - sampling a quad's texture: nearest, exact, and bilinear with keyed texels left out.
//
// Called by draw_quad.cpp (large quads, row by row over their part inside the buffer) and
// by draw_quad_cache.cpp (small quads, sampled whole once and kept). PrepareTaps works out
// which texels each pixel of a cut reads; SampleRow then fills one row of source pixels,
// SkipMark where nothing is drawn, and lists in LiveRuns the runs that may draw. A large
// stretched quad skips the texel columns that are black in both of a row's texel rows.
//
// Each pass goes through the widest tier QuadTier allows first (AVX2, eight at a time;
// SSE2, four), and the narrower ones take what is left over; the plain tier alone does
// it all (draw_quad_sample.h lists the tiers' files). All give the same bits.
#include <algorithm>

#include "platform/display/draw_quad_sample.h"

// One bilinear tap pair along an axis: the two texels and the weight (0..256) of the second.
struct Tap {
    int first, second, weight;
};

// Destination pixel i of a quad n pixels long over a texture of t texels: its centre
// (i + 0.5) maps to texel coordinate u = (i + 0.5) * t / n - 0.5, so texel centres line up
// with pixel centres and a quad at the texture's own size samples each texel exactly.
// u is kept with 8 fraction bits; taps beyond the texture's edges are clamped to it.
static Tap BilinearTap(int i, int n, int t) {
    int64_t numerator = (int64_t(2 * int64_t(i) + 1) * t - n) * 256;
    int64_t denominator = 2 * int64_t(n);
    int64_t u =
        numerator >= 0 ? numerator / denominator : -((-numerator + denominator - 1) / denominator);
    int64_t whole = u >> 8;  // floor, also for negative u
    Tap tap;
    tap.weight = int(u & 255);
    tap.first = int(std::clamp<int64_t>(whole, 0, t - 1));
    tap.second = int(std::clamp<int64_t>(whole + 1, 0, t - 1));
    return tap;
}

// Nearest texel: the one whose span holds the pixel centre, floor((i + 0.5) * t / n).
static int NearestTexel(int i, int n, int t) {
    int64_t texel = (2 * int64_t(i) + 1) * t / (2 * int64_t(n));
    return int(std::min<int64_t>(texel, t - 1));
}

std::vector<uint64_t> LiveColumns;
int LiveColumnsFrom = 0;

// Tap tables and scratch rows, reused across draws; the tables are rebuilt only when the
// quad's size, texture size, cut or filter differ from the previous use. The column taps
// are kept as separate arrays of first texels and weights for the four-pixel loops, with
// the span [TapsPairedFrom, TapsPairedTo) of pixels whose second texel is first + 1 (all
// but those clamped at the texture's left and right edges).
static std::vector<int32_t> TapFirst, TapSecond, TapWeight;
// For texel column lo + c (lo the first tap's column): the first paired pixel whose tap
// reaches it, and the first paired pixel past those whose tap starts at or before it.
static std::vector<int32_t> TapFirstPixel, TapEndPixel;
static std::vector<Tap> LineTaps;
static int TapsPairedFrom = 0, TapsPairedTo = 0;
static std::vector<uint32_t> MixedTexels;
static int64_t TapKey[7] = {-1, -1, -1, -1, -1, -1, -1};

// Taps for quad columns i0 .. i0 + count - 1 and rows j0 .. j0 + rows - 1.
void PrepareTaps(int i0, int count, int width, int tw, int j0, int rows, int height, int th,
                 bool bilinear) {
    int64_t key[7] = {
        i0, count, width, tw, j0, rows, int64_t(height) << 32 | int64_t(th) << 1 | bilinear};
    if (std::equal(key, key + 7, TapKey)) return;
    std::copy(key, key + 7, TapKey);
    TapFirst.resize(size_t(count));
    TapSecond.resize(size_t(count));
    TapWeight.resize(size_t(count));
    LineTaps.resize(size_t(rows));
    TapsPairedFrom = count;
    TapsPairedTo = 0;
    for (int i = 0; i < count; ++i) {
        Tap tap;
        if (bilinear) {
            tap = BilinearTap(i0 + i, width, tw);
        } else {
            int texel = NearestTexel(i0 + i, width, tw);
            tap = Tap{texel, texel, 0};
        }
        TapFirst[i] = tap.first;
        TapSecond[i] = tap.second;
        TapWeight[i] = tap.weight;
        if (tap.second == tap.first + 1) {
            TapsPairedFrom = std::min(TapsPairedFrom, i);
            TapsPairedTo = i + 1;
        }
    }
    if (TapsPairedTo < TapsPairedFrom) TapsPairedTo = TapsPairedFrom;
    int lo = TapFirst[0], columns = TapSecond[size_t(count - 1)] - lo + 1;
    TapFirstPixel.resize(size_t(columns));
    TapEndPixel.resize(size_t(columns));
    for (int c = 0, i = TapsPairedFrom; c < columns; ++c) {
        while (i < TapsPairedTo && TapFirst[size_t(i)] + 1 < lo + c) ++i;
        TapFirstPixel[size_t(c)] = i;
    }
    for (int c = 0, i = TapsPairedFrom; c < columns; ++c) {
        while (i < TapsPairedTo && TapFirst[size_t(i)] <= lo + c) ++i;
        TapEndPixel[size_t(c)] = i;
    }
    for (int r = 0; r < rows; ++r) {
        if (bilinear) {
            LineTaps[r] = BilinearTap(j0 + r, height, th);
        } else {
            int texel = NearestTexel(j0 + r, height, th);
            LineTaps[r] = Tap{texel, texel, 0};
        }
    }
}

std::vector<int> LiveRuns;

static inline void AddLiveRun(int from, int to) {
    if (from >= to) return;
    if (!LiveRuns.empty() && LiveRuns.back() == from)
        LiveRuns.back() = to;
    else {
        LiveRuns.push_back(from);
        LiveRuns.push_back(to);
    }
}

// The first column at or after c whose bit in LiveColumns is `set`.
static inline int NextColumn(int c, bool set) {
    const uint64_t *bits = LiveColumns.data();
    size_t w = size_t(c >> 6);
    uint64_t word = (set ? bits[w] : ~bits[w]) & (~uint64_t(0) << (c & 63));
    while (!word) {
        ++w;
        if (w >= LiveColumns.size()) return int(64 * w);
        word = set ? bits[w] : ~bits[w];
    }
    return int(64 * w) + __builtin_ctzll(word);
}
// The horizontal pass over pixels from..to - 1, all of whose taps are pairs t, t + 1.
// The plain tier mixes every pixel. The wide tiers work through the runs of columns that
// have a say (LiveColumns): the pixels whose taps touch a run are mixed, eight or four at
// a time, the pixels between runs are skipped outright.
static void MixAcrossPaired(const uint32_t *mixed, int from, int to, uint32_t *out) {
    const int32_t *first = TapFirst.data(), *weight = TapWeight.data();
    if (QuadTier == PlainTier || from >= to) {
        AddLiveRun(from, to);
        MixAcrossPlain(mixed, first, weight, from, to, out);
        return;
    }
    int i = from;
    int columns = int(TapFirstPixel.size());
    for (int c = NextColumn(0, true); c < columns && i < to; c = NextColumn(c, true)) {
        int end = std::min(NextColumn(c, false), columns);  // columns c .. end - 1 have a say
        // The pixels that read them: taps from column c - 1 to column end - 1.
        int start = std::max(i, TapFirstPixel[size_t(c)]), stop = TapEndPixel[size_t(end - 1)];
        c = end;
        if (stop <= start) continue;
        std::fill(out + i, out + start, SkipMark);
        i = start;
        stop = std::min(to, start + (stop - start + 3) / 4 * 4);  // whole fours where they fit
        i = MixAcrossInTier(QuadTier, mixed, first, weight, i, stop, out);
        AddLiveRun(start, stop);
    }
    std::fill(out + i, out + std::max(i, to), SkipMark);
}

// Quad row j0 + r, columns i0 .. i0 + count - 1, into out (after PrepareTaps for that cut).
// LiveRuns then holds the runs of pixels that may draw.
void SampleRow(const PixelBuffer &texture, SampleMode mode, int i0, int j0, int r, int count,
               uint32_t *out) {
    int tw = texture.width;
    LiveRuns.clear();
    if (mode != SampleBilinear) AddLiveRun(0, count);
    if (mode == SampleExact) {
        CopyKeyedInTier(QuadTier, out, texture.pixels + int64_t(j0 + r) * tw + i0, count);
    } else if (mode == SampleNearest) {
        const uint32_t *from = texture.pixels + int64_t(LineTaps[r].first) * tw;
        const int32_t *first = TapFirst.data();
        for (int i = 0; i < count; ++i) out[i] = KeyedOrSkip(from[first[i]]);
    } else {
        const Tap &v = LineTaps[r];
        const uint32_t *row0 = texture.pixels + int64_t(v.first) * tw;
        const uint32_t *row1 = texture.pixels + int64_t(v.second) * tw;
        // Texel columns lo..hi hold every tap of this span (taps rise with i).
        int lo = TapFirst[0], hi = TapSecond[count - 1];
        MixedTexels.resize(2 * size_t(tw));
        uint32_t *mixed = MixedTexels.data();
        MixColumnsInTier(QuadTier, row0, row1, v.weight, lo, hi, mixed);
        // Pixels at the texture's edges, whose taps are clamped, one by one; the rest in runs.
        for (int i = 0; i < TapsPairedFrom; ++i)
            out[i] = MixAcross(mixed, TapFirst[i], TapSecond[i], uint32_t(TapWeight[i]));
        AddLiveRun(0, TapsPairedFrom);
        MixAcrossPaired(mixed, TapsPairedFrom, TapsPairedTo, out);
        for (int i = TapsPairedTo; i < count; ++i)
            out[i] = MixAcross(mixed, TapFirst[i], TapSecond[i], uint32_t(TapWeight[i]));
        AddLiveRun(TapsPairedTo, count);
    }
}
