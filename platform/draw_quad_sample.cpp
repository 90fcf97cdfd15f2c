// draw_quad_sample.cpp - sampling a quad's texture: nearest, exact, and bilinear with keyed texels left out.
//
// Called by draw_quad.cpp (large quads, row by row over their part inside the buffer) and
// by draw_quad_kept.cpp (small quads, sampled whole once and kept). PrepareTaps works out
// which texels each pixel of a cut reads; SampleRow then fills one row of source pixels,
// SkipMark where nothing is drawn, and lists in LiveRuns the runs that may draw. A large
// stretched quad skips the texel columns that are black in both of a row's texel rows.
// The row loops have plain versions, SSE2 versions that take four pixels at a time with
// the very same arithmetic, and, where the CPU has AVX2, versions that take eight.
#include <algorithm>

#include "platform/draw_quad.h"


// One bilinear tap pair along an axis: the two texels and the weight (0..256) of the second.
struct Tap {
    int first, second, weight;
};

// Destination pixel i of a quad n pixels long over a texture of t texels: its centre
// (i + 0.5) maps to texel coordinate u = (i + 0.5) * t / n - 0.5, so texel centres line up
// with pixel centres and a quad at the texture's own size samples each texel exactly.
// u is kept with 8 fraction bits; taps beyond the texture's edges are clamped to it.
static Tap BilinearTap(int i, int n, int t)
{
    int64_t numerator = (int64_t(2 * int64_t(i) + 1) * t - n) * 256;
    int64_t denominator = 2 * int64_t(n);
    int64_t u = numerator >= 0 ? numerator / denominator : -((-numerator + denominator - 1) / denominator);
    int64_t whole = u >> 8;   // floor, also for negative u
    Tap tap;
    tap.weight = int(u & 255);
    tap.first = int(std::clamp<int64_t>(whole, 0, t - 1));
    tap.second = int(std::clamp<int64_t>(whole + 1, 0, t - 1));
    return tap;
}

// Nearest texel: the one whose span holds the pixel centre, floor((i + 0.5) * t / n).
static int NearestTexel(int i, int n, int t)
{
    int64_t texel = (2 * int64_t(i) + 1) * t / (2 * int64_t(n));
    return int(std::min<int64_t>(texel, t - 1));
}

static inline uint32_t KeyedOrSkip(uint32_t texel)
{
    texel &= 0x00FFFFFFu;
    return texel ? texel : SkipMark;
}

// Texels copied one for one (a quad at its texture's size), black ones marked skipped.
static void CopyKeyed(uint32_t *out, const uint32_t *from, int count)
{
    int i = 0;
#if VELK_X86_TIERS
    if (QuadTier >= Sse2Tier) {
        const __m128i colourBits = _mm_set1_epi32(0x00FFFFFF), skip = _mm_set1_epi32(int(SkipMark));
        for (; i + 4 <= count; i += 4) {
            __m128i texel = _mm_and_si128(Load4(from + i), colourBits);
            __m128i keyed = _mm_cmpeq_epi32(texel, _mm_setzero_si128());
            Store4(out + i, _mm_or_si128(texel, _mm_and_si128(keyed, skip)));
        }
    }
#endif
    for (; i < count; ++i) out[i] = KeyedOrSkip(from[i]);
}

// Bilinear sampling with black texels left out. The weight of tap (i, j) is
// wx(i) * wy(j), or 0 for a black texel, and the mix is divided by the weight that is
// left, so keyed edges keep their colour and get no dark fringe. That splits into two
// passes: down each texel column (a colour and the vertical weight left, 0..256), then
// across, weighting each column by wx times its weight left.

// a + (b - a) * f / 256 for f in 0..256, rounded, two lanes at once.
static inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f)
{
    uint32_t rb = ((a & 0x00FF00FFu) * (256 - f) + (b & 0x00FF00FFu) * f + 0x00800080u) >> 8;
    uint32_t g = ((a & 0xFF00u) * (256 - f) + (b & 0xFF00u) * f + 0x8000u) >> 8;
    return (rb & 0x00FF00FFu) | (g & 0xFF00u);
}

