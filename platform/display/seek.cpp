// seek.cpp - going to a moment: the frames before it run unseen, and what they draw on the
// back buffer is held back until something reads it.
//
// Most of a frame's cost is drawing it, and almost every frame starts by clearing the back
// buffer: what the frame before drew there is never seen. So while the run goes to its
// moment, a clear, a blit or a quad aimed at the back buffer is not drawn but kept, with
// everything it draws from (the sprite's buffer and clip, the quad's texture, size, blend
// and filter), and a clear forgets what was kept before it. What was kept is drawn, in
// order, before anything reads the back buffer or draws on it another way (a grab,
// painting on it, the engine's render: DrawHeldBack), before a buffer it draws from is
// written (MarkPixelsChanged), and when the moment is reached, so the back buffer is then
// what a whole run has there. Draws into sprites and images are never held back: they
// outlive their frame.
#include <vector>

#include "platform/display/display_internal.h"

namespace {

struct KeptDraw {
    enum Kind { Clear, Blit, Quads } kind = Clear;
    uint32_t pixel = 0;     // Clear: the pixel value
    PixelBufferRef buffer;  // Blit: the sprite's buffer; Quads: the texture
    int x = 0, y = 0;       // Blit: where
    int clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
    bool keyed = false;
    KeptQuadState quad{};    // Quads: how they draw
    size_t firstCorner = 0;  // Quads: their corners in KeptCorners
    int count = 0;
    int alpha = 0;
};

int64_t SeekSlot = -1;  // the moment the run goes to; -1: none
constexpr int MostSeekObservers = 4;
void (*SeekObservers[MostSeekObservers])(int64_t slot) = {};
std::vector<KeptDraw> Kept;
std::vector<int32_t> KeptCorners;
std::vector<const PixelBuffer *> KeptSources;  // the buffers the kept draws draw from

// A run of frames that never clears draws what it kept once this many draws wait: what is
// kept stays bounded whatever the scenes do.
constexpr size_t MostKept = 4096;

void Forget() {
    Kept.clear();
    KeptCorners.clear();
    KeptSources.clear();
}

void NoteSource(const PixelBuffer *buffer) {
    for (const PixelBuffer *known : KeptSources)
        if (known == buffer) return;
    KeptSources.push_back(buffer);
}

}  // namespace

void SeekToSlot(int64_t slot) {
    SeekSlot = slot > 0 ? slot : -1;
    Forget();
}

void AddSeekObserver(void (*observer)(int64_t slot)) {
    for (auto &kept : SeekObservers) {
        if (kept == observer) return;
        if (kept == nullptr) {
            kept = observer;
            return;
        }
    }
}

int Seeking() { return SeekSlot >= 0 ? 1 : 0; }

int64_t SeekTargetSlot() { return SeekSlot; }

int FrameUnseen(int keepSlots) {
    if (SeekSlot < 0) return 0;
    return SeekSlot - NextFrameSlot() > int64_t(keepSlots < 0 ? 0 : keepSlots) ? 1 : 0;
}

bool KeepingBackBufferDraws() { return SeekSlot >= 0 && DrawingOnBackBuffer(); }

void KeepClear(uint32_t pixel) {
    Forget();
    KeptDraw draw;
    draw.pixel = pixel;
    Kept.push_back(std::move(draw));
}

void KeepBlit(const SpriteSlot &sprite, int x, int y, bool keyed) {
    KeptDraw draw;
    draw.kind = KeptDraw::Blit;
    draw.buffer = sprite.buffer;
    draw.x = x;
    draw.y = y;
    draw.clipX = sprite.clipX;
    draw.clipY = sprite.clipY;
    draw.clipWidth = sprite.clipWidth;
    draw.clipHeight = sprite.clipHeight;
    draw.keyed = keyed;
    NoteSource(sprite.buffer.get());
    Kept.push_back(std::move(draw));
    if (Kept.size() >= MostKept) DrawHeldBack();
}

void KeepQuads(const PixelBufferRef &texture, const KeptQuadState &state, const int32_t *corners,
               int count, int alpha) {
    KeptDraw draw;
    draw.kind = KeptDraw::Quads;
    draw.buffer = texture;
    draw.quad = state;
    draw.firstCorner = KeptCorners.size();
    draw.count = count;
    draw.alpha = alpha;
    KeptCorners.insert(KeptCorners.end(), corners, corners + 2 * size_t(count));
    NoteSource(texture.get());
    Kept.push_back(std::move(draw));
    if (Kept.size() >= MostKept || KeptCorners.size() >= MostKept * 64) DrawHeldBack();
}

void DrawHeldBack() {
    if (Kept.empty()) return;
    PixelSurface *back = OpenBackBuffer();
    if (back) {
        const PixelSurface target = *back;
        for (const KeptDraw &draw : Kept) {
            switch (draw.kind) {
                case KeptDraw::Clear:
                    FillPixels(target, 0, 0, target.width, target.height, draw.pixel);
                    break;
                case KeptDraw::Blit:
                    CopyPixels(target, draw.x, draw.y, SurfaceOf(*draw.buffer), draw.clipX,
                               draw.clipY, draw.clipWidth, draw.clipHeight, draw.keyed);
                    break;
                case KeptDraw::Quads:
                    DrawKeptQuads(target, draw.buffer, draw.quad,
                                  KeptCorners.data() + draw.firstCorner, draw.count, draw.alpha);
                    break;
            }
        }
    }
    Forget();
}

void NoteBufferWrite(const PixelBuffer &buffer) {
    for (const PixelBuffer *known : KeptSources) {
        if (known == &buffer) {
            DrawHeldBack();
            return;
        }
    }
}

void ForgetHeldBack() { Forget(); }

void EndSeek() {
    if (SeekSlot < 0) return;
    const int64_t slot = NextFrameSlot();
    SeekSlot = -1;
    for (auto *observer : SeekObservers)
        if (observer != nullptr) observer(slot);
}
