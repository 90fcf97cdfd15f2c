// draw_paint.cpp - painting on one target: pixels, discs, boxes, pictures and text.
#include <algorithm>

#include "platform/display/display_internal.h"

static int PaintOpen = 0;
static int PaintKind = PaintTargetBackBuffer;
static PixelSurface PaintSurface = {nullptr, 0, 0, 0};
static PixelBufferRef PaintKeep;  // keeps a painted sprite or image alive until StopPaint
static int PaintFont = -1;
static int PaintMode = 1;
static uint32_t PaintColour = 0;  // pixel form

PaintTarget BackBufferTarget() { return PaintTarget{PaintTargetBackBuffer, -1, nullptr}; }
PaintTarget SpriteTarget(int slot) { return PaintTarget{PaintTargetSprite, slot, nullptr}; }
PaintTarget ImageTarget(int slot) { return PaintTarget{PaintTargetImage, slot, nullptr}; }
PaintTarget SurfaceTarget(PixelSurface *surface) {
    return PaintTarget{PaintTargetSurface, -1, surface};
}

int StartPaint(PaintTarget target) {
    StopPaint();
    PixelSurface surface = {nullptr, 0, 0, 0};
    PixelBufferRef keep;
    switch (target.kind) {
        case PaintTargetBackBuffer: {
            DrawHeldBack();
            PixelSurface *back = OpenBackBuffer();
            if (!back) return 0;
            surface = *back;
            break;
        }
        case PaintTargetSprite: {
            SpriteSlot *sprite = SpriteAt(target.slot);
            if (!sprite) return 0;
            keep = sprite->buffer;
            surface = SurfaceOf(*keep);
            break;
        }
        case PaintTargetImage:
            if (!SlotInRange(target.slot) || !Images[target.slot]) return 0;
            keep = Images[target.slot];
            surface = SurfaceOf(*keep);
            break;
        case PaintTargetSurface:
            if (!target.surface || !target.surface->pixels || target.surface->width <= 0 ||
                target.surface->height <= 0 || target.surface->pitch < target.surface->width)
                return 0;
            surface = *target.surface;
            break;
        default: return 0;
    }
    PaintOpen = 1;
    PaintKind = target.kind;
    PaintSurface = surface;
    PaintKeep = std::move(keep);
    if (PaintKeep) MarkPixelsChanged(*PaintKeep);
    return 1;
}

void StopPaint() {
    if (PaintKeep) MarkPixelsChanged(*PaintKeep);
    PaintOpen = 0;
    PaintSurface = PixelSurface{nullptr, 0, 0, 0};
    PaintKeep.reset();
}

bool PaintOpenOnBackBuffer() { return PaintOpen && PaintKind == PaintTargetBackBuffer; }

bool PaintOpenOnBuffer(const PixelBuffer &buffer) {
    return PaintOpen && PaintKeep.get() == &buffer;
}

void PutPixel(int x, int y, uint32_t colour) {
    // One unsigned compare per axis keeps every write inside the target.
    if (unsigned(x) >= unsigned(PaintSurface.width) || unsigned(y) >= unsigned(PaintSurface.height))
        return;
    PaintSurface.pixels[int64_t(y) * PaintSurface.pitch + x] = ColourToPixel(colour);
}

uint32_t ReadPixel(int x, int y) {
    if (unsigned(x) >= unsigned(PaintSurface.width) || unsigned(y) >= unsigned(PaintSurface.height))
        return 0xFFFFFFFFu;
    return PixelToColour(PaintSurface.pixels[int64_t(y) * PaintSurface.pitch + x]);
}