// (a * wa + b * wb) / (wa + wb) per channel, wa + wb > 0.
static inline uint32_t WeightedMix(uint32_t a, uint32_t wa, uint32_t b, uint32_t wb)
{
    float scale = 1.0f / float(wa + wb);
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t c = wa * (a >> shift & 255) + wb * (b >> shift & 255);
        uint32_t v = uint32_t(float(c) * scale + 0.5f);
        out |= (v > 255 ? 255 : v) << shift;
    }
    return out;
}

// Which texel columns of the last vertical pass have a say (weight left above 0), one bit
// each from column lo on; the horizontal pass steps over pixels that read none of them.
static std::vector<uint64_t> LiveColumns;
static int LiveColumnsFrom = 0;

static inline void MarkLiveColumns(int t, unsigned bits)
{
    int k = t - LiveColumnsFrom;
    LiveColumns[size_t(k >> 6)] |= uint64_t(bits) << (k & 63);
}

#if VELK_X86_TIERS
// The vertical pass (MixColumns below) eight columns a step with AVX2, from column t on as
// far as whole steps reach hi; gives the column after the last one done.
VELK_AVX2 static int MixColumnsWide(const uint32_t *row0, const uint32_t *row1, int fy, int t, int hi, uint32_t *mixed)
{
    const __m256i zero = _mm256_setzero_si256(), colourBits = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i topWeight = _mm256_set1_epi32(256 - fy), bottomWeight = _mm256_set1_epi32(fy);
    const __m256i keepTop = _mm256_set1_epi16(short(256 - fy)), takeBottom = _mm256_set1_epi16(short(fy));
    const __m256i round = _mm256_set1_epi16(128);
    const __m256i bottomCounts = fy ? _mm256_set1_epi32(-1) : zero;
    for (; t + 8 <= hi + 1; t += 8) {
        __m256i top = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(row0 + t)), colourBits);
        __m256i bottom = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(row1 + t)), colourBits);
        __m256i *to = reinterpret_cast<__m256i *>(mixed + 2 * t);
        if (_mm256_testz_si256(_mm256_or_si256(top, bottom), _mm256_or_si256(top, bottom))) {
            _mm256_storeu_si256(to, zero);
            _mm256_storeu_si256(to + 1, zero);
            continue;
        }
        __m256i hasTop = _mm256_xor_si256(_mm256_cmpeq_epi32(top, zero), _mm256_set1_epi32(-1));
        __m256i hasBottom = _mm256_andnot_si256(_mm256_cmpeq_epi32(bottom, zero), bottomCounts);
        __m256i left = _mm256_add_epi32(_mm256_and_si256(hasTop, topWeight), _mm256_and_si256(hasBottom, bottomWeight));
        // Unpacking and packing stay within 128-bit halves, which leaves the columns in order.
        __m256i low = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(top, zero), keepTop),
                                       _mm256_mullo_epi16(_mm256_unpacklo_epi8(bottom, zero), takeBottom));
        __m256i high = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(top, zero), keepTop),
                                        _mm256_mullo_epi16(_mm256_unpackhi_epi8(bottom, zero), takeBottom));
        low = _mm256_srli_epi16(_mm256_add_epi16(low, round), 8);
        high = _mm256_srli_epi16(_mm256_add_epi16(high, round), 8);
        __m256i mixed8 = _mm256_packus_epi16(low, high);
        __m256i both = _mm256_and_si256(hasTop, hasBottom);
        __m256i one = _mm256_or_si256(_mm256_and_si256(hasTop, top), _mm256_andnot_si256(hasTop, bottom));
        __m256i colour = _mm256_or_si256(_mm256_and_si256(both, mixed8), _mm256_andnot_si256(both, one));
        // Colour and weight side by side: columns 0, 1 | 4, 5 and 2, 3 | 6, 7, put in order.
        __m256i a = _mm256_unpacklo_epi32(colour, left), b = _mm256_unpackhi_epi32(colour, left);
        _mm256_storeu_si256(to, _mm256_permute2x128_si256(a, b, 0x20));
        _mm256_storeu_si256(to + 1, _mm256_permute2x128_si256(a, b, 0x31));
        MarkLiveColumns(t, unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(left, zero)))) ^ 255u);
    }
    return t;
}

