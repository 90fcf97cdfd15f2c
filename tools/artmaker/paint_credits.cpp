// paint_credits.cpp - the pictures of the credits: letter strip, background and portrait.
#include <cmath>

#include "tools/artmaker/art_pictures.h"

// Slot 42: 37 cells of 48 x 48 on black: lowercase a to z in cells 0 to 25, the digits in
// cells 26 to 35 (not used by the credits), cell 36 blank. The credits add the letters onto
// their background stretched up to about 86 x 200, so they are bold, bright and shaded
// from a white-hot top through orange to red, with a bevel and a thin dark edge.
Canvas PaintFontStrip() {
    Canvas c = MakeCanvas(1777, 48, {0, 0, 0});
    Mask letters = MakeMask(1777, 48);
    const int size = 42, baseline = 36;
    for (int n = 0; n < 26; n++)
        DrawGlyphCentred(letters, SansBold, size, 48 * n, 48 * n + 48, baseline, 'a' + n);
    for (int n = 0; n < 10; n++)
        DrawGlyphCentred(letters, SansBold, size, 48 * (26 + n), 48 * (27 + n), baseline, '0' + n);
    ShapeStyle hot;
    hot.fill = {{0, MakeRgb(255, 255, 230)},
                {0.3f, MakeRgb(255, 220, 90)},
                {0.65f, MakeRgb(255, 120, 20)},
                {1, MakeRgb(210, 30, 50)}};
    hot.fillTop = 4;
    hot.fillBottom = 46;
    hot.bevelRadius = 2;
    hot.relief = 9;
    hot.specular = 0.7f;
    hot.ambient = 0.55f;
    hot.outline = 1;
    hot.outlineColour = MakeRgb(70, 10, 20);
    PaintStyledShape(c, letters, hot);
    // Nothing may spill across a cell's edge, and the blank cell and last column stay black.
    for (int y = 0; y < 48; y++) {
        for (int n = 0; n < 37; n++) {
            PixelAt(c, 48 * n, y) = {0, 0, 0};
            PixelAt(c, 48 * n + 47, y) = {0, 0, 0};
        }
        for (int x = 48 * 36; x < 1777; x++) PixelAt(c, x, y) = {0, 0, 0};
    }
    return c;
}

