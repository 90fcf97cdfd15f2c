// draw_quad.cpp - textured quads: stretched, colour-keyed, blended into the drawing buffer.
//
// A quad is a screen-aligned rectangle over a whole texture sprite. Each destination
// pixel takes a source colour from the texture (nearest texel, or a bilinear mix of four
// texels with black texels left out), then blends with the buffer:
//     out = min(255, source * sourceFactor + destination * destinationFactor)
// per channel, factors in 0..255 standing for 0..1. The source alpha is the alpha given
// to DrawQuad; the drawing buffer has no alpha, so destination alpha reads as 255.
//
// Sampling and blending are two steps. A small quad (the scenes' dots and particles) is
// sampled whole into a cache entry named by its texture's version, its size and the filter,
// so the thousands of equal dots of a frame are sampled once and then only blended; every
// write that may reach a texture gives it a new version first (see PixelBuffer). A large
// quad is sampled row by row, only over its part inside the buffer.
//
// The row loops have plain versions and, where the compiler targets SSE2 (every x86-64),
// versions that take four pixels at a time with the very same arithmetic; where the CPU
// also has AVX2, the busiest of them take eight.
//
// Kept quads drawn again and again (a scene's dots) also keep their samples made ready for
// the alpha blend or the adding blends, so a dot is little more than loads, a multiply-add
// and stores. A large stretched quad skips the texel columns that are black in both of a
// row's texel rows, and blends only the runs of pixels that may draw.
#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__)
#include <immintrin.h>   // the AVX2 steps, used only where the CPU has them
#endif

#include "platform/platform_internal.h"

struct QuadSlot {
    PixelBufferRef texture;   // the sprite's buffer itself, not a copy
    int width = 0, height = 0;
};

static QuadSlot Quads[SlotCount];
static int QuadBatchOpen = 0;
static int QuadSourceFactor = BlendSourceAlpha;
static int QuadDestinationFactor = BlendInverseSourceAlpha;
static int QuadFiltering = 1;
#if defined(__SSE2__)
static int QuadVectorCode = 1;
#else
static int QuadVectorCode = 0;
#endif

static void ClearSampleCache();

// A sampled source pixel whose fourth byte is this marks "draw nothing here" (all taps keyed).
// A sampled colour always has a zero fourth byte, so the top bit alone tells the two apart.
static constexpr uint32_t SkipMark = 0xFF000000u;

int MakeQuad(int quad, int sprite)
{
    if (!SlotInRange(quad)) return 0;
    ReleaseQuad(quad);
    SpriteSlot *from = SpriteAt(sprite);
    if (!from || from->mode != TextureMode) return 0;
    Quads[quad].texture = from->buffer;
    Quads[quad].width = from->buffer->width;
    Quads[quad].height = from->buffer->height;
    return 1;
}

void ReleaseQuad(int quad)
{
    if (!SlotInRange(quad)) return;
    Quads[quad].texture.reset();
    Quads[quad].width = Quads[quad].height = 0;
}

void ReleaseAllQuads()
{
    for (int quad = 0; quad < SlotCount; ++quad) ReleaseQuad(quad);
    QuadBatchOpen = 0;
    ClearSampleCache();
}

void ResizeQuad(int quad, int width, int height)
{
    if (!SlotInRange(quad) || !Quads[quad].texture) return;
    Quads[quad].width = std::clamp(width, 0, MaxSurfaceSide * 4);
    Quads[quad].height = std::clamp(height, 0, MaxSurfaceSide * 4);
}

int BeginQuads()
{
    QuadBatchOpen = 1;
    QuadSourceFactor = BlendSourceAlpha;
    QuadDestinationFactor = BlendInverseSourceAlpha;
    return 1;
}

void EndQuads() { QuadBatchOpen = 0; }

void SetQuadBlend(int source, int destination)
{
    // Factors outside 1..10 leave the blend as it was.
    if (source >= BlendZero && source <= BlendInverseDestinationColour) QuadSourceFactor = source;
    if (destination >= BlendZero && destination <= BlendInverseDestinationColour)
        QuadDestinationFactor = destination;
}

void SetQuadFiltering(int on) { QuadFiltering = on ? 1 : 0; }

#if defined(__SSE2__) && defined(__x86_64__)
static int QuadWideCode = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif

void UseQuadWideCode(int on)
{
#if defined(__SSE2__) && defined(__x86_64__)
    QuadWideCode = on && __builtin_cpu_supports("avx2");
#else
    (void)on;
#endif
}

void UseQuadVectorCode(int on)
{
#if defined(__SSE2__)
    QuadVectorCode = on ? 1 : 0;
#else
    (void)on;
#endif
}

// ---------------------------------------------------------------------------------------
// Blending one row of sampled source pixels into the buffer
// ---------------------------------------------------------------------------------------