#endif

// The vertical pass over texel columns lo..hi of two texel rows at weight fy. Column t's
// colour goes to mixed[2t] and its weight left to mixed[2t + 1], so the horizontal pass
// finds a tap's two columns in four neighbouring words. The vector loop also marks the
// columns that have a say in LiveColumns.
static void MixColumns(const uint32_t *row0, const uint32_t *row1, int fy, int lo, int hi, uint32_t *mixed)
{
    int t = lo;
#if VELK_X86_TIERS
    if (QuadTier >= Sse2Tier) {
        LiveColumnsFrom = lo;
        LiveColumns.assign(size_t((hi - lo + 1) / 64 + 2), 0);
        // Four columns a step, without branches: the masks say which texels are not black.
        const __m128i zero = _mm_setzero_si128(), colourBits = _mm_set1_epi32(0x00FFFFFF);
        const __m128i topWeight = _mm_set1_epi32(256 - fy), bottomWeight = _mm_set1_epi32(fy);
        const __m128i keepTop = _mm_set1_epi16(short(256 - fy)), takeBottom = _mm_set1_epi16(short(fy));
        const __m128i round = _mm_set1_epi16(128);
        const __m128i bottomCounts = fy ? _mm_set1_epi32(-1) : zero;   // fy 0: the bottom row has no say
#if 1
        if (QuadTier >= Avx2Tier) t = MixColumnsWide(row0, row1, fy, t, hi, mixed);
#endif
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
            __m128i left = _mm_add_epi32(_mm_and_si128(hasTop, topWeight), _mm_and_si128(hasBottom, bottomWeight));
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
            MarkLiveColumns(t, unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(left, zero)))) ^ 15u);
        }
    }
#endif
    for (; t <= hi; ++t) {
        uint32_t top = row0[t] & 0x00FFFFFFu, bottom = row1[t] & 0x00FFFFFFu;
        uint32_t wTop = top ? uint32_t(256 - fy) : 0, wBottom = bottom && fy ? uint32_t(fy) : 0;
        uint32_t left = wTop + wBottom;
        mixed[2 * t + 1] = left;
#if VELK_X86_TIERS
        if (QuadTier >= Sse2Tier && left) MarkLiveColumns(t, 1);
#endif
        if (left == 256 && wBottom) mixed[2 * t] = Lerp(top, bottom, uint32_t(fy));
        else mixed[2 * t] = wTop ? top : bottom;   // one tap counts: its colour as it is
    }
}

