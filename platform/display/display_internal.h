// display_internal.h - state and helpers shared by the files of the display service.
//
// Included by the display service's files (platform/display/), and besides only by the null
// backend (its surface limits and its frames read back in colour form) and the quad tests
// (tests/platform/test_quad_reference.cpp). A surface owned by the service is a
// PixelBuffer held through a shared pointer, so a quad keeps its texture alive and sees
// every later paint into it, and a slot can be remade while a quad still draws from it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/display/display_backend.h"
#include "platform/hosts/null_backend.h"
#include "platform/display/platform.h"
#include "platform/base/timeline.h"

// Largest width or height the service makes (sprites, images, loaded pictures).
inline constexpr int MaxSurfaceSide = 16384;
// Largest pixel count of one surface (256 MiB of pixels).
inline constexpr int64_t MaxSurfacePixels = int64_t(1) << 26;

struct PixelBuffer {
    uint32_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    // Drawn from one counter when the buffer is made and again before anything may write
    // to it, so no two buffers and no two states of one buffer share a version: what a
    // quad sampled from version v is good while the buffer still has version v.
    uint64_t version = 0;
    ~PixelBuffer() { std::free(pixels); }  // pixels come from calloc
};
using PixelBufferRef = std::shared_ptr<PixelBuffer>;

// A new version for the buffer: whatever was taken from its pixels is out of date.
void MarkPixelsChanged(PixelBuffer &buffer);

// SleepMs through the backend: on the timeline when the backend paces (display.cpp).
void SleepOnTimeline(int ms);

// A zero-filled (black) buffer, or nullptr when the size is out of range or memory runs out.
PixelBufferRef NewPixelBuffer(int width, int height);
// The buffer as a surface view (pitch = width).
PixelSurface SurfaceOf(const PixelBuffer &buffer);

struct SpriteSlot {
    PixelBufferRef buffer;  // null: empty slot
    int mode = 0;
    int clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
};
extern SpriteSlot Sprites[SlotCount];
extern PixelBufferRef Images[SlotCount];

// The sprite in that slot, or nullptr for an empty or out-of-range slot.
SpriteSlot *SpriteAt(int slot);
// Puts a new buffer into a sprite slot (releasing what it held); clip = whole buffer.
void PlaceSprite(int slot, PixelBufferRef buffer, int mode);

// The backend's back buffer when the display is open, else nullptr.
PixelSurface *OpenBackBuffer();
// The buffer blits, clears, grabs and quads go to: the redirected sprite or the back
// buffer. False when there is none (display closed, redirect slot emptied).
bool DrawingBuffer(PixelSurface *out);

// Colour form (red low) <-> pixel form (blue low); the fourth byte becomes 0.
inline uint32_t ColourToPixel(uint32_t colour) {
    return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}
inline uint32_t PixelToColour(uint32_t pixel) {
    return ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
}

// --- pixel primitives (draw_blit.cpp) ---------------------------------------------------
// Fills the rectangle, cut to the surface, with a pixel value.
void FillPixels(const PixelSurface &target, int x, int y, int width, int height, uint32_t pixel);
// Copies the source rectangle (sx, sy, width, height; already inside the source) to
// (x, y) on the target, cut at the target's edges; keyed skips exactly-black pixels.
void CopyPixels(const PixelSurface &target, int x, int y, const PixelSurface &source, int sx,
                int sy, int width, int height, bool keyed);

// --- pictures (draw_bmp.cpp) -------------------------------------------------------------
// Decodes a BMP file image into an upright buffer (fourth byte 0); nullptr when malformed.
PixelBufferRef DecodeBmp(const uint8_t *bytes, size_t size);

// --- quads and painting --------------------------------------------------------------------
// True while painting is open on the back buffer (PresentFrame then ends it).
bool PaintOpenOnBackBuffer();
// True while painting is open on that buffer: any paint call may change it.
bool PaintOpenOnBuffer(const PixelBuffer &buffer);
// Holds the quad code to the tier given (cpu_tier.h: 0 plain, 1 SSE2, 2 AVX2) or the
// CPU's widest, whichever is narrower; tests run each tier in turn.
void UseQuadTier(int tier);

// --- fonts (fonts.cpp) ---------------------------------------------------------------------
struct GlyphImage {
    const uint8_t *coverage;  // width x height, 0..255, rows top to bottom
    int width, height;
    int left, top;  // from the pen position on the baseline to the top-left
    int advance;    // pen step in pixels
};
// The rendered glyph of one character (0..255, Latin-1) in that font, cached; nullptr
// when the font slot is empty.
const GlyphImage *FontGlyph(int font, unsigned char code);
// Distance from the cell top to the baseline in pixels; -1 for an empty slot.
int FontAscender(int font);
// Height of a character cell (ascender + descender) in pixels; 0 for an empty slot.
int FontCellHeight(int font);

// --- going to a moment (seek.cpp) ----------------------------------------------------------
// How kept quads draw: the quad's size and the batch's blend and filter when drawn.
struct KeptQuadState {
    int width = 0, height = 0;
    int source = 0, destination = 0;
    int filtering = 0;
};
// True while draws aimed at the back buffer are held back: the run seeks and the drawing
// buffer is the back buffer.
bool KeepingBackBufferDraws();
// The draws held back: a clear (what was kept before it is forgotten), a blit of a sprite
// as it is now, quads from a texture.
void KeepClear(uint32_t pixel);
void KeepBlit(const SpriteSlot &sprite, int x, int y, bool keyed);
void KeepQuads(const PixelBufferRef &texture, const KeptQuadState &state, const int32_t *corners,
               int count, int alpha);
// Draws kept quads as DrawQuadsAt would have drawn them (draw_quad.cpp).
void DrawKeptQuads(const PixelSurface &target, const PixelBufferRef &texture,
                   const KeptQuadState &state, const int32_t *corners, int count, int alpha);
// The buffer is about to be written: the kept draws that draw from it are drawn first.
void NoteBufferWrite(const PixelBuffer &buffer);
// Forgets what was kept (the display closes).
void ForgetHeldBack();
// The moment is reached (what was held back already drawn: display.cpp's ReachMoment): the
// seek ends and the observers are told.
void EndSeek();
// True when blits, clears and quads go to the back buffer (no redirect to a sprite).
bool DrawingOnBackBuffer();