// Slot 44: the credits' background, behind everything. Dark in the middle, where the name
// line is added on top and the title dots are blended in; copper bars and the name above,
// a glowing floor grid below.
Canvas PaintCreditsBackground() {
    Canvas c = MakeCanvas(640, 480, {0, 0, 0});
    VerticalGradient(c, 0, 480,
                     {{0, MakeRgb(12, 6, 36)},
                      {0.45f, MakeRgb(6, 4, 20)},
                      {0.75f, MakeRgb(10, 4, 26)},
                      {1, MakeRgb(30, 8, 50)}});
    PaintStars(c, 0, 0, 640, 480, 260, 44);
    // Faint offset cells over the middle, a texture that does not fight the letters.
    for (int y = 96; y < 440; y++)
        for (int x = 0; x < 640; x++) {
            float q = x / 26.0f, r = y / 15.0f;
            float row = std::floor(r);
            float shift = (static_cast<int>(row) & 1) ? 0.5f : 0.0f;
            float fx = q + shift - std::floor(q + shift) - 0.5f, fy = r - row - 0.5f;
            float edge = std::max(std::fabs(fx) * 1.1f, std::fabs(fy));
            float line = SmoothStep(0.4f, 0.5f, edge);
            AddPixel(c, x, y, MakeRgb(60, 40, 140),
                     line * 0.25f * (0.4f + 0.6f * FractalNoise(x / 80.0f, y / 80.0f, 3, 45)));
        }
    // The header: copper bars and the name.
    for (int i = 0; i < 6; i++)
        AddCopperBar(c, 14 + i * 12.0f, 5.0f, HsvRgb(0.9f - i * 0.1f, 0.8f, 0.5f), 0, 640);
    Mask name = MakeMask(640, 480);
    const char *words = "velkaroshin";
    int size = 54;
    DrawText(name, SansBold, size, 640 - 24 - TextWidth(SansBold, size, words, 1), 64, words, 1);
    ShapeStyle chrome;
    chrome.fill = ChromeRamp();
    chrome.fillTop = static_cast<float>(64 - CapHeight(SansBold, size));
    chrome.fillBottom = 64;
    chrome.relief = 10;
    chrome.outline = 2;
    chrome.outlineColour = MakeRgb(6, 4, 20);
    chrome.glowRadius = 10;
    chrome.glowColour = MakeRgb(200, 60, 255);
    chrome.shadowOffset = 4;
    PaintStyledShape(c, name, chrome);
    Mask credits = MakeMask(640, 480);
    DrawText(credits, SansBold, 16, 640 - 26 - TextWidth(SansBold, 16, "the credits", 4), 88,
             "the credits", 4);
    ShapeStyle pale;
    pale.fill = {{0, MakeRgb(255, 220, 255)}, {1, MakeRgb(200, 160, 255)}};
    pale.fillTop = 76;
    pale.fillBottom = 88;
    pale.bevelRadius = 1;
    pale.relief = 2;
    pale.specular = 0.2f;
    PaintStyledShape(c, credits, pale);
    // A floor grid at the bottom, glowing toward the horizon at y 440.
    for (int y = 440; y < 480; y++) {
        float depth = (y - 440 + 0.5f) / 40.0f;
        float z = 1.0f / (depth + 0.05f);
        for (int x = 0; x < 640; x++) {
            float worldX = (x + 0.5f - 400) * z / 50.0f;
            float lineX = std::fabs(worldX - std::round(worldX)) / (z / 50.0f);
            float lineZ = std::fabs(z - std::round(z)) / (z * z / 40.0f);
            float grid = std::max(Clamp01(1.2f - lineX),
                                  Clamp01(1.2f - lineZ) * SmoothStep(0.0f, 0.2f, depth));
            AddPixel(c, x, y, MakeRgb(200, 60, 255), grid * (0.35f + 0.5f * depth));
        }
    }
    for (int y = 432; y < 448; y++)
        for (int x = 0; x < 640; x++)
            AddPixel(c, x, y, MakeRgb(230, 90, 255),
                     0.45f * std::exp(-std::fabs(y - 440.0f) / 2.5f));
    return c;
}

