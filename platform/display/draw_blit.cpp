// draw_blit.cpp - rectangle fills and copies: clears, opaque and keyed blits, grabs.
//
// With the other draw_*.cpp files (see CONVENTIONS.md) this file holds every pixel write
// of the display service.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/display/display_internal.h"

void FillPixels(const PixelSurface &target, int x, int y, int width, int height, uint32_t pixel) {
    if (!target.pixels || width <= 0 || height <= 0) return;
    int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(int64_t(x) + width, target.width);
    int64_t bottom = std::min<int64_t>(int64_t(y) + height, target.height);
    if (right <= left || bottom <= top) return;
    int count = int(right - left);
    // Whole rows of a pixel whose four bytes agree (black, white, greys) are one memset.
    bool bytesAgree = pixel == (pixel & 0xFFu) * 0x01010101u;
    if (bytesAgree && left == 0 && count == target.pitch) {
        std::memset(target.pixels + top * target.pitch, int(pixel & 0xFFu),
                    size_t(bottom - top) * size_t(count) * 4);
        return;
    }
    // Rows that touch end to end are filled as one run.
    int64_t rows = bottom - top;
    int64_t run = count;
    if (left == 0 && count == target.pitch) {
        run = int64_t(count) * rows;
        rows = 1;
    }
    for (int64_t row = top; row < top + rows; ++row) {
        uint32_t *to = target.pixels + row * target.pitch + left;
        // Where wchar_t is 32 bits, the C library's wmemset is a 32-bit fill tuned to the
        // CPU at run time; elsewhere a plain loop.
        if constexpr (sizeof(wchar_t) == 4)
            std::wmemset(reinterpret_cast<wchar_t *>(to), wchar_t(pixel), size_t(run));
        else
            std::fill_n(to, run, pixel);
    }
}

// One row of a keyed copy: every pixel whose 24 colour bits are not all zero.
static void CopyRowKeyed(uint32_t *to, const uint32_t *from, int count) {
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time: mask = colour bits zero, then out = keyed ? to : from.
    const __m128i colourBits = _mm_set1_epi32(0x00FFFFFF);
    const __m128i zero = _mm_setzero_si128();
    auto blend4 = [&](int at) {
        __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + at));
        __m128i keyed = _mm_cmpeq_epi32(_mm_and_si128(source, colourBits), zero);
        __m128i target = _mm_loadu_si128(reinterpret_cast<const __m128i *>(to + at));
        __m128i out = _mm_or_si128(_mm_and_si128(keyed, target), _mm_andnot_si128(keyed, source));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + at), out);
    };
    for (; i + 16 <= count; i += 16) {
        blend4(i);
        blend4(i + 4);
        blend4(i + 8);
        blend4(i + 12);
    }
    for (; i + 4 <= count; i += 4) blend4(i);
#endif
    for (; i < count; ++i)
        if (from[i] & 0x00FFFFFFu) to[i] = from[i];
}

void CopyPixels(const PixelSurface &target, int x, int y, const PixelSurface &source, int sx,
                int sy, int width, int height, bool keyed) {
    if (!target.pixels || !source.pixels || width <= 0 || height <= 0) return;
    // Cut the destination rectangle at all four edges and move the source corner along.
    int64_t left = x, top = y, right = int64_t(x) + width, bottom = int64_t(y) + height;
    if (left < 0) {
        sx += int(-left);
        left = 0;
    }
    if (top < 0) {
        sy += int(-top);
        top = 0;
    }
    if (right > target.width) right = target.width;
    if (bottom > target.height) bottom = target.height;
    if (right <= left || bottom <= top) return;
    int count = int(right - left);
    int rows = int(bottom - top);
    uint32_t *to = target.pixels + top * target.pitch + left;
    const uint32_t *from = source.pixels + int64_t(sy) * source.pitch + sx;
    int64_t toStep = target.pitch, fromStep = source.pitch;
    if (target.pixels == source.pixels && top > sy) {
        // Copying down within one buffer: walk rows upward so no row is read after it
        // was overwritten.
        to += (rows - 1) * toStep;
        from += (rows - 1) * fromStep;
        toStep = -toStep;
        fromStep = -fromStep;
    }
    size_t bytes = size_t(count) * 4;
    if (keyed && target.pixels == source.pixels && top == sy && left > sx) {
        // Moving right along the same rows: a forward copy would read pixels it has just
        // written, so each source row is set aside first (the opaque copy's memmove does
        // the same).
        static std::vector<uint32_t> row;
        row.resize(size_t(count));
        for (int r = 0; r < rows; ++r, to += toStep, from += fromStep) {
            std::memcpy(row.data(), from, bytes);
            CopyRowKeyed(to, row.data(), count);
        }
    } else if (keyed) {
        for (int r = 0; r < rows; ++r, to += toStep, from += fromStep)
            CopyRowKeyed(to, from, count);
    } else if (target.pixels == source.pixels) {
        for (int r = 0; r < rows; ++r, to += toStep, from += fromStep)
            std::memmove(to, from, bytes);
    } else {
        for (int r = 0; r < rows; ++r, to += toStep, from += fromStep) std::memcpy(to, from, bytes);
    }
}

void ClearBackBuffer(uint32_t colour) {
    if (KeepingBackBufferDraws()) {
        if (OpenBackBuffer()) KeepClear(ColourToPixel(colour));
        return;
    }
    PixelSurface target;
    if (!DrawingBuffer(&target)) return;
    FillPixels(target, 0, 0, target.width, target.height, ColourToPixel(colour));
}

static void Blit(int slot, int x, int y, bool keyed) {
    SpriteSlot *sprite = SpriteAt(slot);
    PixelSurface target;
    if (!sprite || sprite->clipWidth <= 0 || sprite->clipHeight <= 0) return;
    if (KeepingBackBufferDraws()) {
        if (OpenBackBuffer()) KeepBlit(*sprite, x, y, keyed);
        return;
    }
    if (!DrawingBuffer(&target)) return;
    CopyPixels(target, x, y, SurfaceOf(*sprite->buffer), sprite->clipX, sprite->clipY,
               sprite->clipWidth, sprite->clipHeight, keyed);
}

void BlitOpaque(int slot, int x, int y) { Blit(slot, x, y, false); }

void BlitKeyed(int slot, int x, int y) { Blit(slot, x, y, true); }

int GrabScreenRect(int slot, int x, int y, int width, int height) {
    if (!SlotInRange(slot)) return 0;
    if (DrawingOnBackBuffer()) DrawHeldBack();
    PixelSurface source;
    bool haveSource = DrawingBuffer(&source);
    PixelBufferRef grab = NewPixelBuffer(width, height);
    if (!grab) {
        ReleaseSprite(slot);
        return 0;
    }
    // The new buffer starts black; copy the part of the rectangle that lies inside the
    // drawing buffer to its place. The grab is made before the slot is released, since
    // the drawing buffer may be this very slot.
    if (haveSource) {
        int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
        int64_t right = std::min<int64_t>(int64_t(x) + width, source.width);
        int64_t bottom = std::min<int64_t>(int64_t(y) + height, source.height);
        if (right > left && bottom > top)
            CopyPixels(SurfaceOf(*grab), int(left - x), int(top - y), source, int(left), int(top),
                       int(right - left), int(bottom - top), false);
        // Sprite pixels carry nothing in their fourth byte, whatever the screen kept there.
        int64_t count = int64_t(width) * height;
        for (int64_t i = 0; i < count; ++i) grab->pixels[i] &= 0x00FFFFFFu;
    }
    PlaceSprite(slot, std::move(grab), 0);
    return 1;
}
