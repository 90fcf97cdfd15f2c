// draw_quad_blend.cpp - blending a rectangle of sampled quad pixels into the drawing buffer.
//
// Called by draw_quad.cpp (DrawQuad and DrawQuadsAt, through PickBlendRect) and by
// draw_quad_cache.cpp (kept quads without prepared samples). Per channel
//     out = min(255, source * sourceFactor + destination * destinationFactor)
// with factors in 0..255 standing for 0..1; the source alpha is the alpha given to DrawQuad,
// and the drawing buffer has no alpha, so destination alpha reads as 255. Every blend has a
// plain form; the three the scenes use most (adding, alpha, alpha added) also take four
// pixels at a time with SSE2, with the very same arithmetic.
#include "platform/display/draw_quad.h"

// Factors that are a plain 0 or 1 whatever the pixels are (destination alpha is always 255;
// FactorIsOne is in draw_quad.h).
static constexpr bool FactorIsZero(int f) {
    return f == BlendZero || f == BlendInverseDestinationAlpha;
}
static constexpr bool FactorIsFixed(int f) { return FactorIsOne(f) || FactorIsZero(f); }

// The factor (0..255) for one channel, given that channel of source and destination.
template <int F>
static inline int FactorValue(int source, int destination, int alpha) {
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
static inline int BlendChannel(int s, int d, int alpha) {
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
static void BlendRow(uint32_t *to, const uint32_t *from, int count, int alpha) {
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

// The common blends, two channels at a time (Div255Lanes and AddSaturated, draw_quad.h).

// (one, one) and (one, destination alpha): a saturating add.
static inline void BlendRowAdd(uint32_t *to, const uint32_t *from, int count, int) {
    for (int i = 0; i < count; ++i)
        if (!(from[i] & SkipMark)) to[i] = AddSaturated(from[i], to[i]);
}

// (source alpha, inverse source alpha): s * a / 255 + d * (255 - a) / 255, rounded once.
static inline void BlendRowAlpha(uint32_t *to, const uint32_t *from, int count, int alpha) {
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
static inline void BlendRowAlphaAdd(uint32_t *to, const uint32_t *from, int count, int alpha) {
    uint32_t a = uint32_t(alpha);
    for (int i = 0; i < count; ++i) {
        uint32_t s = from[i];
        if (s & SkipMark) continue;
        uint32_t scaled = Div255Lanes((s & 0x00FF00FFu) * a) | Div255Lanes(((s >> 8) & 0xFFu) * a)
                                                                   << 8;
        to[i] = AddSaturated(scaled, to[i]);
    }
}

#if VELK_X86_TIERS
// The same three blends four pixels at a time. Each byte channel is widened to a 16-bit
// lane, where s * a + d * (255 - a) (at most 255 * 255) fits, and narrowed back.

// All ones in the lanes holding SkipMark (its top bit copied down), zero elsewhere.
static inline __m128i SkipLanes(__m128i s) { return _mm_srai_epi32(s, 31); }

// The new colour (fourth byte cleared) where the source is drawn, the old pixel where not.
static inline __m128i KeepSkipped(__m128i skip, __m128i d, __m128i colour) {
    colour = _mm_and_si128(colour, _mm_set1_epi32(0x00FFFFFF));
    return _mm_or_si128(_mm_and_si128(skip, d), _mm_andnot_si128(skip, colour));
}

// Rounded x / 255 in each 16-bit lane (Div255Rounded, draw_quad.h).
static inline __m128i Div255(__m128i x) {
    return Div255Rounded(_mm_add_epi16(x, _mm_set1_epi16(128)));
}

static inline void BlendRowAddVector(uint32_t *to, const uint32_t *from, int count, int alpha) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i s = Load4(from + i), d = Load4(to + i);
        // A skipped lane's SkipMark saturates only the fourth byte, which is then dropped.
        Store4(to + i, KeepSkipped(SkipLanes(s), d, _mm_adds_epu8(s, d)));
    }
    BlendRowAdd(to + i, from + i, count - i, alpha);
}

static inline void BlendRowAlphaVector(uint32_t *to, const uint32_t *from, int count, int alpha) {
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

static inline void BlendRowAlphaAddVector(uint32_t *to, const uint32_t *from, int count,
                                          int alpha) {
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

// A blend over a rectangle (BlendRectProc): the row loop is inlined into it.
template <void Row(uint32_t *, const uint32_t *, int, int)>
static void BlendRect(uint32_t *to, int64_t toPitch, const uint32_t *from, int64_t fromPitch,
                      int count, int rows, int alpha) {
    for (int r = 0; r < rows; ++r, to += toPitch, from += fromPitch) Row(to, from, count, alpha);
}

template <int SF>
static BlendRectProc PickBlendRect(int destination) {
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

BlendRectProc PickBlendRect(int source, int destination) {
    bool add = source == BlendOne && FactorIsOne(destination);
    bool alpha = source == BlendSourceAlpha && destination == BlendInverseSourceAlpha;
    bool alphaAdd = source == BlendSourceAlpha && FactorIsOne(destination);
#if VELK_X86_TIERS
    if (QuadTier >= Sse2Tier) {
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