// Factors that are a plain 0 or 1 whatever the pixels are (destination alpha is always 255).
static constexpr bool FactorIsOne(int f) { return f == BlendOne || f == BlendDestinationAlpha; }
static constexpr bool FactorIsZero(int f) { return f == BlendZero || f == BlendInverseDestinationAlpha; }
static constexpr bool FactorIsFixed(int f) { return FactorIsOne(f) || FactorIsZero(f); }

// The factor (0..255) for one channel, given that channel of source and destination.
template <int F>
static inline int FactorValue(int source, int destination, int alpha)
{
    if constexpr (F == BlendSourceColour) return source;
    if constexpr (F == BlendInverseSourceColour) return 255 - source;
    if constexpr (F == BlendSourceAlpha) return alpha;
    if constexpr (F == BlendInverseSourceAlpha) return 255 - alpha;
    if constexpr (F == BlendDestinationColour) return destination;
    if constexpr (F == BlendInverseDestinationColour) return 255 - destination;
    if constexpr (FactorIsOne(F)) return 255;
    return 0;
}

template <int SF, int DF>
static inline int BlendChannel(int s, int d, int alpha)
{
    if constexpr (FactorIsFixed(SF) && FactorIsFixed(DF)) {
        int v = (FactorIsOne(SF) ? s : 0) + (FactorIsOne(DF) ? d : 0);
        return v > 255 ? 255 : v;
    } else {
        // Rounded to nearest: s * sf / 255 + d * df / 255.
        int v = (s * FactorValue<SF>(s, d, alpha) + d * FactorValue<DF>(s, d, alpha) + 127) / 255;
        return v > 255 ? 255 : v;
    }
}

template <int SF, int DF>
static void BlendRow(uint32_t *to, const uint32_t *from, int count, int alpha)
{
    for (int i = 0; i < count; ++i) {
        uint32_t s = from[i];
        if (s & SkipMark) continue;
        uint32_t d = to[i];
        int b = BlendChannel<SF, DF>(int(s & 255), int(d & 255), alpha);
        int g = BlendChannel<SF, DF>(int(s >> 8 & 255), int(d >> 8 & 255), alpha);
        int r = BlendChannel<SF, DF>(int(s >> 16 & 255), int(d >> 16 & 255), alpha);
        to[i] = uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16;
    }
}

// The common blends, two channels at a time: red and blue (or green and the empty fourth
// byte) sit in the two 16-bit lanes of a 32-bit word, so one multiply serves both.

// Rounded x / 255 in each 16-bit lane (exact for lanes up to 255 * 255): with t = x + 128,
// (t + t / 256) / 256 is the nearest whole number to x / 255.
static inline uint32_t Div255Lanes(uint32_t x)
{
    uint32_t t = x + 0x00800080u;
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Lanes of up to 9 bits cut to 255.
static inline uint32_t SaturateLanes(uint32_t x)
{
    uint32_t over = (x >> 8) & 0x00010001u;
    return (x | (over * 0xFFu)) & 0x00FF00FFu;
}

static inline uint32_t AddSaturated(uint32_t s, uint32_t d)
{
    uint32_t rb = SaturateLanes((s & 0x00FF00FFu) + (d & 0x00FF00FFu));
    uint32_t g = SaturateLanes(((s >> 8) & 0x00FF00FFu) + ((d >> 8) & 0x00FF00FFu));
    return rb | (g & 0xFFu) << 8;
}

// (one, one) and (one, destination alpha): a saturating add.
static inline void BlendRowAdd(uint32_t *to, const uint32_t *from, int count, int)
{
    for (int i = 0; i < count; ++i)
        if (!(from[i] & SkipMark)) to[i] = AddSaturated(from[i], to[i]);
}

// (source alpha, inverse source alpha): s * a / 255 + d * (255 - a) / 255, rounded once.
static inline void BlendRowAlpha(uint32_t *to, const uint32_t *from, int count, int alpha)
{
    uint32_t a = uint32_t(alpha), inverse = 255u - a;
    for (int i = 0; i < count; ++i) {
        uint32_t s = from[i];
        if (s & SkipMark) continue;
        uint32_t d = to[i];
        uint32_t rb = Div255Lanes((s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * inverse);
        uint32_t g = Div255Lanes(((s >> 8) & 0xFFu) * a + ((d >> 8) & 0xFFu) * inverse);
        to[i] = rb | g << 8;
    }
}

// (source alpha, one): s * a / 255 added to d, saturating.
static inline void BlendRowAlphaAdd(uint32_t *to, const uint32_t *from, int count, int alpha)
{
    uint32_t a = uint32_t(alpha);
    for (int i = 0; i < count; ++i) {
        uint32_t s = from[i];
        if (s & SkipMark) continue;
        uint32_t scaled = Div255Lanes((s & 0x00FF00FFu) * a) | Div255Lanes(((s >> 8) & 0xFFu) * a) << 8;
        to[i] = AddSaturated(scaled, to[i]);
    }
}

#if defined(__SSE2__)
// The same three blends four pixels at a time. Each byte channel is widened to a 16-bit
// lane, where s * a + d * (255 - a) (at most 255 * 255) fits, and narrowed back.

static inline __m128i Load4(const uint32_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
static inline void Store4(uint32_t *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }

// All ones in the lanes holding SkipMark (its top bit copied down), zero elsewhere.
static inline __m128i SkipLanes(__m128i s) { return _mm_srai_epi32(s, 31); }

// The new colour (fourth byte cleared) where the source is drawn, the old pixel where not.
static inline __m128i KeepSkipped(__m128i skip, __m128i d, __m128i colour)
{
    colour = _mm_and_si128(colour, _mm_set1_epi32(0x00FFFFFF));
    return _mm_or_si128(_mm_and_si128(skip, d), _mm_andnot_si128(skip, colour));
}

// Rounded x / 255 in each 16-bit lane, as Div255Lanes: with t = x + 128 (below 65536 for
// x up to 255 * 255), (t * 257) >> 16 is the same whole number as (t + t / 256) / 256.
static inline __m128i Div255Rounded(__m128i t) { return _mm_mulhi_epu16(t, _mm_set1_epi16(257)); }
static inline __m128i Div255(__m128i x) { return Div255Rounded(_mm_add_epi16(x, _mm_set1_epi16(128))); }

static inline void BlendRowAddVector(uint32_t *to, const uint32_t *from, int count, int alpha)
{
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i s = Load4(from + i), d = Load4(to + i);
        // A skipped lane's SkipMark saturates only the fourth byte, which is then dropped.
        Store4(to + i, KeepSkipped(SkipLanes(s), d, _mm_adds_epu8(s, d)));
    }
    BlendRowAdd(to + i, from + i, count - i, alpha);
}

static inline void BlendRowAlphaVector(uint32_t *to, const uint32_t *from, int count, int alpha)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_set1_epi16(short(alpha)), inverse = _mm_set1_epi16(short(255 - alpha));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i s = Load4(from + i), d = Load4(to + i);
        __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), a),
                                    _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inverse));
        __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), a),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inverse));
        __m128i mixed = _mm_packus_epi16(Div255(low), Div255(high));
        Store4(to + i, KeepSkipped(SkipLanes(s), d, mixed));
    }
    BlendRowAlpha(to + i, from + i, count - i, alpha);
}