// Slot 45: the tall picture at the left of the credits (148 x 360 at (28, 115)): a gold
// framed card of a crystal spire under a crescent moon, the year on a plate at the foot.
Canvas PaintCreditsPortrait() {
    Canvas c = MakeCanvas(148, 360, {0, 0, 0});
    VerticalGradient(c, 0, 360,
                     {{0, MakeRgb(6, 8, 40)},
                      {0.55f, MakeRgb(40, 20, 100)},
                      {0.85f, MakeRgb(160, 50, 120)},
                      {1, MakeRgb(250, 130, 80)}});
    PaintStars(c, 8, 8, 140, 230, 90, 46);
    // A crescent moon: a disc less a shifted disc.
    Mask moon = MakeMask(148, 360), bite = MakeMask(148, 360);
    MaskDisc(moon, 104, 52, 20);
    MaskDisc(bite, 114, 45, 18);
    Mask crescent = SubtractMask(moon, bite);
    AddGlow(c, 100, 56, 50, MakeRgb(255, 220, 160), 0.35f);
    PaintMask(c, crescent, 0, 0, MakeRgb(255, 245, 210));

    // Distant hills and the spire standing on them.
    for (int x = 0; x < 148; x++) {
        float top = 292 - 22 * FractalNoise(x / 30.0f, 2.0f, 3, 47);
        for (int y = static_cast<int>(top); y < 360; y++)
            BlendPixel(c, x, y, MakeRgb(30, 10, 50), Clamp01(y + 1 - top));
    }
    // The spire: faceted, each facet a flat shade of the crystal's colour.
    const float cx = 66, base = 300, tip = 78;
    struct Facet {
        std::vector<float> xy;
        float light;
    };
    const Facet facets[] = {
        {{cx, tip, cx - 26, 150, cx - 22, base}, 1.0f},
        {{cx, tip, cx - 22, base, cx, base + 6}, 0.75f},
        {{cx, tip, cx, base + 6, cx + 22, base}, 0.5f},
        {{cx, tip, cx + 22, base, cx + 26, 150}, 0.3f},
    };
    AddGlow(c, cx, 190, 90, MakeRgb(80, 200, 255), 0.45f);
    for (const Facet &f : facets) {
        Mask m = MakeMask(148, 360);
        MaskPolygon(m, f.xy);
        for (int y = 0; y < 360; y++)
            for (int x = 0; x < 148; x++) {
                float cover = ValueAt(m, x, y);
                if (cover <= 0) continue;
                float t = (y - tip) / (base - tip);
                Rgb crystal = MixRgb(MakeRgb(200, 250, 255), MakeRgb(40, 120, 220), Clamp01(t));
                Rgb col = ScaleRgb(crystal, 0.35f + 0.75f * f.light);
                // Inner light bands, as if the crystal were lit from within.
                col = AddRgb(
                    col, ScaleRgb(MakeRgb(160, 240, 255),
                                  0.25f * std::pow(std::sin(y * 0.09f + x * 0.05f) * 0.5f + 0.5f,
                                                   6.0f)));
                BlendPixel(c, x, y, col, cover);
            }
    }
    // A bright glint at the tip.
    AddGlow(c, cx, tip + 2, 10, MakeRgb(255, 255, 255), 1.2f);
    for (int k = -14; k <= 14; k++) {
        float a = std::pow(1 - std::abs(k) / 15.0f, 2.0f);
        AddPixel(c, static_cast<int>(cx) + k, static_cast<int>(tip) + 2, MakeRgb(255, 255, 255), a);
        AddPixel(c, static_cast<int>(cx), static_cast<int>(tip) + 2 + k, MakeRgb(255, 255, 255), a);
    }

    // The plate with the year.
    Mask plate = MakeMask(148, 360);
    MaskRoundRect(plate, 30, 318, 118, 346, 6);
    ShapeStyle steel;
    steel.fill = {{0, MakeRgb(90, 60, 110)}, {1, MakeRgb(40, 20, 60)}};
    steel.fillTop = 318;
    steel.fillBottom = 346;
    steel.bevelRadius = 3;
    steel.relief = 8;
    steel.specular = 0.4f;
    PaintStyledShape(c, plate, steel);
    Mask year = MakeMask(148, 360);
    DrawText(year, SansBold, 20, 74 - TextWidth(SansBold, 20, "2007", 2) / 2, 340, "2007", 2);
    ShapeStyle gold;
    gold.fill = GoldRamp();
    gold.fillTop = 325;
    gold.fillBottom = 340;
    gold.bevelRadius = 1;
    gold.relief = 5;
    PaintStyledShape(c, year, gold);

    // The gold frame round the card.
    Mask outer = MakeMask(148, 360), inner = MakeMask(148, 360);
    MaskRoundRect(outer, 0, 0, 148, 360, 10);
    MaskRoundRect(inner, 7, 7, 141, 353, 5);
    // Corners outside the rounded frame are black on the card too.
    for (int y = 0; y < 360; y++)
        for (int x = 0; x < 148; x++)
            PixelAt(c, x, y) = ScaleRgb(PixelAt(c, x, y), ValueAt(outer, x, y));
    ShapeStyle frame;
    frame.fill = GoldRamp();
    frame.fillTop = 0;
    frame.fillBottom = 360;
    frame.bevelRadius = 3;
    frame.relief = 10;
    PaintStyledShape(c, SubtractMask(outer, inner), frame);
    return c;
}
