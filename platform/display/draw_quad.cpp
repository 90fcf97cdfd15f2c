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
// The row loops have plain versions and, on x86-64 (which always has SSE2), versions that
// take four pixels at a time with the very same arithmetic; where the CPU also has AVX2,
// the busiest of them take eight. QuadTier says which run (platform/base/cpu_tier.h).
//
// This file holds the quad slots, the batch and the draws, called by the scenes through
// platform.h; the steps they choose between live beside it (see draw_quad.h):
// draw_quad_sample.cpp samples, draw_quad_blend.cpp blends, draw_quad_cache.cpp keeps
// small quads sampled and ready.
#include <algorithm>
#include <vector>

#include "platform/display/draw_quad.h"

struct QuadSlot {
    PixelBufferRef texture;  // the sprite's buffer itself, not a copy
    int width = 0, height = 0;
};

static QuadSlot Quads[SlotCount];
static int QuadBatchOpen = 0;
int QuadSourceFactor = BlendSourceAlpha;
int QuadDestinationFactor = BlendInverseSourceAlpha;
static int QuadFiltering = 1;
int QuadTier = ChooseCodeTier();

int MakeQuad(int quad, int sprite) {
    if (!SlotInRange(quad)) return 0;
    ReleaseQuad(quad);
    SpriteSlot *from = SpriteAt(sprite);
    if (!from || from->mode != TextureMode) return 0;
    Quads[quad].texture = from->buffer;
    Quads[quad].width = from->buffer->width;
    Quads[quad].height = from->buffer->height;
    return 1;
}

void ReleaseQuad(int quad) {
    if (!SlotInRange(quad)) return;
    Quads[quad].texture.reset();
    Quads[quad].width = Quads[quad].height = 0;
}

void ReleaseAllQuads() {
    for (int quad = 0; quad < SlotCount; ++quad) ReleaseQuad(quad);
    QuadBatchOpen = 0;
    ClearSampleCache();
}

void ResizeQuad(int quad, int width, int height) {
    if (!SlotInRange(quad) || !Quads[quad].texture) return;
    Quads[quad].width = std::clamp(width, 0, MaxSurfaceSide * 4);
    Quads[quad].height = std::clamp(height, 0, MaxSurfaceSide * 4);
}

int BeginQuads() {
    QuadBatchOpen = 1;
    QuadSourceFactor = BlendSourceAlpha;
    QuadDestinationFactor = BlendInverseSourceAlpha;
    return 1;
}

void EndQuads() { QuadBatchOpen = 0; }

void SetQuadBlend(int source, int destination) {
    // Factors outside 1..10 leave the blend as it was.
    if (source >= BlendZero && source <= BlendInverseDestinationColour) QuadSourceFactor = source;
    if (destination >= BlendZero && destination <= BlendInverseDestinationColour)
        QuadDestinationFactor = destination;
}

void SetQuadFiltering(int on) { QuadFiltering = on ? 1 : 0; }

void UseQuadTier(int tier) { QuadTier = std::clamp(tier, int(PlainTier), int(CpuTier())); }

// ---------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------

// How a quad of that size samples its texture.
static inline SampleMode SampleModeOf(const QuadSlot &q) {
    return q.width == q.texture->width && q.height == q.texture->height
               ? SampleExact  // both filters copy texels 1:1
           : QuadFiltering ? SampleBilinear
                           : SampleNearest;
}

// A small quad from a texture that cannot change under it is blended from its kept samples.
// (A quad drawn into its own texture, or from one that painting is open on, is sampled
// afresh row by row, each row seeing what the rows before it drew.)
static inline bool DrawsKept(const QuadSlot &q, const PixelSurface &target) {
    return int64_t(q.width) * q.height <= CachedQuadPixels && q.texture->pixels != target.pixels &&
           !PaintOpenOnBuffer(*q.texture);
}