static inline void BlendRowAlphaAddVector(uint32_t *to, const uint32_t *from, int count, int alpha)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_set1_epi16(short(alpha));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i s = Load4(from + i), d = Load4(to + i);
        __m128i low = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), a));
        __m128i high = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), a));
        __m128i sum = _mm_adds_epu8(_mm_packus_epi16(low, high), d);
        Store4(to + i, KeepSkipped(SkipLanes(s), d, sum));
    }
    BlendRowAlphaAdd(to + i, from + i, count - i, alpha);
}
#endif

// A blend over a rectangle: `rows` rows of `count` pixels, each row of the buffer `toPitch`
// pixels after the one before and each row of samples `fromPitch` after its predecessor.
// One call per quad; the row loop is inlined into it.
using BlendRectProc = void (*)(uint32_t *to, int64_t toPitch, const uint32_t *from, int64_t fromPitch,
                               int count, int rows, int alpha);

template <void Row(uint32_t *, const uint32_t *, int, int)>
static void BlendRect(uint32_t *to, int64_t toPitch, const uint32_t *from, int64_t fromPitch, int count,
                      int rows, int alpha)
{
    for (int r = 0; r < rows; ++r, to += toPitch, from += fromPitch) Row(to, from, count, alpha);
}

template <int SF>
static BlendRectProc PickBlendRect(int destination)
{
    switch (destination) {
    case 1: return BlendRect<BlendRow<SF, 1>>;
    case 2: return BlendRect<BlendRow<SF, 2>>;
    case 3: return BlendRect<BlendRow<SF, 3>>;
    case 4: return BlendRect<BlendRow<SF, 4>>;
    case 5: return BlendRect<BlendRow<SF, 5>>;
    case 6: return BlendRect<BlendRow<SF, 6>>;
    case 7: return BlendRect<BlendRow<SF, 7>>;
    case 8: return BlendRect<BlendRow<SF, 8>>;
    case 9: return BlendRect<BlendRow<SF, 9>>;
    default: return BlendRect<BlendRow<SF, 10>>;
    }
}

