// paint_screens.cpp - the full-screen pictures: opening logo, band, curtain, cover and closing picture.
#include <cmath>

#include "tools/artmaker/art_pictures.h"

// A lit sphere's normal and light at a point, or false outside it. Light from upper left.
static bool SphereLight(float cx, float cy, float r, float x, float y, float &nx, float &ny,
                        float &nz, float &diffuse) {
    nx = (x - cx) / r;
    ny = (y - cy) / r;
    float d2 = nx * nx + ny * ny;
    if (d2 >= 1) return false;
    nz = std::sqrt(1 - d2);
    diffuse = -0.55f * nx - 0.5f * ny + 0.67f * nz;
    return true;
}

// Slot 1: the opening logo. Chrome title over a nebula, copper bars and a planet's rim.
Canvas PaintLogo() { return PaintLogoAt(640, 480); }

// Every length is given for 640 x 480 and scaled by s; at s = 1 each product is exact.
Canvas PaintLogoAt(int width, int height) {
    const float s = height / 480.0f;
    const auto scaled = [s](float length) { return static_cast<int>(length * s); };
    Canvas c = MakeCanvas(width, height, {0, 0, 0});
    VerticalGradient(
        c, 0, height,
        {{0, MakeRgb(2, 2, 14)}, {0.55f, MakeRgb(16, 6, 40)}, {1, MakeRgb(34, 8, 48)}});
    AddNebula(c, MakeRgb(150, 30, 140), MakeRgb(20, 90, 170), 150 * s, 0.45f, 11);
    // As many stars to the pixel as on the logo's 640 x 480.
    PaintStars(c, 0, 0, width, height, static_cast<int>(650L * width * height / (640 * 480)), 1);

    // The rim of a big planet low on the screen, lit from above, with a blue atmosphere.
    const float pcx = width * 0.5f, pcy = 1400 * s, pr = 1010 * s;
    for (int y = scaled(330); y < height; y++)
        for (int x = 0; x < width; x++) {
            float dx = x + 0.5f - pcx, dy = y + 0.5f - pcy;
            float d = std::sqrt(dx * dx + dy * dy);
            if (d < pr) {
                float depth = (pr - d);
                float n = FractalNoise(x / (60.0f * s), y / (14.0f * s), 5, 3);
                Rgb ground = MixRgb(MakeRgb(10, 20, 60), MakeRgb(40, 70, 130), n);
                float lit = std::exp(-depth / (35.0f * s));
                PixelAt(c, x, y) = AddRgb(ScaleRgb(ground, 0.35f + 0.65f * lit),
                                          ScaleRgb(MakeRgb(120, 200, 255), lit * 0.8f));
            }
            float halo = std::exp(-std::abs(d - pr) / (9.0f * s)) +
                         0.4f * std::exp(-std::max(d - pr, 0.0f) / (40.0f * s));
            AddPixel(c, x, y, MakeRgb(70, 150, 255), halo * 0.8f);
        }

    // Copper bars above and below the title.
    const float hues[] = {0.0f, 0.08f, 0.15f, 0.55f, 0.62f, 0.75f, 0.85f};
    for (int i = 0; i < 7; i++) {
        AddCopperBar(c, (108 + i * 7.0f) * s, 4.0f * s, HsvRgb(hues[i], 0.85f, 0.55f), 0, width);
        AddCopperBar(c, (292 + i * 7.0f) * s, 4.0f * s, HsvRgb(hues[6 - i], 0.85f, 0.45f), 0,
                     width);
    }

    // The title, fitted to 580 pixels.
    const char *title = "Velkaroshin";
    const int tracking = scaled(-2);
    int size = scaled(120);
    while (size > 20 && TextWidth(SansBold, size, title, tracking) > scaled(580)) size--;
    int textWidth = TextWidth(SansBold, size, title, tracking);
    int baseline = scaled(245);
    int top = baseline - CapHeight(SansBold, size);
    Mask text = MakeMask(width, height);
    DrawText(text, SansBold, size, (width - textWidth) / 2, baseline, title, tracking);
    ShapeStyle chrome;
    chrome.fill = ChromeRamp();
    chrome.fillTop = static_cast<float>(top);
    chrome.fillBottom = static_cast<float>(baseline);
    chrome.bevelRadius = scaled(3);
    chrome.relief = 12 * s;
    chrome.specular = 0.9f;
    chrome.outline = scaled(3);
    chrome.outlineColour = MakeRgb(8, 6, 26);
    chrome.glowRadius = scaled(16);
    chrome.glowColour = MakeRgb(60, 110, 255);
    chrome.glowStrength = 1.1f;
    chrome.shadowOffset = scaled(6);
    PaintStyledShape(c, text, chrome);
    AddSparkle(c, (width - textWidth) / 2 + size * 0.1f, static_cast<float>(top) + 4 * s, 26 * s,
               MakeRgb(255, 255, 255));
    AddSparkle(c, (width + textWidth) / 2 - size * 0.12f, static_cast<float>(baseline) - 6 * s,
               18 * s, MakeRgb(200, 220, 255));

    // The line under it.
    const char *line = "a demo for the talversink demo party 2007";
    const int lineSize = scaled(15), lineTracking = scaled(2), lineBaseline = scaled(362);
    Mask small = MakeMask(width, height);
    int lineWidth = TextWidth(SansBold, lineSize, line, lineTracking);
    DrawText(small, SansBold, lineSize, (width - lineWidth) / 2, lineBaseline, line, lineTracking);
    ShapeStyle lavender;
    lavender.fill = {{0, MakeRgb(255, 230, 255)}, {1, MakeRgb(190, 150, 255)}};
    lavender.fillTop = 350 * s;
    lavender.fillBottom = static_cast<float>(lineBaseline);
    lavender.bevelRadius = scaled(1);
    lavender.relief = 3 * s;
    lavender.specular = 0.3f;
    lavender.glowRadius = scaled(6);
    lavender.glowColour = MakeRgb(150, 60, 200);
    lavender.glowStrength = 0.8f;
    PaintStyledShape(c, small, lavender);
    return c;
}

