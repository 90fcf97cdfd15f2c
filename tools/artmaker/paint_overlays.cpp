// paint_overlays.cpp - the pictures of the 3D and sprite scenes: spin overlay, frame, cube face, wave surface.
#include <cmath>

#include "tools/artmaker/art_pictures.h"

// Keyed pictures: a pixel meant to be seen must not be exactly black, or the keyed blit
// would punch a hole in it. Lifts every pixel of the opaque mask a little off black and
// makes every other pixel exactly black.
static void SettleKeyedPicture(Canvas &c, const Mask &opaque) {
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            Rgb &p = PixelAt(c, x, y);
            if (ValueAt(opaque, x, y) >= 0.5f)
                p = {std::fmax(p.r, 0.012f), std::fmax(p.g, 0.012f), std::fmax(p.b, 0.02f)};
            else
                p = {0, 0, 0};
        }
}

// A vertical metal tube from x0 to x1 (exclusive) over rows y0..y1: shaded as a cylinder
// lit from the left, with a brushed grain and a bright rim line.
static void PaintTube(Canvas &c, Mask &opaque, int x0, int x1, int y0, int y1, Rgb tint) {
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            float t = (x + 0.5f - x0) / (x1 - x0) * 2 - 1;  // -1..1 across the tube
            float nz = std::sqrt(std::max(1 - t * t, 0.0f));
            float diffuse = std::max(-0.55f * t + 0.83f * nz, 0.0f);
            float gloss = std::pow(std::max(-0.3f * t + 0.95f * nz, 0.0f), 40.0f);
            float grain = 0.85f + 0.3f * FractalNoise(x * 0.8f, y * 0.05f, 3, 61);
            Rgb col = AddRgb(ScaleRgb(tint, (0.12f + 0.88f * diffuse) * grain),
                             ScaleRgb(MakeRgb(255, 255, 255), gloss * 0.7f));
            PixelAt(c, x, y) = col;
            ValueAt(opaque, x, y) = 1;
        }
}

// A small round lamp with a lit lens and a ring, drawn on a tube.
static void PaintLamp(Canvas &c, float cx, float cy, float r, Rgb colour) {
    for (int y = static_cast<int>(cy - r - 2); y <= static_cast<int>(cy + r + 2); y++)
        for (int x = static_cast<int>(cx - r - 2); x <= static_cast<int>(cx + r + 2); x++) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float d = std::sqrt(dx * dx + dy * dy);
            if (d < r + 1.5f && d >= r - 0.5f)
                BlendPixel(c, x, y, MakeRgb(20, 24, 36), Clamp01(r + 1.5f - d));
            if (d < r) {
                float z = std::sqrt(1 - (d / r) * (d / r));
                Rgb lens = AddRgb(
                    ScaleRgb(colour, 0.4f + 0.6f * z),
                    ScaleRgb(MakeRgb(255, 255, 255),
                             std::pow(Clamp01(1 - std::hypot(dx + r * 0.35f, dy + r * 0.35f) /
                                                      (r * 0.5f)),
                                      2.0f)));
                BlendPixel(c, x, y, lens, Clamp01(r - d + 0.5f));
            }
        }
}

