// paint_dots.cpp - the pictures of the dot scenes: dot source, logo strip, dot textures, greetings picture.
#include <cmath>

#include "tools/artmaker/art_pictures.h"

// Turns a canvas upside down (first row last).
static void FlipRows(Canvas &c) {
    for (int y = 0; y < c.height / 2; y++)
        for (int x = 0; x < c.width; x++)
            std::swap(PixelAt(c, x, y), PixelAt(c, x, c.height - 1 - y));
}

// Slot 35: the dot-morph picture, one 3D dot per pixel. Bold shapes in saturated colours
// and almost no black, since a black dot vanishes on the black screen: a gold "V" inside a
// ring on a blue-to-magenta field with a white star.
//
// The dot scene maps picture row 0 to model y = 0 with y growing upward, which turns the
// picture over on screen; it is therefore stored upside down here so that it stands upright.
Canvas PaintDotSource() {
    Canvas c = MakeCanvas(51, 59, {0, 0, 0});
    for (int y = 0; y < 59; y++)
        for (int x = 0; x < 51; x++) {
            float t = (x * 0.4f + y) / 79.0f;  // a diagonal sweep
            PixelAt(c, x, y) = RampColour({{0, MakeRgb(50, 110, 255)},
                                           {0.5f, MakeRgb(150, 50, 245)},
                                           {1, MakeRgb(255, 40, 160)}},
                                          t);
        }
    // The ring: cyan with a lit upper edge.
    Mask ring = MakeMask(51, 59);
    MaskRing(ring, 25.5f, 27.5f, 19.5f, 24.5f);
    for (int y = 0; y < 59; y++)
        for (int x = 0; x < 51; x++) {
            float up = (27.5f - y) / 24.5f;
            BlendPixel(c, x, y, MixRgb(MakeRgb(0, 200, 255), MakeRgb(220, 255, 255), Clamp01(up)),
                       ValueAt(ring, x, y));
        }
    // The "V": a red rim around gold.
    Mask v = MakeMask(51, 59);
    // Two convex arms meeting at the foot.
    MaskPolygon(v, {8, 9, 20, 9, 30.5f, 47, 20.5f, 47});
    MaskPolygon(v, {31, 9, 43, 9, 30.5f, 47, 20.5f, 47});
    Mask rim = GrowMask(v, 2);
    PaintMask(c, rim, 0, 0, MakeRgb(230, 20, 40));
    for (int y = 0; y < 59; y++)
        for (int x = 0; x < 51; x++) {
            Rgb gold = RampColour({{0, MakeRgb(255, 255, 140)},
                                   {0.6f, MakeRgb(255, 200, 0)},
                                   {1, MakeRgb(255, 120, 0)}},
                                  (y - 10) / 36.0f);
            BlendPixel(c, x, y, gold, ValueAt(v, x, y));
        }
    // A white four-pointed star at the bottom.
    Mask star = MakeMask(51, 59);
    MaskPolygon(star, {25.5f, 47.5f, 27.2f, 53, 25.5f, 58.5f, 23.8f, 53});
    MaskPolygon(star, {19.5f, 53, 25.5f, 51.3f, 31.5f, 53, 25.5f, 54.7f});
    PaintMask(c, star, 0, 0, MakeRgb(255, 255, 255));
    FlipRows(c);
    return c;
}

// Slot 36: the logo strip under the dot morph, drawn at (0, 380): a bevelled badge with
// the name on two lines.
Canvas PaintDotLogo() {
    Canvas c = MakeCanvas(158, 101, {0, 0, 0});
    Mask badge = MakeMask(158, 101);
    MaskRoundRect(badge, 3, 3, 155, 98, 12);
    Canvas inside = MakeCanvas(158, 101, {0, 0, 0});
    VerticalGradient(
        inside, 3, 98,
        {{0, MakeRgb(20, 30, 90)}, {0.5f, MakeRgb(60, 20, 100)}, {1, MakeRgb(20, 10, 50)}});
    for (int i = 0; i < 4; i++)
        AddCopperBar(inside, 18 + i * 22.0f, 3.0f, HsvRgb(0.55f + i * 0.08f, 0.8f, 0.35f), 0, 158);
    for (int y = 0; y < 101; y++)
        for (int x = 0; x < 158; x++)
            BlendPixel(c, x, y, PixelAt(inside, x, y), ValueAt(badge, x, y));
    Mask hollow = MakeMask(158, 101);
    MaskRoundRect(hollow, 7, 7, 151, 94, 9);
    ShapeStyle steel;
    steel.fill = {
        {0, MakeRgb(235, 240, 255)}, {0.5f, MakeRgb(120, 130, 180)}, {1, MakeRgb(210, 215, 240)}};
    steel.fillBottom = 101;
    steel.bevelRadius = 2;
    steel.relief = 6;
    PaintStyledShape(c, SubtractMask(badge, hollow), steel);

    Mask text = MakeMask(158, 101);
    int size = 34;
    while (TextWidth(SansBold, size, "roshin") > 128) size--;
    DrawText(text, SansBold, size, (158 - TextWidth(SansBold, size, "velka")) / 2, 44, "velka");
    DrawText(text, SansBold, size, (158 - TextWidth(SansBold, size, "roshin")) / 2, 82, "roshin");
    ShapeStyle gold;
    gold.fill = GoldRamp();
    gold.fillTop = 16;
    gold.fillBottom = 84;
    gold.relief = 9;
    gold.bevelRadius = 2;
    gold.outline = 2;
    gold.outlineColour = MakeRgb(30, 8, 10);
    gold.glowRadius = 6;
    gold.glowColour = MakeRgb(255, 100, 40);
    gold.glowStrength = 0.7f;
    PaintStyledShape(c, text, gold);
    return c;
}