// The quad's rectangle at (x, y) cut to the buffer: quad pixels i0.., j0.., `count` columns
// and `rows` rows of them, drawn from buffer pixel `to` on. False when nothing is left.
struct QuadCut {
    int i0, j0, count, rows;
    uint32_t *to;
};
static inline bool CutQuad(const QuadSlot &q, const PixelSurface &target, int x, int y,
                           QuadCut *cut) {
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

// One quad at (x, y) into the target, as the batch's blend and the filter now stand.
static void DrawOne(const QuadSlot &q, const PixelSurface &target, int x, int y, int alpha) {
    alpha = std::clamp(alpha, 0, 255);
    QuadCut cut;
    if (!CutQuad(q, target, x, y, &cut)) return;
    const PixelBuffer &texture = *q.texture;
    SampleMode mode = SampleModeOf(q);

    if (DrawsKept(q, target)) {
        SampledQuad &entry = SampledEntry(texture, q.width, q.height, mode);
        KeptBlend how = ChooseKeptBlend(entry, alpha, 1);
        BlendRectProc blend =
            how == KeptGeneral ? PickBlendRect(QuadSourceFactor, QuadDestinationFactor) : nullptr;
        BlendKept(how, blend, entry, cut.to, target.pitch, int64_t(cut.j0) * q.width + cut.i0,
                  cut.count, cut.rows, alpha);
        return;
    }

    BlendRectProc blend = PickBlendRect(QuadSourceFactor, QuadDestinationFactor);
    static std::vector<uint32_t> sampled;
    sampled.resize(size_t(cut.count));
    if (mode != SampleExact)
        PrepareTaps(cut.i0, cut.count, q.width, texture.width, cut.j0, cut.rows, q.height,
                    texture.height, mode == SampleBilinear);
    uint32_t *to = cut.to;
    for (int r = 0; r < cut.rows; ++r, to += target.pitch) {
        SampleRow(texture, mode, cut.i0, cut.j0, r, cut.count, sampled.data());
        for (size_t k = 0; k < LiveRuns.size(); k += 2)
            blend(to + LiveRuns[k], 0, sampled.data() + LiveRuns[k], 0,
                  LiveRuns[k + 1] - LiveRuns[k], 1, alpha);
    }
}

// The same quad at each of `count` corners.
static void DrawMany(const QuadSlot &q, const PixelSurface &target, const int32_t *corners,
                     int count, int alpha) {
    if (!DrawsKept(q, target)) {
        for (int n = 0; n < count; ++n)
            DrawOne(q, target, corners[2 * n], corners[2 * n + 1], alpha);
        return;
    }
    // The buffer, the quad and its kept samples stay as they are through the run: the
    // draws only write to the buffer, which is not the texture.
    alpha = std::clamp(alpha, 0, 255);
    SampledQuad &entry = SampledEntry(*q.texture, q.width, q.height, SampleModeOf(q));
    KeptBlend how = ChooseKeptBlend(entry, alpha, count);
    BlendRectProc blend =
        how == KeptGeneral ? PickBlendRect(QuadSourceFactor, QuadDestinationFactor) : nullptr;
    QuadCut cut;
    for (int n = 0; n < count; ++n) {
        if (!CutQuad(q, target, corners[2 * n], corners[2 * n + 1], &cut)) continue;
        BlendKept(how, blend, entry, cut.to, target.pitch, int64_t(cut.j0) * q.width + cut.i0,
                  cut.count, cut.rows, alpha);
    }
}

// While the run goes to a moment, quads aimed at the back buffer are kept with what they
// draw with (seek.cpp): true when these were.
static bool KeptBack(const QuadSlot &q, const int32_t *corners, int count, int alpha) {
    if (!KeepingBackBufferDraws()) return false;
    if (OpenBackBuffer()) {
        const KeptQuadState state{q.width, q.height, QuadSourceFactor, QuadDestinationFactor,
                                  QuadFiltering};
        KeepQuads(q.texture, state, corners, count, alpha);
    }
    return true;
}

void DrawQuad(int quad, int x, int y, int alpha) {
    if (!QuadBatchOpen || !SlotInRange(quad)) return;
    const QuadSlot &q = Quads[quad];
    if (!q.texture || q.width <= 0 || q.height <= 0) return;
    const int32_t corner[2] = {x, y};
    if (KeptBack(q, corner, 1, alpha)) return;
    PixelSurface target;
    if (!DrawingBuffer(&target)) return;
    DrawOne(q, target, x, y, alpha);
}

void DrawQuadsAt(int quad, const int32_t *corners, int count, int alpha) {
    if (!corners || count <= 0 || !QuadBatchOpen || !SlotInRange(quad)) return;
    const QuadSlot &q = Quads[quad];
    if (!q.texture || q.width <= 0 || q.height <= 0) return;
    if (KeptBack(q, corners, count, alpha)) return;
    PixelSurface target;
    if (!DrawingBuffer(&target)) return;
    DrawMany(q, target, corners, count, alpha);
}

void DrawKeptQuads(const PixelSurface &target, const PixelBufferRef &texture,
                   const KeptQuadState &state, const int32_t *corners, int count, int alpha) {
    // The batch's blend and the filter as they stood when the quads were kept.
    const int source = QuadSourceFactor, destination = QuadDestinationFactor;
    const int filtering = QuadFiltering;
    QuadSourceFactor = state.source;
    QuadDestinationFactor = state.destination;
    QuadFiltering = state.filtering;
    QuadSlot q;
    q.texture = texture;
    q.width = state.width;
    q.height = state.height;
    DrawMany(q, target, corners, count, alpha);
    QuadSourceFactor = source;
    QuadDestinationFactor = destination;
    QuadFiltering = filtering;
}