// Slot 16: laid over the grabbed picture of the cube. The cube's square (x 110..349, any
// row) shows through the black column in the middle; panels frame it on both sides.
Canvas PaintSpinOverlay() {
    Canvas c = MakeCanvas(640, 480, {0, 0, 0});
    Mask opaque = MakeMask(640, 480);

    // The left column: a dark steel panel with the name in chrome, reading upward. It is
    // painted lying on its side (480 x 96) and then turned upright.
    {
        Canvas lying = MakeCanvas(480, 96, {0, 0, 0});
        for (int y = 0; y < 96; y++)
            for (int x = 0; x < 480; x++) {
                float n = FractalNoise(x / 70.0f, y / 9.0f, 3, 62);
                Rgb steel = MixRgb(MakeRgb(16, 22, 48), MakeRgb(38, 50, 90),
                                   n * (0.6f + 0.4f * (95 - y) / 96.0f));
                // Thin copper lines across the column, every 72 pixels.
                float d = std::fabs(std::fmod(x + 0.5f + 48, 72.0f) - 36) - 33;
                float bar = d > 0 ? std::cos(Clamp01(1 - d / 3) * 1.5707964f) : 0.0f;
                PixelAt(lying, x, y) =
                    AddRgb(steel, ScaleRgb(HsvRgb(0.55f + x / 3000.0f, 0.7f, 0.5f), bar));
            }
        Mask text = MakeMask(480, 96);
        const char *name = "VELKAROSHIN";
        int size = 58;
        while (TextWidth(SansBold, size, name, 2) > 440) size--;
        int baseline = 48 + CapHeight(SansBold, size) / 2;
        DrawText(text, SansBold, size, (480 - TextWidth(SansBold, size, name, 2)) / 2, baseline,
                 name, 2);
        ShapeStyle chrome;
        chrome.fill = ChromeRamp();
        chrome.fillTop = static_cast<float>(baseline - CapHeight(SansBold, size));
        chrome.fillBottom = static_cast<float>(baseline);
        chrome.relief = 10;
        chrome.outline = 2;
        chrome.outlineColour = MakeRgb(6, 8, 24);
        chrome.glowRadius = 8;
        chrome.glowColour = MakeRgb(60, 130, 255);
        chrome.shadowOffset = 3;
        PaintStyledShape(lying, text, chrome);
        PasteCanvas(c, RotateCanvasLeft(lying), 0, 0);
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 96; x++) ValueAt(opaque, x, y) = 1;
    }

    // Rails either side of the window.
    PaintTube(c, opaque, 96, 104, 0, 480, MakeRgb(150, 170, 210));
    PaintTube(c, opaque, 356, 364, 0, 480, MakeRgb(150, 170, 210));

    // The right side: a bevelled screen with a big "3D" and a line under it...
    Mask panel = MakeMask(640, 480);
    MaskRoundRect(panel, 378, 18, 626, 262, 16);
    Canvas layer = c;
    for (int y = 0; y < 480; y++)
        for (int x = 364; x < 640; x++) {
            float t = (y - 18) / 244.0f;
            Rgb back = MixRgb(MakeRgb(20, 40, 110), MakeRgb(60, 10, 70), Clamp01(t));
            float scan = (y % 3 == 0) ? 0.8f : 1.0f;  // scan lines
            PixelAt(layer, x, y) =
                ScaleRgb(back, scan * (0.8f + 0.4f * FractalNoise(x / 30.0f, y / 30.0f, 3, 63)));
        }
    for (int y = 0; y < 480; y++)
        for (int x = 364; x < 640; x++) {
            float cover = ValueAt(panel, x, y);
            BlendPixel(c, x, y, PixelAt(layer, x, y), cover);
            if (cover > 0) ValueAt(opaque, x, y) = std::max(ValueAt(opaque, x, y), cover);
        }
    // The panel's rim: a thin bevelled frame.
    {
        Mask inner = MakeMask(640, 480);
        MaskRoundRect(inner, 384, 24, 620, 256, 11);
        Mask rim = SubtractMask(panel, inner);
        ShapeStyle steel;
        steel.fill = {{0, MakeRgb(220, 230, 255)},
                      {0.5f, MakeRgb(110, 130, 180)},
                      {1, MakeRgb(200, 210, 240)}};
        steel.fillTop = 18;
        steel.fillBottom = 262;
        steel.bevelRadius = 2;
        steel.relief = 6;
        PaintStyledShape(c, rim, steel);
    }
    {
        Mask big = MakeMask(640, 480);
        int size = 150;
        int width = TextWidth(SansBold, size, "3D", -4);
        DrawText(big, SansBold, size, 502 - width / 2, 182, "3D", -4);
        ShapeStyle chrome;
        chrome.fill = ChromeRamp();
        chrome.fillTop = static_cast<float>(182 - CapHeight(SansBold, size));
        chrome.fillBottom = 182;
        chrome.relief = 14;
        chrome.bevelRadius = 4;
        chrome.outline = 3;
        chrome.outlineColour = MakeRgb(6, 6, 20);
        chrome.glowRadius = 12;
        chrome.glowColour = MakeRgb(255, 60, 200);
        chrome.shadowOffset = 5;
        PaintStyledShape(c, big, chrome);
        Mask line = MakeMask(640, 480);
        const char *words = "pure software render";
        DrawText(line, SansBold, 15, 502 - TextWidth(SansBold, 15, words, 1) / 2, 226, words, 1);
        ShapeStyle pale;
        pale.fill = {{0, MakeRgb(180, 255, 255)}, {1, MakeRgb(120, 200, 255)}};
        pale.fillTop = 214;
        pale.fillBottom = 226;
        pale.bevelRadius = 1;
        pale.relief = 2;
        pale.specular = 0.2f;
        PaintStyledShape(c, line, pale);
    }

    // ...and below it a level meter of lit blocks on black, the gaps see-through.
    for (int column = 0; column < 11; column++) {
        float level =
            0.35f + 0.6f * std::fabs(std::sin(column * 1.7f + 0.4f)) * (1 - 0.05f * column);
        int blocks = static_cast<int>(level * 16);
        for (int b = 0; b < blocks; b++) {
            int x0 = 384 + column * 22, y1 = 460 - b * 11;
            Rgb colour = b < 9 ? MakeRgb(60, 230, 120)
                               : (b < 13 ? MakeRgb(250, 220, 60) : MakeRgb(255, 70, 60));
            for (int y = y1 - 8; y < y1; y++)
                for (int x = x0; x < x0 + 18; x++) {
                    float shine = 1.15f - 0.5f * (y - (y1 - 8)) / 8.0f;
                    PixelAt(c, x, y) = ScaleRgb(colour, shine);
                    ValueAt(opaque, x, y) = 1;
                }
        }
    }
    // A few stars in the open black, bright enough not to be keyed away.
    RandomSeries series{64};
    for (int i = 0; i < 90; i++) {
        int x = 366 + static_cast<int>(NextRandom(series) * 272);
        int y = 268 + static_cast<int>(NextRandom(series) * 208);
        if (ValueAt(opaque, x, y) > 0) continue;
        float b = 0.3f + 0.7f * NextRandom(series);
        PixelAt(c, x, y) = ScaleRgb(MakeRgb(200, 220, 255), b);
        ValueAt(opaque, x, y) = 1;
    }
    SettleKeyedPicture(c, opaque);
    return c;
}