// Slot 2: the band under the dissolve, a neon sunset over a grid plain. No pixel is black.
Canvas PaintBand() {
    const int horizon = 128;
    Canvas c = MakeCanvas(640, 205, {0, 0, 0});
    VerticalGradient(c, 0, horizon,
                     {{0, MakeRgb(18, 8, 60)},
                      {0.45f, MakeRgb(90, 20, 110)},
                      {0.8f, MakeRgb(220, 70, 110)},
                      {1, MakeRgb(255, 150, 90)}});
    PaintStars(c, 0, 0, 640, 70, 120, 21);

    // The sun: yellow to pink, cut by gaps that widen toward the horizon.
    const float sx = 320, sy = 96, sr = 70;
    AddGlow(c, sx, sy, 190, MakeRgb(255, 90, 120), 0.55f);
    for (int y = 0; y < horizon; y++)
        for (int x = 0; x < 640; x++) {
            float dx = x + 0.5f - sx, dy = y + 0.5f - sy;
            float inside = sr - std::sqrt(dx * dx + dy * dy);
            if (inside <= -1) continue;
            float t = (y - (sy - sr)) / (2 * sr);
            // Gaps: a band of rows every 9 pixels, thicker lower down.
            if (t > 0.3f) {
                float phase = std::fmod(y + 0.5f - (sy - sr), 8.0f);
                if (phase < (t - 0.3f) * 10.0f) continue;
            }
            Rgb sun = RampColour({{0, MakeRgb(255, 250, 170)},
                                  {0.5f, MakeRgb(255, 170, 60)},
                                  {1, MakeRgb(255, 40, 130)}},
                                 t);
            BlendPixel(c, x, y, sun, Clamp01(inside + 0.5f));
        }

    // Two mountain ranges in front of the sun, the farther lighter.
    for (int layer = 0; layer < 2; layer++) {
        Rgb colour = layer == 0 ? MakeRgb(80, 30, 110) : MakeRgb(40, 14, 66);
        Rgb rim = layer == 0 ? MakeRgb(255, 120, 170) : MakeRgb(200, 80, 200);
        for (int x = 0; x < 640; x++) {
            float n =
                FractalNoise(x / (layer == 0 ? 70.0f : 45.0f), 3.0f + layer * 9, 5, 40 + layer);
            // Keep a dip in the middle so the sun shows.
            float dip = 1.0f - 0.75f * std::exp(-std::pow((x - 320) / 130.0f, 2.0f));
            float peak = horizon - (layer == 0 ? 48 : 30) * n * dip - 4;
            for (int y = static_cast<int>(peak); y < horizon; y++) {
                float cover = Clamp01(y + 1 - peak);
                float down = (y - peak) / (horizon - peak + 1);
                BlendPixel(c, x, y, MixRgb(rim, colour, Clamp01(down * 6)), cover);
            }
        }
    }

    // The plain: a dark floor with a glowing grid running to the vanishing point.
    for (int y = horizon; y < 205; y++) {
        float depth = (y - horizon + 0.5f) / (205 - horizon);
        for (int x = 0; x < 640; x++) {
            Rgb floor = MixRgb(MakeRgb(60, 14, 70), MakeRgb(16, 4, 34), std::sqrt(depth));
            // Perspective: world z = 1 / depth; lines every unit in z and in x.
            float z = 1.0f / (depth + 0.02f);
            float worldX = (x + 0.5f - 320) * z / 40.0f;
            float lineX = std::abs(worldX - std::round(worldX)) / (z / 40.0f);  // pixels from line
            float lineZ = std::abs(z - std::round(z)) / (z * z / (205 - horizon));
            float grid = std::max(Clamp01(1.2f - lineX),
                                  Clamp01(1.2f - lineZ) * SmoothStep(0.0f, 0.25f, depth));
            Rgb glow = MixRgb(MakeRgb(255, 60, 200), MakeRgb(120, 220, 255), depth);
            PixelAt(c, x, y) = AddRgb(floor, ScaleRgb(glow, grid * (0.5f + depth * 0.7f)));
        }
    }
    // Haze over the horizon line.
    for (int y = horizon - 6; y < horizon + 10; y++)
        for (int x = 0; x < 640; x++)
            AddPixel(c, x, y, MakeRgb(255, 120, 160),
                     0.5f * std::exp(-std::abs(y - horizon) / 3.0f));

    // The dissolve keys on black: lift every channel off zero.
    for (Rgb &p : c.pixels)
        p = {std::fmax(p.r, 0.03f), std::fmax(p.g, 0.02f), std::fmax(p.b, 0.04f)};
    return c;
}