static BlendRectProc PickBlendRect(int source, int destination)
{
    bool add = source == BlendOne && FactorIsOne(destination);
    bool alpha = source == BlendSourceAlpha && destination == BlendInverseSourceAlpha;
    bool alphaAdd = source == BlendSourceAlpha && FactorIsOne(destination);
#if defined(__SSE2__)
    if (QuadVectorCode) {
        if (add) return BlendRect<BlendRowAddVector>;
        if (alpha) return BlendRect<BlendRowAlphaVector>;
        if (alphaAdd) return BlendRect<BlendRowAlphaAddVector>;
    }
#endif
    if (add) return BlendRect<BlendRowAdd>;
    if (alpha) return BlendRect<BlendRowAlpha>;
    if (alphaAdd) return BlendRect<BlendRowAlphaAdd>;
    switch (source) {
    case 1: return PickBlendRect<1>(destination);
    case 2: return PickBlendRect<2>(destination);
    case 3: return PickBlendRect<3>(destination);
    case 4: return PickBlendRect<4>(destination);
    case 5: return PickBlendRect<5>(destination);
    case 6: return PickBlendRect<6>(destination);
    case 7: return PickBlendRect<7>(destination);
    case 8: return PickBlendRect<8>(destination);
    case 9: return PickBlendRect<9>(destination);
    default: return PickBlendRect<10>(destination);
    }
}

