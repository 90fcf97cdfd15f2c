// draw_quad_cache.cpp - the quad cache: small quads sampled whole and kept, and their
// samples made ready for the common blends.
//
// Called by draw_quad.cpp for every quad of up to CachedQuadPixels pixels whose texture
// cannot change under it (the scenes' dots and particles). A kept quad is named by its
// texture's version, its size and its sampling, so the thousands of equal dots of a frame
// are sampled once and then only blended; every write that may reach a texture gives it a
// new version first (see PixelBuffer). Kept quads drawn again and again also keep their
// samples made ready for the alpha blend or the adding blends, so a dot is little more than
// loads, a multiply-add and stores: four pixels a step with SSE2, eight with AVX2.
#include "platform/display/draw_quad.h"

// A small set-associative table: a key may sit in any of the ways of its set, and a new
// key takes the way of the set used longest ago.
static constexpr int SampleSets = 64, SampleWays = 4;
static SampledQuad SampleCache[SampleSets][SampleWays];
static uint64_t SampleClock = 0;

// The entry the last draw used: runs of equal quads skip the table's look-up. It is only
// ever compared field by field, so an entry taken over by another quad is simply missed.
static SampledQuad *LastSampled = &SampleCache[0][0];

void ClearSampleCache() {
    for (auto &set : SampleCache)
        for (SampledQuad &entry : set) entry = SampledQuad{};
    SampleClock = 0;
}

static inline bool SampledQuadIs(const SampledQuad &entry, const PixelBuffer &texture, int width,
                                 int height, SampleMode mode) {
    return entry.version == texture.version && entry.texture == &texture && entry.width == width &&
           entry.height == height && entry.mode == mode;
}

// The whole quad sampled from the texture as it is now: from the cache, or sampled into it.
SampledQuad &SampledEntry(const PixelBuffer &texture, int width, int height, SampleMode mode) {
    if (SampledQuadIs(*LastSampled, texture, width, height, mode)) return *LastSampled;
    // Versions never repeat, so the version alone names the texture's present pixels.
    uint64_t key = texture.version * 0x9E3779B97F4A7C15ull +
                   uint64_t(width) * 0xC2B2AE3D27D4EB4Full +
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
        PrepareTaps(0, width, width, texture.width, 0, height, height, texture.height,
                    mode == SampleBilinear);
    for (int r = 0; r < height; ++r)
        SampleRow(texture, mode, 0, 0, r, width, entry.pixels.data() + size_t(r) * width);
    LastSampled = &entry;
    return entry;
}

#if VELK_X86_TIERS
// Kept samples made ready for the two blends the scenes draw their dots with, so that a
// dot costs little more than its loads and stores. Only quads up to this size get them.
static constexpr int64_t PreparedQuadPixels = 32 * 32;

// The alpha blend at alpha a as one multiply-add per channel: out = (d * m + k) / 255,
// rounded, with m = 255 - a, k = s * a + 128 where the quad draws, the same for the
// fourth byte with s = 0 and m = 0 (giving 0), and m = 255, k = 128 where it draws
// nothing (giving d back). d * m + k stays below 65536. The multipliers of all pixels
// come first, four to a pixel, then the addends.
static void PrepareAlphaBlend(SampledQuad &entry, int alpha) {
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
static void PrepareAdd(SampledQuad &entry) {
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
static inline void BlendPreparedAlphaFour(uint32_t *to, const uint16_t *m, const uint16_t *k) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i *mi = reinterpret_cast<const __m128i *>(m),
                  *ki = reinterpret_cast<const __m128i *>(k);
    __m128i d = Load4(to);
    __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_loadu_si128(mi)),
                                _mm_loadu_si128(ki));
    __m128i high =
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_loadu_si128(mi + 1)),
                      _mm_loadu_si128(ki + 1));
    Store4(to, _mm_packus_epi16(Div255Rounded(low), Div255Rounded(high)));
}