// Slot 3: the curtain picture, a ringed planet and its moon over a nebula.
Canvas PaintCurtain() {
    Canvas c = MakeCanvas(640, 480, {0, 0, 0});
    VerticalGradient(c, 0, 480, {{0, MakeRgb(0, 2, 10)}, {1, MakeRgb(6, 10, 30)}});
    AddNebula(c, MakeRgb(20, 110, 140), MakeRgb(120, 40, 150), 170, 0.5f, 5);
    PaintStars(c, 0, 0, 640, 480, 700, 3);

    const float cx = 400, cy = 285, r = 150;
    const float tilt = -0.33f;  // the rings' slant, radians
    const float flatten = 0.26f;
    const float ca = std::cos(tilt), sa = std::sin(tilt);
    // Ring colour at a radius in planet radii: bands of dust with a gap.
    auto ring = [](float rr, float &alpha) -> Rgb {
        alpha = 0;
        if (rr < 1.3f || rr > 2.25f) return {0, 0, 0};
        if (rr > 1.78f && rr < 1.86f) return {0, 0, 0};  // the gap
        float band = 0.5f + 0.5f * std::sin(rr * 60.0f) * std::sin(rr * 23.0f);
        alpha = (0.45f + 0.45f * band) * SmoothStep(1.3f, 1.38f, rr) *
                (1 - SmoothStep(2.15f, 2.25f, rr));
        return MixRgb(MakeRgb(190, 150, 110), MakeRgb(250, 230, 200), band);
    };
    // Rings: back half, planet, front half.
    for (int pass = 0; pass < 3; pass++)
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++) {
                float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                float u = dx * ca + dy * sa, v = -dx * sa + dy * ca;
                if (pass == 1) {
                    float nx, ny, nz, diffuse;
                    if (!SphereLight(cx, cy, r, x + 0.5f, y + 0.5f, nx, ny, nz, diffuse)) {
                        float d = std::sqrt(dx * dx + dy * dy) - r;
                        if (d < 40)
                            AddPixel(
                                c, x, y, MakeRgb(255, 170, 90),
                                0.45f * std::exp(-d / 9.0f) * Clamp01(0.3f - (dx + dy) / (2 * r)));
                        continue;
                    }
                    // Gas bands: latitude along the ring plane, stirred by noise.
                    float lat = (v / r) + 0.08f * (FractalNoise(x / 30.0f, y / 12.0f, 4, 9) - 0.5f);
                    float band = 0.5f + 0.5f * std::sin(lat * 22.0f + 2.0f * std::sin(lat * 7.0f));
                    Rgb gas = RampColour({{0, MakeRgb(120, 60, 30)},
                                          {0.4f, MakeRgb(220, 150, 90)},
                                          {0.7f, MakeRgb(250, 220, 170)},
                                          {1, MakeRgb(190, 110, 60)}},
                                         band);
                    float lit = Clamp01(diffuse * 1.4f);
                    Rgb col = ScaleRgb(gas, 0.04f + 0.96f * lit);
                    // The rings' shadow across the planet, a dark stripe just below the ring plane.
                    float shadowV = v - 0.18f * r;
                    if (std::abs(shadowV) < 9)
                        col = ScaleRgb(col, 0.45f + 0.55f * std::abs(shadowV) / 9.0f);
                    // Blue rim light from the atmosphere on the lit edge.
                    col = AddRgb(
                        col, ScaleRgb(MakeRgb(120, 180, 255), std::pow(1 - nz, 3.0f) * lit * 0.9f));
                    col = AddRgb(col, ScaleRgb(MakeRgb(255, 250, 235),
                                               std::pow(Clamp01(diffuse), 30.0f) * 0.5f));
                    PixelAt(c, x, y) = col;
                    continue;
                }
                if ((pass == 0) != (v < 0)) continue;  // back half above the centre line
                float rr = std::sqrt(u * u + (v / flatten) * (v / flatten)) / r;
                float alpha;
                Rgb col = ring(rr, alpha);
                if (alpha <= 0) continue;
                BlendPixel(c, x, y, col, alpha);
            }

    // A small grey moon up to the left.
    const float mx = 130, my = 120, mr = 42;
    for (int y = 60; y < 180; y++)
        for (int x = 70; x < 190; x++) {
            float nx, ny, nz, diffuse;
            if (!SphereLight(mx, my, mr, x + 0.5f, y + 0.5f, nx, ny, nz, diffuse)) continue;
            float crater = FractalNoise(x / 7.0f, y / 7.0f, 4, 77);
            float dark = SmoothStep(0.55f, 0.7f, crater) * 0.35f;
            Rgb rock =
                ScaleRgb(MakeRgb(200, 195, 190),
                         (1 - dark) * (0.85f + 0.3f * FractalNoise(x / 3.0f, y / 3.0f, 2, 78)));
            float edge = Clamp01((mr - std::sqrt((x + 0.5f - mx) * (x + 0.5f - mx) +
                                                 (y + 0.5f - my) * (y + 0.5f - my))) +
                                 0.5f);
            BlendPixel(c, x, y, ScaleRgb(rock, 0.03f + 0.97f * Clamp01(diffuse * 1.3f)), edge);
        }
    AddGlow(c, 40, 30, 160, MakeRgb(255, 230, 190), 0.25f);  // the far sun off the corner
    return c;
}