// ---------------------------------------------------------------------------------------
// Sampling
// ---------------------------------------------------------------------------------------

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
#if defined(__SSE2__)
    if (QuadVectorCode) {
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

#if defined(__SSE2__) && defined(__x86_64__)
#pragma GCC push_options
#pragma GCC target("avx2")

// The vertical pass (MixColumns below) eight columns a step with AVX2, from column t on as
// far as whole steps reach hi; gives the column after the last one done.
static int MixColumnsWide(const uint32_t *row0, const uint32_t *row1, int fy, int t, int hi, uint32_t *mixed)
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

#pragma GCC pop_options
#endif

// The vertical pass over texel columns lo..hi of two texel rows at weight fy. Column t's
// colour goes to mixed[2t] and its weight left to mixed[2t + 1], so the horizontal pass
// finds a tap's two columns in four neighbouring words. The vector loop also marks the
// columns that have a say in LiveColumns.
static void MixColumns(const uint32_t *row0, const uint32_t *row1, int fy, int lo, int hi, uint32_t *mixed)
{
    int t = lo;
#if defined(__SSE2__)
    if (QuadVectorCode) {
        LiveColumnsFrom = lo;
        LiveColumns.assign(size_t((hi - lo + 1) / 64 + 2), 0);
        // Four columns a step, without branches: the masks say which texels are not black.
        const __m128i zero = _mm_setzero_si128(), colourBits = _mm_set1_epi32(0x00FFFFFF);
        const __m128i topWeight = _mm_set1_epi32(256 - fy), bottomWeight = _mm_set1_epi32(fy);
        const __m128i keepTop = _mm_set1_epi16(short(256 - fy)), takeBottom = _mm_set1_epi16(short(fy));
        const __m128i round = _mm_set1_epi16(128);
        const __m128i bottomCounts = fy ? _mm_set1_epi32(-1) : zero;   // fy 0: the bottom row has no say
#if defined(__x86_64__)
        if (QuadWideCode) t = MixColumnsWide(row0, row1, fy, t, hi, mixed);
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
#if defined(__SSE2__)
        if (QuadVectorCode && left) MarkLiveColumns(t, 1);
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
static void PrepareTaps(int i0, int count, int width, int tw, int j0, int rows, int height, int th,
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

// Runs of pixels of the last sampled row that may draw, as [start, end) pairs: the pixels
// between runs are all skipped, and a blend need not visit them.
static std::vector<int> LiveRuns;

static inline void AddLiveRun(int from, int to)
{
    if (from >= to) return;
    if (!LiveRuns.empty() && LiveRuns.back() == from) LiveRuns.back() = to;
    else {
        LiveRuns.push_back(from);
        LiveRuns.push_back(to);
    }
}

#if defined(__SSE2__)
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

#if defined(__x86_64__)
#pragma GCC push_options
#pragma GCC target("avx2")

// MixAcrossFour for pixels i .. stop - 1 eight at a time with AVX2, as far as whole steps
// reach; gives the pixel after the last one done. The four loads of pixels k and k + 4
// share a register, one in each 128-bit half, and every step after them stays within its
// half, so each half does just what MixAcrossFour does for its four pixels.
static int MixAcrossWide(const uint32_t *mixed, const int32_t *first, const int32_t *weight, int i, int stop,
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

#pragma GCC pop_options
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
#if defined(__SSE2__)
    if (QuadVectorCode && from < to) {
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
#if defined(__x86_64__)
            if (QuadWideCode) i = MixAcrossWide(mixed, first, weight, i, stop, out);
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

// How a quad samples its texture.
enum SampleMode { SampleNearest = 0, SampleBilinear = 1, SampleExact = 2 };

// Quad row j0 + r, columns i0 .. i0 + count - 1, into out (after PrepareTaps for that cut).
// LiveRuns then holds the runs of pixels that may draw.
static void SampleRow(const PixelBuffer &texture, SampleMode mode, int i0, int j0, int r, int count,
                      uint32_t *out)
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

// ---------------------------------------------------------------------------------------
// Sampled small quads
// ---------------------------------------------------------------------------------------

// Quads of up to this many pixels are sampled whole and kept (at most 16 KiB each).
static constexpr int64_t CachedQuadPixels = 64 * 64;

// One sampled quad: width x height source pixels (SkipMark where nothing is drawn) of the
// texture as it was at `version`.
struct SampledQuad {
    const PixelBuffer *texture = nullptr;
    uint64_t version = 0;   // 0: empty
    int width = 0, height = 0;
    SampleMode mode = SampleNearest;
    uint64_t lastUse = 0;
    std::vector<uint32_t> pixels;
    // The samples made ready for the alpha blend at one alpha (-1: not made), and the
    // alpha of the draw before (they are made when two draws in a row share an alpha).
    int preparedAlpha = -1, previousAlpha = -1;
    std::vector<uint16_t> preparedAlphaBlend;
    // The samples made ready for the adding blends, or empty.
    std::vector<uint32_t> preparedAdd;
};

// A small set-associative table: a key may sit in any of the ways of its set, and a new
// key takes the way of the set used longest ago.
static constexpr int SampleSets = 64, SampleWays = 4;
static SampledQuad SampleCache[SampleSets][SampleWays];
static uint64_t SampleClock = 0;

// The entry the last draw used: runs of equal quads skip the table's look-up. It is only
// ever compared field by field, so an entry taken over by another quad is simply missed.
static SampledQuad *LastSampled = &SampleCache[0][0];

static void ClearSampleCache()
{
    for (auto &set : SampleCache)
        for (SampledQuad &entry : set) entry = SampledQuad{};
    SampleClock = 0;
}

static inline bool SampledQuadIs(const SampledQuad &entry, const PixelBuffer &texture, int width, int height,
                                 SampleMode mode)
{
    return entry.version == texture.version && entry.texture == &texture && entry.width == width &&
           entry.height == height && entry.mode == mode;
}

// The whole quad sampled from the texture as it is now: from the cache, or sampled into it.
static SampledQuad &SampledEntry(const PixelBuffer &texture, int width, int height, SampleMode mode)
{
    if (SampledQuadIs(*LastSampled, texture, width, height, mode)) return *LastSampled;
    // Versions never repeat, so the version alone names the texture's present pixels.
    uint64_t key = texture.version * 0x9E3779B97F4A7C15ull + uint64_t(width) * 0xC2B2AE3D27D4EB4Full +
                   uint64_t(height) * 0x165667B19E3779F9ull + uint64_t(mode);
    SampledQuad *set = SampleCache[(key >> 32) % SampleSets];
    SampledQuad *oldest = &set[0];
    for (int way = 0; way < SampleWays; ++way) {
        SampledQuad &entry = set[way];
        if (SampledQuadIs(entry, texture, width, height, mode)) {
            entry.lastUse = ++SampleClock;
            LastSampled = &entry;
            return entry;
        }
        if (entry.lastUse < oldest->lastUse) oldest = &entry;
    }
    SampledQuad &entry = *oldest;
    entry.texture = &texture;
    entry.version = texture.version;
    entry.width = width;
    entry.height = height;
    entry.mode = mode;
    entry.lastUse = ++SampleClock;
    entry.pixels.resize(size_t(width) * size_t(height));
    entry.preparedAlpha = entry.previousAlpha = -1;
    entry.preparedAdd.clear();
    if (mode != SampleExact)
        PrepareTaps(0, width, width, texture.width, 0, height, height, texture.height, mode == SampleBilinear);
    for (int r = 0; r < height; ++r) SampleRow(texture, mode, 0, 0, r, width, entry.pixels.data() + size_t(r) * width);
    LastSampled = &entry;
    return entry;
}

#if defined(__SSE2__)
// Kept samples made ready for the two blends the scenes draw their dots with, so that a
// dot costs little more than its loads and stores. Only quads up to this size get them.
static constexpr int64_t PreparedQuadPixels = 32 * 32;

// The alpha blend at alpha a as one multiply-add per channel: out = (d * m + k) / 255,
// rounded, with m = 255 - a, k = s * a + 128 where the quad draws, the same for the
// fourth byte with s = 0 and m = 0 (giving 0), and m = 255, k = 128 where it draws
// nothing (giving d back). d * m + k stays below 65536. The multipliers of all pixels
// come first, four to a pixel, then the addends.
static void PrepareAlphaBlend(SampledQuad &entry, int alpha)
{
    size_t n = entry.pixels.size();
    entry.preparedAlphaBlend.resize(8 * n);
    uint16_t *m = entry.preparedAlphaBlend.data(), *k = m + 4 * n;
    for (size_t p = 0; p < n; ++p, m += 4, k += 4) {
        uint32_t s = entry.pixels[p];
        bool skip = s & SkipMark;
        for (int c = 0; c < 4; ++c) {
            m[c] = uint16_t(skip ? 255 : c == 3 ? 0 : 255 - alpha);
            k[c] = uint16_t(skip || c == 3 ? 128 : (s >> (8 * c) & 255) * uint32_t(alpha) + 128);
        }
    }
    entry.preparedAlpha = alpha;
}

// The adding blends as a saturating add of the sample (0 where the quad draws nothing),
// then a mask that clears the fourth byte where it draws and keeps it where it does not.
// The masks of all pixels follow their samples.
static void PrepareAdd(SampledQuad &entry)
{
    size_t n = entry.pixels.size();
    entry.preparedAdd.resize(2 * n);
    for (size_t p = 0; p < n; ++p) {
        uint32_t s = entry.pixels[p];
        bool skip = s & SkipMark;
        entry.preparedAdd[p] = skip ? 0 : s;
        entry.preparedAdd[n + p] = skip ? 0xFFFFFFFFu : 0x00FFFFFFu;
    }
}

// A rectangle of the prepared alpha blend: `rows` rows of `count` pixels starting at pixel
// `first` of the kept quad, `pitch` pixels a row.
static inline void BlendPreparedAlphaFour(uint32_t *to, const uint16_t *m, const uint16_t *k)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i *mi = reinterpret_cast<const __m128i *>(m), *ki = reinterpret_cast<const __m128i *>(k);
    __m128i d = Load4(to);
    __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_loadu_si128(mi)), _mm_loadu_si128(ki));
    __m128i high =
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_loadu_si128(mi + 1)), _mm_loadu_si128(ki + 1));
    Store4(to, _mm_packus_epi16(Div255Rounded(low), Div255Rounded(high)));
}

static void BlendPreparedAlpha(uint32_t *to, int64_t toPitch, const SampledQuad &entry, int64_t first,
                               int64_t pitch, int count, int rows)
{
    const int64_t n = int64_t(entry.pixels.size());
    const uint16_t *m = entry.preparedAlphaBlend.data() + 4 * first, *k = m + 4 * n;
    if (count == 8) {   // the dots' size, whole
        for (int r = 0; r < rows; ++r, to += toPitch, m += 4 * pitch, k += 4 * pitch) {
            BlendPreparedAlphaFour(to, m, k);
            BlendPreparedAlphaFour(to + 4, m + 16, k + 16);
        }
        return;
    }
    for (int r = 0; r < rows; ++r, to += toPitch, m += 4 * pitch, k += 4 * pitch) {
        int i = 0;
        for (; i + 4 <= count; i += 4) BlendPreparedAlphaFour(to + i, m + 4 * i, k + 4 * i);
        for (; i < count; ++i) {
            uint32_t d = to[i], out = 0;
            for (int c = 0; c < 4; ++c) {
                uint32_t t = (d >> (8 * c) & 255) * m[4 * i + c] + k[4 * i + c];
                out |= ((t * 257) >> 16) << (8 * c);
            }
            to[i] = out;
        }
    }
}

static void BlendPreparedAdd(uint32_t *to, int64_t toPitch, const SampledQuad &entry, int64_t first, int64_t pitch,
                             int count, int rows)
{
    const int64_t n = int64_t(entry.pixels.size());
    const uint32_t *s = entry.preparedAdd.data() + first, *mask = s + n;
    for (int r = 0; r < rows; ++r, to += toPitch, s += pitch, mask += pitch) {
        int i = 0;
        for (; i + 4 <= count; i += 4)
            Store4(to + i, _mm_and_si128(_mm_adds_epu8(Load4(s + i), Load4(to + i)), Load4(mask + i)));
        for (; i < count; ++i) to[i] = AddSaturated(s[i], to[i]) | (to[i] & mask[i] & 0xFF000000u);
    }
}

#endif

#if defined(__SSE2__) && defined(__x86_64__)
// The prepared blends eight pixels at a time, where the CPU has AVX2 (QuadWideCode); the
// same arithmetic as the four-pixel steps, which take what is left of each row.
#pragma GCC push_options
#pragma GCC target("avx2")

// Pixels to[0..7] with their multipliers m[0..31] and addends k[0..31].
static inline void BlendPreparedAlphaEight(uint32_t *to, const uint16_t *m, const uint16_t *k)
{
    const __m256i scale = _mm256_set1_epi16(257);
    // Pixels 0..3 and 4..7, each channel widened to 16 bits.
    __m256i d0 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(to)));
    __m256i d1 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(to + 4)));
    const __m256i *mi = reinterpret_cast<const __m256i *>(m), *ki = reinterpret_cast<const __m256i *>(k);
    __m256i t0 = _mm256_add_epi16(_mm256_mullo_epi16(d0, _mm256_loadu_si256(mi)), _mm256_loadu_si256(ki));
    __m256i t1 = _mm256_add_epi16(_mm256_mullo_epi16(d1, _mm256_loadu_si256(mi + 1)), _mm256_loadu_si256(ki + 1));
    // Packing works within 128-bit halves: pixels 0, 1, 4, 5, 2, 3, 6, 7, then put in order.
    __m256i out = _mm256_packus_epi16(_mm256_mulhi_epu16(t0, scale), _mm256_mulhi_epu16(t1, scale));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(to), _mm256_permute4x64_epi64(out, 0xD8));
}

