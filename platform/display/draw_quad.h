// draw_quad.h - what the quad files share: the quad state, the sampled-pixel mark, small
// blend helpers, and the steps each file offers the others.
//
// Nothing outside platform/display/draw_quad*.cpp includes this (but the sampling tiers' test, through
// draw_quad_sample.h). The quad code is these files:
//   draw_quad.cpp         quad slots, batches, and DrawQuad / DrawQuadsAt, which choose
//                         between the steps below;
//   draw_quad_blend.cpp   blending a rectangle of sampled pixels into the buffer, in plain
//                         code and four pixels at a time with SSE2;
//   draw_quad_sample.cpp  sampling a texture: nearest, exact, and bilinear with keyed texels
//                         left out; its plain, SSE2 and AVX2 tiers are draw_quad_sample_plain.h,
//                         _sse2.cpp and _avx2.cpp (draw_quad_sample.h);
//   draw_quad_cache.cpp   the cache of whole sampled small quads and their samples made
//                         ready for the alpha and adding blends (SSE2 and AVX2).
// Which tier runs is QuadTier (below, and platform/base/cpu_tier.h).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/cpu_tier.h"
#if VELK_X86_TIERS
#include <immintrin.h>  // SSE2 always; the AVX2 steps run only where the CPU has them
#endif

#include "platform/display/display_internal.h"

// --- state (draw_quad.cpp) ----------------------------------------------------------------
// The blend factors of the open batch.
extern int QuadSourceFactor;
extern int QuadDestinationFactor;
// The widest steps the quad code uses (cpu_tier.h): the CPU's widest, held down by
// VELK_SIMD, and by tests that run each tier in turn (UseQuadTier).
extern int QuadTier;

// A sampled source pixel whose fourth byte is this marks "draw nothing here" (all taps keyed).
// A sampled colour always has a zero fourth byte, so the top bit alone tells the two apart.
inline constexpr uint32_t SkipMark = 0xFF000000u;

// Factors that are a plain 1 whatever the pixels are (destination alpha is always 255).
constexpr bool FactorIsOne(int f) { return f == BlendOne || f == BlendDestinationAlpha; }

// Two channels at a time: red and blue (or green and the empty fourth byte) sit in the two
// 16-bit lanes of a 32-bit word, so one multiply serves both.

// Rounded x / 255 in each 16-bit lane (exact for lanes up to 255 * 255): with t = x + 128,
// (t + t / 256) / 256 is the nearest whole number to x / 255.
inline uint32_t Div255Lanes(uint32_t x) {
    uint32_t t = x + 0x00800080u;
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Lanes of up to 9 bits cut to 255.
inline uint32_t SaturateLanes(uint32_t x) {
    uint32_t over = (x >> 8) & 0x00010001u;
    return (x | (over * 0xFFu)) & 0x00FF00FFu;
}

inline uint32_t AddSaturated(uint32_t s, uint32_t d) {
    uint32_t rb = SaturateLanes((s & 0x00FF00FFu) + (d & 0x00FF00FFu));
    uint32_t g = SaturateLanes(((s >> 8) & 0x00FF00FFu) + ((d >> 8) & 0x00FF00FFu));
    return rb | (g & 0xFFu) << 8;
}

#if VELK_X86_TIERS
inline __m128i Load4(const uint32_t *p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}
inline void Store4(uint32_t *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }

// Rounded x / 255 in each 16-bit lane, as Div255Lanes: with t = x + 128 (below 65536 for
// x up to 255 * 255), (t * 257) >> 16 is the same whole number as (t + t / 256) / 256.
inline __m128i Div255Rounded(__m128i t) { return _mm_mulhi_epu16(t, _mm_set1_epi16(257)); }
#endif

// --- blending (draw_quad_blend.cpp) -------------------------------------------------------
// A blend over a rectangle: `rows` rows of `count` pixels, each row of the buffer `toPitch`
// pixels after the one before and each row of samples `fromPitch` after its predecessor.
// Samples marked SkipMark leave their pixel as it is. One call per quad.
using BlendRectProc = void (*)(uint32_t *to, int64_t toPitch, const uint32_t *from,
                               int64_t fromPitch, int count, int rows, int alpha);
// The blend for those factors (1..10), in the fastest form the CPU allows.
BlendRectProc PickBlendRect(int source, int destination);

// --- sampling (draw_quad_sample.cpp) ------------------------------------------------------
// How a quad samples its texture.
enum SampleMode { SampleNearest = 0, SampleBilinear = 1, SampleExact = 2 };

// Makes the tap tables for quad columns i0 .. i0 + count - 1 and rows j0 .. j0 + rows - 1
// of a width x height quad over a tw x th texture; kept while the same cut is sampled again.
void PrepareTaps(int i0, int count, int width, int tw, int j0, int rows, int height, int th,
                 bool bilinear);
// Quad row j0 + r, columns i0 .. i0 + count - 1, into out (after PrepareTaps for that cut,
// unless the mode is SampleExact). LiveRuns then holds the runs of pixels that may draw.
void SampleRow(const PixelBuffer &texture, SampleMode mode, int i0, int j0, int r, int count,
               uint32_t *out);
// Runs of pixels of the last sampled row that may draw, as [start, end) pairs: the pixels
// between runs are all skipped, and a blend need not visit them.
extern std::vector<int> LiveRuns;

// --- the quad cache: kept small quads (draw_quad_cache.cpp) ----------------------------
// Quads of up to this many pixels are sampled whole and kept (at most 16 KiB each).
inline constexpr int64_t CachedQuadPixels = 64 * 64;

// One sampled quad: width x height source pixels (SkipMark where nothing is drawn) of the
// texture as it was at `version`.
struct SampledQuad {
    const PixelBuffer *texture = nullptr;
    uint64_t version = 0;  // 0: empty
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

// The whole quad sampled from the texture as it is now: from the cache, or sampled into it.
SampledQuad &SampledEntry(const PixelBuffer &texture, int width, int height, SampleMode mode);
// Forgets every kept quad (shutdown).
void ClearSampleCache();

// How a kept quad is blended: through its prepared samples, or by the general blends.
enum KeptBlend { KeptGeneral, KeptPreparedAlpha, KeptPreparedAdd };
// The way for the next `draws` draws of a kept quad with the batch's blend (a scene's run of
// dots is many), making its prepared samples when they will be used.
KeptBlend ChooseKeptBlend(SampledQuad &entry, int alpha, int draws);
// Quad pixels from `first` on (rows of `count` from the quad's row `first` is in) onto the
// buffer at `to`; blend is the general blend, used for KeptGeneral.
void BlendKept(KeptBlend how, BlendRectProc blend, const SampledQuad &entry, uint32_t *to,
               int64_t toPitch, int64_t first, int count, int rows, int alpha);
