// paint_icon.cpp - the program's icon: the opening logo's chrome initial, copper bars and night sky on a rounded badge, or over the whole square.
#include <cmath>

#include "tools/artmaker/art_pictures.h"

IconArt PaintIcon(IconShape shape) {
    const int n = IconMasterSize;
    const float s = n / 512.0f;  // every length below is given for a 512-pixel master
    Canvas c = MakeCanvas(n, n, {0, 0, 0});
    // The logo's sky: deep blue to violet, a nebula and stars.
    VerticalGradient(
        c, 0, n, {{0, MakeRgb(2, 2, 14)}, {0.55f, MakeRgb(16, 6, 40)}, {1, MakeRgb(34, 8, 48)}});
    AddNebula(c, MakeRgb(150, 30, 140), MakeRgb(20, 90, 170), 110 * s, 0.55f, 11);
    PaintStars(c, 0, 0, n, n, 180, 1);

    // The rim of the logo's planet along the bottom, with its blue atmosphere.
    const float pcx = n * 0.5f, pr = n * 1.6f, pcy = n * 0.83f + pr;
    for (int y = static_cast<int>(n * 0.6f); y < n; y++)
        for (int x = 0; x < n; x++) {
            float dx = x + 0.5f - pcx, dy = y + 0.5f - pcy;
            float d = std::sqrt(dx * dx + dy * dy);
            if (d < pr) {
                float depth = pr - d;
                float noise = FractalNoise(x / (48 * s), y / (12 * s), 5, 3);
                Rgb ground = MixRgb(MakeRgb(10, 20, 60), MakeRgb(40, 70, 130), noise);
                float lit = std::exp(-depth / (28 * s));
                PixelAt(c, x, y) = AddRgb(ScaleRgb(ground, 0.35f + 0.65f * lit),
                                          ScaleRgb(MakeRgb(120, 200, 255), lit * 0.8f));
            }
            float halo = std::exp(-std::abs(d - pr) / (8 * s)) +
                         0.4f * std::exp(-std::max(d - pr, 0.0f) / (32 * s));
            AddPixel(c, x, y, MakeRgb(70, 150, 255), halo * 0.8f);
        }

    // The logo's copper bars, above and below the letter.
    const float hues[] = {0.0f, 0.08f, 0.15f, 0.55f, 0.62f, 0.75f, 0.85f};
    for (int i = 0; i < 7; i++) {
        AddCopperBar(c, (58 + i * 11.0f) * s, 6 * s, HsvRgb(hues[i], 0.85f, 0.55f), 0, n);
        AddCopperBar(c, (386 + i * 11.0f) * s, 6 * s, HsvRgb(hues[6 - i], 0.85f, 0.45f), 0, n);
    }

    // The initial of the logo's lettering, in its chrome style, filling the middle; on the
    // whole square smaller, its glow and all, inside the middle circle of 80 % of the side
    // that a launcher's mask of any shape leaves whole.
    const bool badged = shape == IconShape::Badge;
    const char *letter = "V";
    int size = static_cast<int>(200 * s);
    const int capWanted = static_cast<int>((badged ? 300 : 224) * s);
    while (CapHeight(SansBold, size) < capWanted) size++;
    const int cap = CapHeight(SansBold, size);
    const int baseline = (n + cap) / 2;
    const int left = (n - TextWidth(SansBold, size, letter)) / 2;
    Mask text = MakeMask(n, n);
    DrawText(text, SansBold, size, left, baseline, letter);
    const float k = size / 115.0f;  // the letter's scale against the logo's lettering
    ShapeStyle chrome;
    chrome.fill = ChromeRamp();
    chrome.fillTop = static_cast<float>(baseline - cap);
    chrome.fillBottom = static_cast<float>(baseline);
    chrome.bevelRadius = static_cast<int>(3 * k);
    chrome.relief = 12 * k;
    chrome.specular = 0.9f;
    chrome.outline = static_cast<int>(3 * k);
    chrome.outlineColour = MakeRgb(8, 6, 26);
    chrome.glowRadius = static_cast<int>(12 * k);
    chrome.glowColour = MakeRgb(60, 110, 255);
    chrome.glowStrength = 1.1f;
    chrome.shadowOffset = static_cast<int>(5 * k);
    PaintStyledShape(c, text, chrome);
    AddSparkle(c, badged ? n * 0.31f : left + 0.3f * cap,
               static_cast<float>(baseline - cap) + 8 * s, 60 * s, MakeRgb(255, 255, 255));
    if (!badged) {
        // The launcher gives the shape: the sky fills the square, every pixel opaque.
        Mask whole = MakeMask(n, n);
        for (float &v : whole.values) v = 1;
        return {c, whole};
    }

    // The badge: rounded corners, with a thin steel rim like the dot logo's.
    Mask badge = MakeMask(n, n);
    MaskRoundRect(badge, 12 * s, 12 * s, n - 12 * s, n - 12 * s, 96 * s);
    Mask inside = MakeMask(n, n);
    MaskRoundRect(inside, 24 * s, 24 * s, n - 24 * s, n - 24 * s, 84 * s);
    ShapeStyle steel;
    steel.fill = {
        {0, MakeRgb(235, 240, 255)}, {0.5f, MakeRgb(120, 130, 180)}, {1, MakeRgb(210, 215, 240)}};
    steel.fillBottom = static_cast<float>(n);
    steel.bevelRadius = static_cast<int>(4 * s);
    steel.relief = 12 * s;
    PaintStyledShape(c, SubtractMask(badge, inside), steel);
    return {c, badge};
}