// Slot 47: the credits' title dot, a lit cyan bead whose black corners are transparent.
Canvas PaintTitleDot() {
    Canvas c = MakeCanvas(16, 16, {0, 0, 0});
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            float dx = (x + 0.5f - 8) / 7.5f, dy = (y + 0.5f - 8) / 7.5f;
            float d2 = dx * dx + dy * dy;
            if (d2 >= 1) continue;
            float nz = std::sqrt(1 - d2);
            float diffuse = Clamp01(-0.45f * dx - 0.5f * dy + 0.74f * nz);
            float gloss = std::pow(Clamp01((-0.45f * dx - 0.5f * dy + 1.74f * nz) / 1.94f), 20.0f);
            Rgb col = AddRgb(ScaleRgb(MakeRgb(60, 170, 255), 0.25f + 0.85f * diffuse),
                             ScaleRgb(MakeRgb(255, 255, 255), gloss));
            // Soften the rim by its coverage; keep it off pure black.
            float cover = Clamp01((1 - std::sqrt(d2)) * 7.5f + 0.5f);
            PixelAt(c, x, y) = ScaleRgb(col, std::max(cover, 0.2f));
        }
    return c;
}

// Slot 48: the greetings' dot, white with a grey rim on black.
Canvas PaintGreetDot() {
    Canvas c = MakeCanvas(8, 8, {0, 0, 0});
    Mask rim = MakeMask(8, 8), core = MakeMask(8, 8);
    MaskDisc(rim, 4, 4, 3.7f);
    MaskDisc(core, 4, 4, 2.2f);
    PaintMask(c, rim, 0, 0, MakeRgb(140, 140, 150));
    PaintMask(c, core, 0, 0, MakeRgb(255, 255, 255));
    return c;
}

// Slot 49: the greetings' picture, uncovered from its top while it bounces: the word
// "greetings" over a lit globe wrapped in a ring of hearts.
Canvas PaintGreetPicture() {
    Canvas c = MakeCanvas(160, 120, {0, 0, 0});
    VerticalGradient(
        c, 0, 120,
        {{0, MakeRgb(40, 10, 70)}, {0.6f, MakeRgb(120, 30, 110)}, {1, MakeRgb(250, 120, 90)}});
    PaintStars(c, 0, 0, 160, 120, 60, 90);

    // The globe: oceans and land from noise, lit from the upper left, with an atmosphere.
    const float gx = 80, gy = 84, gr = 30;
    AddGlow(c, gx, gy, gr + 16, MakeRgb(90, 160, 255), 0.7f);
    for (int y = 0; y < 120; y++)
        for (int x = 0; x < 160; x++) {
            float dx = (x + 0.5f - gx) / gr, dy = (y + 0.5f - gy) / gr;
            float d2 = dx * dx + dy * dy;
            if (d2 >= 1.05f) continue;
            float nz = std::sqrt(std::max(1 - d2, 0.0f));
            // Spherical texture coordinates so the land bends round the globe.
            float lon = std::atan2(dx, nz) * 1.2f,
                  lat = std::asin(Clamp01(std::fabs(dy)) * (dy < 0 ? -1 : 1));
            float land = FractalNoise(lon * 3 + 10, lat * 3 + 4, 4, 91);
            Rgb surface =
                land > 0.55f
                    ? MixRgb(MakeRgb(60, 170, 60), MakeRgb(200, 190, 110), (land - 0.55f) * 3)
                    : MixRgb(MakeRgb(10, 40, 140), MakeRgb(30, 110, 210), land / 0.55f);
            float diffuse = Clamp01(-0.5f * dx - 0.55f * dy + 0.67f * nz);
            Rgb col = AddRgb(ScaleRgb(surface, 0.12f + 0.95f * diffuse),
                             ScaleRgb(MakeRgb(150, 200, 255), std::pow(1 - nz, 2.5f) * 0.8f));
            BlendPixel(c, x, y, col, Clamp01((1 - std::sqrt(d2)) * gr + 0.5f));
        }
    // Hearts around it.
    for (int i = 0; i < 9; i++) {
        float a = i * 6.2831853f / 9 + 0.3f;
        float hx = gx + std::cos(a) * 52, hy = gy + std::sin(a) * 20 - 2;
        Mask heart = MakeMask(160, 120);
        MaskDisc(heart, hx - 2.2f, hy - 1.5f, 2.7f);
        MaskDisc(heart, hx + 2.2f, hy - 1.5f, 2.7f);
        MaskPolygon(heart, {hx - 4.7f, hy - 0.6f, hx + 4.7f, hy - 0.6f, hx, hy + 5});
        ShapeStyle red;
        red.fill = {{0, MakeRgb(255, 120, 160)}, {1, MakeRgb(230, 20, 70)}};
        red.fillTop = hy - 4;
        red.fillBottom = hy + 5;
        red.bevelRadius = 1;
        red.relief = 4;
        PaintStyledShape(c, heart, red);
    }
    // The word.
    Mask word = MakeMask(160, 120);
    int size = 34;
    while (TextWidth(SansBold, size, "greetings") > 148) size--;
    DrawText(word, SansBold, size, (160 - TextWidth(SansBold, size, "greetings")) / 2, 36,
             "greetings");
    ShapeStyle chrome;
    chrome.fill = ChromeRamp();
    chrome.fillTop = static_cast<float>(36 - CapHeight(SansBold, size));
    chrome.fillBottom = 42;
    chrome.relief = 8;
    chrome.bevelRadius = 2;
    chrome.outline = 2;
    chrome.outlineColour = MakeRgb(10, 6, 30);
    chrome.glowRadius = 6;
    chrome.glowColour = MakeRgb(255, 90, 200);
    chrome.shadowOffset = 2;
    PaintStyledShape(c, word, chrome);
    return c;
}