// The horizontal pass: one destination pixel from the two mixed columns of its tap.
static inline uint32_t MixAcross(const uint32_t *mixed, int first, int second, uint32_t fx)
{
    uint32_t cl = mixed[2 * first], cr = mixed[2 * second];
    uint32_t wl = mixed[2 * first + 1], wr = fx ? mixed[2 * second + 1] : 0;
    if (wl == 256 && wr == 256) return Lerp(cl, cr, fx);
    uint32_t a = (256 - fx) * wl, b = fx * wr;
    if (!b) return a ? cl : SkipMark;
    if (!a) return cr;
    return WeightedMix(cl, a, cr, b);
}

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
                        bool bilinear)
{
    int64_t key[7] = {i0, count, width, tw, j0, rows, int64_t(height) << 32 | int64_t(th) << 1 | bilinear};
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

static inline void AddLiveRun(int from, int to)
{
    if (from >= to) return;
    if (!LiveRuns.empty() && LiveRuns.back() == from) LiveRuns.back() = to;
    else {
        LiveRuns.push_back(from);
        LiveRuns.push_back(to);
    }
}

#if VELK_X86_TIERS
// Pixels i .. i + 3 of the horizontal pass, all of whose taps are pairs t, t + 1. One load
// per pixel fetches colour and weight of both columns of its tap; a transpose turns the
// four loads into four lanes each of left colour, left weight, right colour and right
// weight. Then, as in MixAcross:
//   neither column counts          -> skipped
//   only one counts                -> its colour (a lerp of that colour with itself)
//   both count with full weights   -> lerp(left, right, fx)
//   both count, a weight partial   -> the weighted mix, done lane by lane below.
static inline void MixAcrossFour(const uint32_t *mixed, const int32_t *first, const int32_t *weight, int i,
                                 uint32_t *out)
{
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
        wr = _mm_andnot_si128(_mm_cmpeq_epi32(fx, zero), wr);   // fx 0: the right column has no say
        noLeft = _mm_cmpeq_epi32(wl, zero);
        noRight = _mm_cmpeq_epi32(wr, zero);
        l = _mm_or_si128(_mm_andnot_si128(noLeft, cl), _mm_and_si128(noLeft, cr));
        r = _mm_or_si128(_mm_andnot_si128(noRight, cr), _mm_and_si128(noRight, l));
    }
    __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(l, zero), _mm_sub_epi16(whole, fLow)),
                                _mm_mullo_epi16(_mm_unpacklo_epi8(r, zero), fLow));
    __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(l, zero), _mm_sub_epi16(whole, fHigh)),
                                 _mm_mullo_epi16(_mm_unpackhi_epi8(r, zero), fHigh));
    low = _mm_srli_epi16(_mm_add_epi16(low, round), 8);
    high = _mm_srli_epi16(_mm_add_epi16(high, round), 8);
    __m128i colour = _mm_packus_epi16(low, high);
    if (allFull) {
        Store4(out + i, colour);
        return;
    }
    __m128i skip = _mm_and_si128(noLeft, noRight);
    Store4(out + i, _mm_or_si128(_mm_andnot_si128(skip, colour), _mm_and_si128(skip, _mm_set1_epi32(int(SkipMark)))));
    // Lanes where both count and not both weights are full.
    __m128i bothFull = _mm_and_si128(_mm_cmpeq_epi32(wl, full), _mm_cmpeq_epi32(wr, full));
    __m128i partial = _mm_andnot_si128(_mm_or_si128(_mm_or_si128(noLeft, noRight), bothFull), _mm_set1_epi32(-1));
    int lanes = _mm_movemask_ps(_mm_castsi128_ps(partial));
    while (lanes) {
        int k = __builtin_ctz(unsigned(lanes));
        lanes &= lanes - 1;
        out[i + k] = MixAcross(mixed, first[i + k], first[i + k] + 1, uint32_t(weight[i + k]));
    }
}

#if 1
// MixAcrossFour for pixels i .. stop - 1 eight at a time with AVX2, as far as whole steps
// reach; gives the pixel after the last one done. The four loads of pixels k and k + 4
// share a register, one in each 128-bit half, and every step after them stays within its
// half, so each half does just what MixAcrossFour does for its four pixels.
VELK_AVX2 static int MixAcrossWide(const uint32_t *mixed, const int32_t *first, const int32_t *weight, int i, int stop,
                         uint32_t *out)
{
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
        bool allFull = _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(wl, wr), full)) == -1;
        __m256i l = cl, r = cr, noLeft = zero, noRight = zero;
        if (!allFull) {
            wr = _mm256_andnot_si256(_mm256_cmpeq_epi32(fx, zero), wr);
            noLeft = _mm256_cmpeq_epi32(wl, zero);
            noRight = _mm256_cmpeq_epi32(wr, zero);
            l = _mm256_or_si256(_mm256_andnot_si256(noLeft, cl), _mm256_and_si256(noLeft, cr));
            r = _mm256_or_si256(_mm256_andnot_si256(noRight, cr), _mm256_and_si256(noRight, l));
        }
        __m256i low = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(l, zero), _mm256_sub_epi16(whole, fLow)),
                                       _mm256_mullo_epi16(_mm256_unpacklo_epi8(r, zero), fLow));
        __m256i high = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(l, zero), _mm256_sub_epi16(whole, fHigh)),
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
        _mm256_storeu_si256(to, _mm256_or_si256(_mm256_andnot_si256(skip, colour),
                                                _mm256_and_si256(skip, _mm256_set1_epi32(int(SkipMark)))));
        __m256i bothFull = _mm256_and_si256(_mm256_cmpeq_epi32(wl, full), _mm256_cmpeq_epi32(wr, full));
        __m256i partial = _mm256_andnot_si256(_mm256_or_si256(_mm256_or_si256(noLeft, noRight), bothFull),
                                              _mm256_set1_epi32(-1));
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