static void BlendPreparedAlpha(uint32_t *to, int64_t toPitch, const SampledQuad &entry,
                               int64_t first, int64_t pitch, int count, int rows) {
    const int64_t n = int64_t(entry.pixels.size());
    const uint16_t *m = entry.preparedAlphaBlend.data() + 4 * first, *k = m + 4 * n;
    if (count == 8) {  // the dots' size, whole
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

static void BlendPreparedAdd(uint32_t *to, int64_t toPitch, const SampledQuad &entry, int64_t first,
                             int64_t pitch, int count, int rows) {
    const int64_t n = int64_t(entry.pixels.size());
    const uint32_t *s = entry.preparedAdd.data() + first, *mask = s + n;
    for (int r = 0; r < rows; ++r, to += toPitch, s += pitch, mask += pitch) {
        int i = 0;
        for (; i + 4 <= count; i += 4)
            Store4(to + i,
                   _mm_and_si128(_mm_adds_epu8(Load4(s + i), Load4(to + i)), Load4(mask + i)));
        for (; i < count; ++i) to[i] = AddSaturated(s[i], to[i]) | (to[i] & mask[i] & 0xFF000000u);
    }
}

#endif

#if VELK_X86_TIERS
// The prepared blends eight pixels at a time, in the AVX2 tier (QuadTier); the
// same arithmetic as the four-pixel steps, which take what is left of each row.
// Pixels to[0..7] with their multipliers m[0..31] and addends k[0..31].
VELK_AVX2 static inline void BlendPreparedAlphaEight(uint32_t *to, const uint16_t *m,
                                                     const uint16_t *k) {
    const __m256i scale = _mm256_set1_epi16(257);
    // Pixels 0..3 and 4..7, each channel widened to 16 bits.
    __m256i d0 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(to)));
    __m256i d1 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(to + 4)));
    const __m256i *mi = reinterpret_cast<const __m256i *>(m),
                  *ki = reinterpret_cast<const __m256i *>(k);
    __m256i t0 =
        _mm256_add_epi16(_mm256_mullo_epi16(d0, _mm256_loadu_si256(mi)), _mm256_loadu_si256(ki));
    __m256i t1 = _mm256_add_epi16(_mm256_mullo_epi16(d1, _mm256_loadu_si256(mi + 1)),
                                  _mm256_loadu_si256(ki + 1));
    // Packing works within 128-bit halves: pixels 0, 1, 4, 5, 2, 3, 6, 7, then put in order.
    __m256i out = _mm256_packus_epi16(_mm256_mulhi_epu16(t0, scale), _mm256_mulhi_epu16(t1, scale));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(to), _mm256_permute4x64_epi64(out, 0xD8));
}

VELK_AVX2 static void BlendPreparedAlphaWide(uint32_t *to, int64_t toPitch,
                                             const SampledQuad &entry, int64_t first, int64_t pitch,
                                             int count, int rows) {
    const int64_t n = int64_t(entry.pixels.size());
    const uint16_t *m = entry.preparedAlphaBlend.data() + 4 * first, *k = m + 4 * n;
    if (count == 8) {  // the dots' size, whole: one step a row
        for (int r = 0; r < rows; ++r, to += toPitch, m += 4 * pitch, k += 4 * pitch)
            BlendPreparedAlphaEight(to, m, k);
        return;
    }
    for (int r = 0; r < rows; ++r, to += toPitch, m += 4 * pitch, k += 4 * pitch) {
        int i = 0;
        for (; i + 8 <= count; i += 8) BlendPreparedAlphaEight(to + i, m + 4 * i, k + 4 * i);
        if (i < count)
            BlendPreparedAlpha(to + i, 0, entry, first + int64_t(r) * pitch + i, pitch, count - i,
                               1);
    }
}

VELK_AVX2 static void BlendPreparedAddWide(uint32_t *to, int64_t toPitch, const SampledQuad &entry,
                                           int64_t first, int64_t pitch, int count, int rows) {
    const int64_t n = int64_t(entry.pixels.size());
    const uint32_t *s = entry.preparedAdd.data() + first, *mask = s + n;
    for (int r = 0; r < rows; ++r, to += toPitch, s += pitch, mask += pitch) {
        int i = 0;
        for (; i + 8 <= count; i += 8) {
            __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(to + i));
            __m256i sum =
                _mm256_adds_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i)), d);
            _mm256_storeu_si256(
                reinterpret_cast<__m256i *>(to + i),
                _mm256_and_si256(sum,
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i *>(mask + i))));
        }
        if (i < count)
            BlendPreparedAdd(to + i, 0, entry, first + int64_t(r) * pitch + i, pitch, count - i, 1);
    }
}

#endif

// The way for the next `draws` draws of a kept quad (a scene's run of dots is many), making
// its prepared samples when they will be used: for the alpha blend, when at least two draws
// in a row share the alpha.
KeptBlend ChooseKeptBlend(SampledQuad &entry, int alpha, int draws) {
#if VELK_X86_TIERS
    if (QuadTier < Sse2Tier || int64_t(entry.pixels.size()) > PreparedQuadPixels)
        return KeptGeneral;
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
void BlendKept([[maybe_unused]] KeptBlend how, BlendRectProc blend, const SampledQuad &entry,
               uint32_t *to, int64_t toPitch, int64_t first, int count, int rows, int alpha) {
#if VELK_X86_TIERS
    if (QuadTier >= Avx2Tier && how == KeptPreparedAlpha)
        return BlendPreparedAlphaWide(to, toPitch, entry, first, entry.width, count, rows);
    if (QuadTier >= Avx2Tier && how == KeptPreparedAdd)
        return BlendPreparedAddWide(to, toPitch, entry, first, entry.width, count, rows);
#endif
#if VELK_X86_TIERS
    if (how == KeptPreparedAlpha)
        return BlendPreparedAlpha(to, toPitch, entry, first, entry.width, count, rows);
    if (how == KeptPreparedAdd)
        return BlendPreparedAdd(to, toPitch, entry, first, entry.width, count, rows);
#endif
    blend(to, toPitch, entry.pixels.data() + first, entry.width, count, rows, alpha);
}