void FillCircle(int x, int y, int radius, uint32_t colour) {
    if (!PaintOpen || radius <= 0) return;
    uint32_t pixel = ColourToPixel(colour);
    if (radius == 1) {
        FillPixels(PaintSurface, x, y, 2, 2, pixel);
        return;
    }
    // The box runs from x - r to x + r - 1, so its centre is (x - 0.5, y - 0.5). A pixel
    // is in the disc when its centre lies within r of that: doubling every length keeps
    // it in integers, (2px - 2x + 1)^2 + (2py - 2y + 1)^2 <= 4r^2. Each row is one span,
    // symmetric about the centre.
    radius = std::min(radius, 1 << 20);
    int64_t limit = 4 * int64_t(radius) * radius;
    int64_t firstRow = std::max<int64_t>(int64_t(y) - radius, 0);
    int64_t lastRow = std::min<int64_t>(int64_t(y) + radius - 1, int64_t(PaintSurface.height) - 1);
    for (int64_t py = firstRow; py <= lastRow; ++py) {
        int64_t dy = 2 * int64_t(py) - 2 * int64_t(y) + 1;
        int64_t rest = limit - dy * dy;
        if (rest < 0) continue;
        // Largest odd d = 2k - 1 with d * d <= rest: the span is x - k .. x + k - 1.
        int64_t k = 0;
        {
            int64_t lo = 0, hi = radius;
            while (lo < hi) {
                int64_t mid = (lo + hi + 1) / 2;
                int64_t d = 2 * mid - 1;
                if (d * d <= rest)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            k = lo;
        }
        if (k > 0) FillPixels(PaintSurface, int(x - k), int(py), int(2 * k), 1, pixel);
    }
}

void FillBox(int x, int y, int width, int height, uint32_t colour) {
    if (!PaintOpen) return;
    FillPixels(PaintSurface, x, y, width, height, ColourToPixel(colour));
}

void PaintPicture(int image, int x, int y) {
    if (!PaintOpen || !SlotInRange(image) || !Images[image]) return;
    const PixelBuffer &picture = *Images[image];
    CopyPixels(PaintSurface, x, y, SurfaceOf(picture), 0, 0, picture.width, picture.height, false);
}

void SetPaintFont(int font) { PaintFont = font; }
void SetPaintMode(int mode) { PaintMode = mode; }
void SetPaintColour(uint32_t colour) { PaintColour = ColourToPixel(colour); }

// One glyph's coverage blended toward the paint colour: out = dst + (ink - dst) * c / 255.
static void PaintGlyph(const GlyphImage &glyph, int left, int top) {
    const PixelSurface &s = PaintSurface;
    int inkB = int(PaintColour & 255), inkG = int(PaintColour >> 8 & 255),
        inkR = int(PaintColour >> 16 & 255);
    int x0 = std::max(left, 0), x1 = std::min(left + glyph.width, s.width);
    int y0 = std::max(top, 0), y1 = std::min(top + glyph.height, s.height);
    for (int py = y0; py < y1; ++py) {
        const uint8_t *cover = glyph.coverage + int64_t(py - top) * glyph.width;  // the glyph's row
        uint32_t *row = s.pixels + int64_t(py) * s.pitch;
        for (int px = x0; px < x1; ++px) {
            int c = cover[px - left];
            if (!c) continue;
            uint32_t d = row[px];
            int b = int(d & 255), g = int(d >> 8 & 255), r = int(d >> 16 & 255);
            b += ((inkB - b) * c + (inkB >= b ? 127 : -127)) / 255;
            g += ((inkG - g) * c + (inkG >= g ? 127 : -127)) / 255;
            r += ((inkR - r) * c + (inkR >= r ? 127 : -127)) / 255;
            row[px] = uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16;
        }
    }
}

void PaintText(int x, int y, const std::string &text) {
    if (!PaintOpen) return;
    int ascender = FontAscender(PaintFont);
    if (ascender < 0) return;
    int64_t penX = x;
    int64_t baseline = int64_t(y) + ascender;
    for (unsigned char code : text) {
        const GlyphImage *glyph = FontGlyph(PaintFont, code);
        if (!glyph) return;
        if (penX > PaintSurface.width) break;
        int64_t left = penX + glyph->left, top = baseline - glyph->top;
        // Any mode but 1 paints the character cell's background first (white, as a fresh
        // drawing context would); the scenes use mode 1.
        if (PaintMode != 1)
            FillPixels(PaintSurface, int(penX), y, glyph->advance, FontCellHeight(PaintFont),
                       0x00FFFFFFu);
        if (left > -100000 && left < 100000 && top > -100000 && top < 100000)
            PaintGlyph(*glyph, int(left), int(top));
        penX += glyph->advance;
    }
}