// The first column at or after c whose bit in LiveColumns is `set`.
static inline int NextColumn(int c, bool set)
{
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
#endif

// The horizontal pass over pixels from..to - 1, all of whose taps are pairs t, t + 1.
// The vector version works through the runs of columns that have a say (LiveColumns): the
// pixels whose taps touch a run are mixed four at a time, the pixels between runs are
// skipped outright.
static void MixAcrossPaired(const uint32_t *mixed, int from, int to, uint32_t *out)
{
    int i = from;
#if VELK_X86_TIERS
    if (QuadTier >= Sse2Tier && from < to) {
        const int32_t *first = TapFirst.data(), *weight = TapWeight.data();
        const __m128i skipMark = _mm_set1_epi32(int(SkipMark));
        int columns = int(TapFirstPixel.size());
        for (int c = NextColumn(0, true); c < columns && i < to; c = NextColumn(c, true)) {
            int end = std::min(NextColumn(c, false), columns);   // columns c .. end - 1 have a say
            // The pixels that read them: taps from column c - 1 to column end - 1.
            int start = std::max(i, TapFirstPixel[size_t(c)]), stop = TapEndPixel[size_t(end - 1)];
            c = end;
            if (stop <= start) continue;
            for (; i + 4 <= start; i += 4) Store4(out + i, skipMark);
            for (; i < start; ++i) out[i] = SkipMark;
            stop = std::min(to, start + (stop - start + 3) / 4 * 4);   // whole fours where they fit
#if 1
            if (QuadTier >= Avx2Tier) i = MixAcrossWide(mixed, first, weight, i, stop, out);
#endif
            for (; i + 4 <= stop; i += 4) MixAcrossFour(mixed, first, weight, i, out);
            for (; i < stop; ++i) out[i] = MixAcross(mixed, first[i], first[i] + 1, uint32_t(weight[i]));
            AddLiveRun(start, stop);
        }
        for (; i + 4 <= to; i += 4) Store4(out + i, skipMark);
        for (; i < to; ++i) out[i] = SkipMark;
        return;
    }
#endif
    AddLiveRun(i, to);
    for (; i < to; ++i) out[i] = MixAcross(mixed, TapFirst[i], TapFirst[i] + 1, uint32_t(TapWeight[i]));
}

// Quad row j0 + r, columns i0 .. i0 + count - 1, into out (after PrepareTaps for that cut).
// LiveRuns then holds the runs of pixels that may draw.
void SampleRow(const PixelBuffer &texture, SampleMode mode, int i0, int j0, int r, int count, uint32_t *out)
{
    int tw = texture.width;
    LiveRuns.clear();
    if (mode != SampleBilinear) AddLiveRun(0, count);
    if (mode == SampleExact) {
        CopyKeyed(out, texture.pixels + int64_t(j0 + r) * tw + i0, count);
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
        MixColumns(row0, row1, v.weight, lo, hi, mixed);
        // Pixels at the texture's edges, whose taps are clamped, one by one; the rest in fours.
        for (int i = 0; i < TapsPairedFrom; ++i) out[i] = MixAcross(mixed, TapFirst[i], TapSecond[i], uint32_t(TapWeight[i]));
        AddLiveRun(0, TapsPairedFrom);
        MixAcrossPaired(mixed, TapsPairedFrom, TapsPairedTo, out);
        for (int i = TapsPairedTo; i < count; ++i)
            out[i] = MixAcross(mixed, TapFirst[i], TapSecond[i], uint32_t(TapWeight[i]));
        AddLiveRun(TapsPairedTo, count);
    }
}