// Slot 4: the cover of the dissolve, one flat colour (red 168, green 177, blue 187).
Canvas PaintCover() { return MakeCanvas(640, 480, MakeRgb(168, 177, 187)); }

// Slot 50: the closing picture, a moonlit sea with the end title and its reflection.
Canvas PaintClosing() {
    const int horizon = 300;
    Canvas c = MakeCanvas(640, 480, {0, 0, 0});
    VerticalGradient(
        c, 0, horizon,
        {{0, MakeRgb(2, 4, 18)}, {0.6f, MakeRgb(14, 24, 70)}, {1, MakeRgb(40, 70, 130)}});
    PaintStars(c, 0, 0, 640, horizon - 40, 500, 50);
    AddNebula(c, MakeRgb(40, 60, 150), MakeRgb(110, 40, 130), 200, 0.3f, 51);

    // The moon with its halo.
    const float mx = 500, my = 120, mr = 48;
    AddGlow(c, mx, my, 230, MakeRgb(120, 160, 255), 0.45f);
    for (int y = 60; y < 180; y++)
        for (int x = 440; x < 560; x++) {
            float dx = x + 0.5f - mx, dy = y + 0.5f - my;
            float inside = mr - std::sqrt(dx * dx + dy * dy);
            if (inside < -1) continue;
            float spots = SmoothStep(0.5f, 0.75f, FractalNoise(x / 14.0f, y / 14.0f, 4, 52));
            Rgb moon = MixRgb(MakeRgb(255, 252, 235), MakeRgb(200, 205, 215), spots);
            BlendPixel(c, x, y, moon, Clamp01(inside + 0.5f));
        }

    // Hills on the far shore.
    for (int x = 0; x < 640; x++) {
        float top = horizon - 6 -
                    34 * FractalNoise(x / 90.0f, 1.5f, 4, 53) *
                        (1 - 0.8f * SmoothStep(380, 520, static_cast<float>(x)));
        for (int y = static_cast<int>(top); y < horizon; y++)
            BlendPixel(c, x, y, MakeRgb(8, 12, 34), Clamp01(y + 1 - top));
    }

    // The title and the lines under it.
    Mask title = MakeMask(640, 480);
    const char *words = "the end";
    int size = 104;
    int width = TextWidth(SerifBold, size, words);
    int left = 250 - width / 2, baseline = 215;
    DrawText(title, SerifBold, size, left, baseline, words);
    ShapeStyle chrome;
    chrome.fill = ChromeRamp();
    chrome.fillTop = static_cast<float>(baseline - CapHeight(SerifBold, size));
    chrome.fillBottom = static_cast<float>(baseline);
    chrome.relief = 12;
    chrome.outline = 2;
    chrome.outlineColour = MakeRgb(4, 6, 20);
    chrome.glowRadius = 14;
    chrome.glowColour = MakeRgb(80, 120, 255);
    chrome.shadowOffset = 5;
    PaintStyledShape(c, title, chrome);

    Mask lines = MakeMask(640, 480);
    const char *one = "thanks for watching velkaroshin";
    const char *two = "talversink demo party 2007";
    DrawText(lines, SansBold, 17, 250 - TextWidth(SansBold, 17, one, 1) / 2, 252, one, 1);
    DrawText(lines, SansBold, 13, 250 - TextWidth(SansBold, 13, two, 3) / 2, 276, two, 3);
    ShapeStyle pale;
    pale.fill = {{0, MakeRgb(255, 240, 200)}, {1, MakeRgb(255, 180, 120)}};
    pale.fillTop = 238;
    pale.fillBottom = 276;
    pale.bevelRadius = 1;
    pale.relief = 3;
    pale.specular = 0.3f;
    pale.glowRadius = 5;
    pale.glowColour = MakeRgb(255, 120, 60);
    pale.glowStrength = 0.6f;
    PaintStyledShape(c, lines, pale);

    // The sea: every row reflects the sky and the picture above the horizon, shifted by
    // the waves, darker with depth, with the moon's glitter below it.
    Canvas above = c;
    for (int y = horizon; y < 480; y++) {
        float depth = (y - horizon + 0.5f) / (480 - horizon);
        for (int x = 0; x < 640; x++) {
            float wave =
                (FractalNoise(x / 40.0f, y / (2.0f + depth * 6), 3, 54) - 0.5f) * (4 + depth * 26);
            int sy = horizon - 1 - static_cast<int>((y - horizon) * 1.1f + wave);
            int sx = x + static_cast<int>(wave * 0.5f);
            sy = std::max(0, std::min(horizon - 1, sy));
            sx = std::max(0, std::min(639, sx));
            Rgb mirror = ScaleRgb(PixelAt(above, sx, sy), 0.55f - 0.25f * depth);
            Rgb water = MixRgb(MakeRgb(14, 30, 70), MakeRgb(2, 6, 22), depth);
            Rgb col = AddRgb(water, mirror);
            // Glitter: bright wave crests in a cone under the moon.
            float spread = 14 + depth * 90;
            float cone = std::exp(-std::pow((x - mx) / spread, 2.0f));
            float crest = SmoothStep(0.62f, 0.8f, FractalNoise(x / 6.0f, y / 1.5f, 2, 55));
            col = AddRgb(col, ScaleRgb(MakeRgb(230, 240, 255), cone * crest * 1.2f));
            PixelAt(c, x, y) = col;
        }
    }
    return c;
}