// Slot 17: the frame over the rings and the sine bars. Its top 70 rows are a solid header;
// two pillars stand at the sides; everything between them is black so the scene shows.
Canvas PaintFrame() {
    Canvas c = MakeCanvas(640, 480, {0, 0, 0});
    Mask opaque = MakeMask(640, 480);
    const int pillar = 66;

    // The header: deep steel with copper bars, bevelled lower lip.
    for (int y = 0; y < 70; y++)
        for (int x = 0; x < 640; x++) {
            float n = FractalNoise(x / 40.0f, y / 8.0f, 4, 71);
            PixelAt(c, x, y) = MixRgb(MakeRgb(14, 18, 50), MakeRgb(40, 30, 90), n);
            ValueAt(opaque, x, y) = 1;
        }
    for (int i = 0; i < 5; i++)
        AddCopperBar(c, 6 + i * 13.0f, 4.5f, HsvRgb(0.62f + i * 0.07f, 0.75f, 0.45f), 0, 640);
    for (int y = 62; y < 70; y++)
        for (int x = 0; x < 640; x++) {
            float t = (y - 62) / 8.0f;
            PixelAt(c, x, y) = RampColour({{0, MakeRgb(240, 240, 255)},
                                           {0.3f, MakeRgb(150, 160, 210)},
                                           {1, MakeRgb(40, 40, 80)}},
                                          t);
        }

    // The pillars, joined to the header by rounded braces.
    PaintTube(c, opaque, 0, pillar, 70, 480, MakeRgb(110, 120, 190));
    PaintTube(c, opaque, 640 - pillar, 640, 70, 480, MakeRgb(110, 120, 190));
    for (int y = 70; y < 110; y++)
        for (int x = 0; x < 640; x++) {
            bool left = x >= pillar && x < pillar + 40;
            bool right = x < 640 - pillar && x >= 600 - pillar;
            if (!left && !right) continue;
            float cx = left ? pillar + 40.0f : 600.0f - pillar, cy = 110;
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            if (d < 40) continue;
            float cover = Clamp01(d - 40 + 0.5f);
            float t = Clamp01((d - 40) / 6.0f);
            Rgb steel = MixRgb(MakeRgb(230, 235, 255), MakeRgb(70, 80, 140), t);
            BlendPixel(c, x, y, steel, cover);
            ValueAt(opaque, x, y) = cover;
        }
    // Lamps down the pillars, cycling through colours.
    for (int i = 0; i < 6; i++) {
        Rgb colour = HsvRgb(0.08f + i * 0.16f, 0.8f, 1.0f);
        PaintLamp(c, pillar / 2.0f, 135 + i * 60.0f, 13, colour);
        PaintLamp(c, 640 - pillar / 2.0f, 135 + i * 60.0f, 13,
                  HsvRgb(0.58f - i * 0.16f, 0.8f, 1.0f));
    }

    // The name in the header.
    Mask text = MakeMask(640, 480);
    const char *name = "VELKAROSHIN";
    int size = 44;
    int width = TextWidth(SansBold, size, name, 6);
    int baseline = 31 + CapHeight(SansBold, size) / 2;
    DrawText(text, SansBold, size, (640 - width) / 2, baseline, name, 6);
    ShapeStyle gold;
    gold.fill = GoldRamp();
    gold.fillTop = static_cast<float>(baseline - CapHeight(SansBold, size));
    gold.fillBottom = static_cast<float>(baseline);
    gold.relief = 10;
    gold.outline = 2;
    gold.outlineColour = MakeRgb(20, 8, 4);
    gold.glowRadius = 10;
    gold.glowColour = MakeRgb(255, 120, 30);
    gold.glowStrength = 0.8f;
    gold.shadowOffset = 3;
    PaintStyledShape(c, text, gold);
    // Rivets at the header's ends.
    for (int i = 0; i < 2; i++)
        for (int k = 0; k < 2; k++)
            PaintLamp(c, i == 0 ? 22.0f + k * 26 : 618.0f - k * 26, 31, 6, MakeRgb(190, 200, 230));
    SettleKeyedPicture(c, opaque);
    return c;
}