static void BlendPreparedAlphaWide(uint32_t *to, int64_t toPitch, const SampledQuad &entry, int64_t first,
                                   int64_t pitch, int count, int rows)
{
    const int64_t n = int64_t(entry.pixels.size());
    const uint16_t *m = entry.preparedAlphaBlend.data() + 4 * first, *k = m + 4 * n;
    if (count == 8) {   // the dots' size, whole: one step a row
        for (int r = 0; r < rows; ++r, to += toPitch, m += 4 * pitch, k += 4 * pitch) BlendPreparedAlphaEight(to, m, k);
        return;
    }
    for (int r = 0; r < rows; ++r, to += toPitch, m += 4 * pitch, k += 4 * pitch) {
        int i = 0;
        for (; i + 8 <= count; i += 8) BlendPreparedAlphaEight(to + i, m + 4 * i, k + 4 * i);
        if (i < count) BlendPreparedAlpha(to + i, 0, entry, first + int64_t(r) * pitch + i, pitch, count - i, 1);
    }
}

static void BlendPreparedAddWide(uint32_t *to, int64_t toPitch, const SampledQuad &entry, int64_t first,
                                 int64_t pitch, int count, int rows)
{
    const int64_t n = int64_t(entry.pixels.size());
    const uint32_t *s = entry.preparedAdd.data() + first, *mask = s + n;
    for (int r = 0; r < rows; ++r, to += toPitch, s += pitch, mask += pitch) {
        int i = 0;
        for (; i + 8 <= count; i += 8) {
            __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(to + i));
            __m256i sum = _mm256_adds_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i)), d);
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + i),
                                _mm256_and_si256(sum, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(mask + i))));
        }
        if (i < count) BlendPreparedAdd(to + i, 0, entry, first + int64_t(r) * pitch + i, pitch, count - i, 1);
    }
}

#pragma GCC pop_options
#endif

// How a kept quad is blended: through its prepared samples, or by the general blends.
enum KeptBlend { KeptGeneral, KeptPreparedAlpha, KeptPreparedAdd };

// The way for the next `draws` draws of a kept quad (a scene's run of dots is many), making
// its prepared samples when they will be used: for the alpha blend, when at least two draws
// in a row share the alpha.
static KeptBlend ChooseKeptBlend(SampledQuad &entry, int alpha, int draws)
{
#if defined(__SSE2__)
    if (!QuadVectorCode || int64_t(entry.pixels.size()) > PreparedQuadPixels) return KeptGeneral;
    int sf = QuadSourceFactor, df = QuadDestinationFactor;
    if (sf == BlendSourceAlpha && df == BlendInverseSourceAlpha) {
        if (entry.preparedAlpha != alpha) {
            bool again = draws > 1 || entry.previousAlpha == alpha;
            entry.previousAlpha = alpha;
            if (!again) return KeptGeneral;
            PrepareAlphaBlend(entry, alpha);
        }
        return KeptPreparedAlpha;
    }
    if (sf == BlendOne && FactorIsOne(df)) {
        if (entry.preparedAdd.empty()) PrepareAdd(entry);
        return KeptPreparedAdd;
    }
#else
    (void)entry, (void)alpha, (void)draws;
#endif
    return KeptGeneral;
}

// Quad pixels from `first` on (rows of `count` from the quad's row `first` is in) onto the
// buffer at `to`.
static inline void BlendKept(KeptBlend how, BlendRectProc blend, const SampledQuad &entry, uint32_t *to,
                             int64_t toPitch, int64_t first, int count, int rows, int alpha)
{
#if defined(__SSE2__) && defined(__x86_64__)
    if (QuadWideCode && how == KeptPreparedAlpha)
        return BlendPreparedAlphaWide(to, toPitch, entry, first, entry.width, count, rows);
    if (QuadWideCode && how == KeptPreparedAdd)
        return BlendPreparedAddWide(to, toPitch, entry, first, entry.width, count, rows);
#endif
#if defined(__SSE2__)
    if (how == KeptPreparedAlpha) return BlendPreparedAlpha(to, toPitch, entry, first, entry.width, count, rows);
    if (how == KeptPreparedAdd) return BlendPreparedAdd(to, toPitch, entry, first, entry.width, count, rows);
#endif
    blend(to, toPitch, entry.pixels.data() + first, entry.width, count, rows, alpha);
}

// ---------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------