// Slot 18: painted on the cube's top face: a gold "V" in a ring on a blue bevelled tile.
Canvas PaintCubeFace() {
    Canvas c = MakeCanvas(85, 85, MakeRgb(10, 20, 60));
    for (int y = 0; y < 85; y++)
        for (int x = 0; x < 85; x++) {
            float d = std::hypot(x - 42.0f, y - 42.0f) / 60.0f;
            PixelAt(c, x, y) = MixRgb(MakeRgb(40, 90, 220), MakeRgb(8, 14, 60), Clamp01(d));
        }
    Mask tile = MakeMask(85, 85);
    MaskRoundRect(tile, 0, 0, 85, 85, 8);
    Mask hollow = MakeMask(85, 85);
    MaskRoundRect(hollow, 5, 5, 80, 80, 5);
    ShapeStyle steel;
    steel.fill = {{0, MakeRgb(230, 235, 255)}, {1, MakeRgb(100, 110, 160)}};
    steel.fillBottom = 85;
    steel.bevelRadius = 2;
    steel.relief = 6;
    PaintStyledShape(c, SubtractMask(tile, hollow), steel);
    Mask emblem = MakeMask(85, 85);
    MaskRing(emblem, 42.5f, 42.5f, 29, 35);
    DrawGlyphCentred(emblem, SansBold, 58, 0, 85, 63, 'V');
    ShapeStyle gold;
    gold.fill = GoldRamp();
    gold.fillTop = 8;
    gold.fillBottom = 77;
    gold.bevelRadius = 2;
    gold.relief = 9;
    gold.outline = 1;
    gold.outlineColour = MakeRgb(20, 10, 5);
    gold.glowRadius = 4;
    gold.glowColour = MakeRgb(255, 160, 40);
    gold.glowStrength = 0.7f;
    PaintStyledShape(c, emblem, gold);
    return c;
}

// Slot 19: the rippling surface's texture: a neon plasma with a glowing grid, so the
// waves show as they bend the lines.
Canvas PaintWaveSurface() {
    Canvas c = MakeCanvas(256, 256, {0, 0, 0});
    std::vector<RampStop> palette = {{0.0f, MakeRgb(10, 10, 80)},    {0.2f, MakeRgb(30, 80, 200)},
                                     {0.4f, MakeRgb(40, 220, 230)},  {0.5f, MakeRgb(230, 255, 250)},
                                     {0.6f, MakeRgb(255, 120, 220)}, {0.8f, MakeRgb(140, 30, 170)},
                                     {1.0f, MakeRgb(10, 10, 80)}};
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            float fx = static_cast<float>(x), fy = static_cast<float>(y);
            // A classic plasma: a sum of sines along rows, columns, a diagonal and rings.
            float v = std::sin(fx / 19.0f) + std::sin(fy / 13.0f) + std::sin((fx + fy) / 27.0f) +
                      std::sin(std::hypot(fx - 128, fy - 128) / 11.0f);
            float at = (v + 4) / 8 * 2.0f;
            at -= std::floor(at);
            Rgb col = RampColour(palette, at);
            col = ScaleRgb(col, 0.85f + 0.3f * FractalNoise(fx / 8, fy / 8, 3, 81));
            // Grid lines every 32 texels, soft and bright.
            float gx = std::fabs(std::fmod(fx + 16.5f, 32.0f) - 16),
                  gy = std::fabs(std::fmod(fy + 16.5f, 32.0f) - 16);
            float line = std::max(Clamp01(1.5f - (16 - gx)), Clamp01(1.5f - (16 - gy)));
            col = AddRgb(col, ScaleRgb(MakeRgb(255, 255, 255), line * 0.55f));
            PixelAt(c, x, y) = col;
        }
    return c;
}