// How a quad of that size samples its texture.
static inline SampleMode SampleModeOf(const QuadSlot &q)
{
    return q.width == q.texture->width && q.height == q.texture->height ? SampleExact   // both filters copy texels 1:1
           : QuadFiltering                                              ? SampleBilinear
                                                                        : SampleNearest;
}

// A small quad from a texture that cannot change under it is blended from its kept samples.
// (A quad drawn into its own texture, or from one that painting is open on, is sampled
// afresh row by row, each row seeing what the rows before it drew.)
static inline bool DrawsKept(const QuadSlot &q, const PixelSurface &target)
{
    return int64_t(q.width) * q.height <= CachedQuadPixels && q.texture->pixels != target.pixels &&
           !PaintOpenOnBuffer(*q.texture);
}

// The quad's rectangle at (x, y) cut to the buffer: quad pixels i0.., j0.., `count` columns
// and `rows` rows of them, drawn from buffer pixel `to` on. False when nothing is left.
struct QuadCut {
    int i0, j0, count, rows;
    uint32_t *to;
};
static inline bool CutQuad(const QuadSlot &q, const PixelSurface &target, int x, int y, QuadCut *cut)
{
    int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(int64_t(x) + q.width, target.width);
    int64_t bottom = std::min<int64_t>(int64_t(y) + q.height, target.height);
    if (right <= left || bottom <= top) return false;
    cut->i0 = int(left - x);
    cut->j0 = int(top - y);
    cut->count = int(right - left);
    cut->rows = int(bottom - top);
    cut->to = target.pixels + top * target.pitch + left;
    return true;
}

void DrawQuad(int quad, int x, int y, int alpha)
{
    if (!QuadBatchOpen || !SlotInRange(quad)) return;
    const QuadSlot &q = Quads[quad];
    PixelSurface target;
    if (!q.texture || q.width <= 0 || q.height <= 0 || !DrawingBuffer(&target)) return;
    alpha = std::clamp(alpha, 0, 255);
    QuadCut cut;
    if (!CutQuad(q, target, x, y, &cut)) return;
    const PixelBuffer &texture = *q.texture;
    SampleMode mode = SampleModeOf(q);

    if (DrawsKept(q, target)) {
        SampledQuad &entry = SampledEntry(texture, q.width, q.height, mode);
        KeptBlend how = ChooseKeptBlend(entry, alpha, 1);
        BlendRectProc blend = how == KeptGeneral ? PickBlendRect(QuadSourceFactor, QuadDestinationFactor) : nullptr;
        BlendKept(how, blend, entry, cut.to, target.pitch, int64_t(cut.j0) * q.width + cut.i0, cut.count, cut.rows,
                  alpha);
        return;
    }

    BlendRectProc blend = PickBlendRect(QuadSourceFactor, QuadDestinationFactor);
    static std::vector<uint32_t> sampled;
    sampled.resize(size_t(cut.count));
    if (mode != SampleExact)
        PrepareTaps(cut.i0, cut.count, q.width, texture.width, cut.j0, cut.rows, q.height, texture.height,
                    mode == SampleBilinear);
    uint32_t *to = cut.to;
    for (int r = 0; r < cut.rows; ++r, to += target.pitch) {
        SampleRow(texture, mode, cut.i0, cut.j0, r, cut.count, sampled.data());
        for (size_t k = 0; k < LiveRuns.size(); k += 2)
            blend(to + LiveRuns[k], 0, sampled.data() + LiveRuns[k], 0, LiveRuns[k + 1] - LiveRuns[k], 1, alpha);
    }
}

void DrawQuadsAt(int quad, const int32_t *corners, int count, int alpha)
{
    if (!corners || count <= 0 || !QuadBatchOpen || !SlotInRange(quad)) return;
    const QuadSlot &q = Quads[quad];
    PixelSurface target;
    if (!q.texture || q.width <= 0 || q.height <= 0 || !DrawingBuffer(&target)) return;
    if (!DrawsKept(q, target)) {
        for (int n = 0; n < count; ++n) DrawQuad(quad, corners[2 * n], corners[2 * n + 1], alpha);
        return;
    }
    // The buffer, the quad and its kept samples stay as they are through the run: the
    // draws only write to the buffer, which is not the texture.
    alpha = std::clamp(alpha, 0, 255);
    SampledQuad &entry = SampledEntry(*q.texture, q.width, q.height, SampleModeOf(q));
    KeptBlend how = ChooseKeptBlend(entry, alpha, count);
    BlendRectProc blend = how == KeptGeneral ? PickBlendRect(QuadSourceFactor, QuadDestinationFactor) : nullptr;
    QuadCut cut;
    for (int n = 0; n < count; ++n) {
        if (!CutQuad(q, target, corners[2 * n], corners[2 * n + 1], &cut)) continue;
        BlendKept(how, blend, entry, cut.to, target.pitch, int64_t(cut.j0) * q.width + cut.i0, cut.count, cut.rows,
                  alpha);
    }
}
