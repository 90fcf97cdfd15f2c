// art_canvas.cpp - the art maker's canvases and masks, and the painting done on a canvas.
#include "tools/artmaker/art_canvas.h"

#include <algorithm>
#include <cmath>

#include "tools/artmaker/art_noise.h"

// Builds canvases and masks as flat arrays, row by row, and paints on the canvases in place.
// Glows, stars, bars, clouds and sparkles all end in AddPixel, which skips points outside the
// canvas and lets channels rise past 1. PaintMask goes through BlendPixel instead, which stays
// between the old colour and the new one. FillRect and VerticalGradient clip their range first and
// then overwrite, so they have to run before anything that should stay visible on top of them.
Canvas MakeCanvas(int width, int height, Rgb fill) {
    Canvas canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.assign(static_cast<size_t>(width) * height, fill);
    return canvas;
}

Mask MakeMask(int width, int height) {
    Mask mask;
    mask.width = width;
    mask.height = height;
    mask.values.assign(static_cast<size_t>(width) * height, 0.0f);
    return mask;
}

float SampleMask(const Mask &mask, int x, int y) {
    if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) return 0.0f;
    return ValueAt(mask, x, y);
}

void BlendPixel(Canvas &canvas, int x, int y, Rgb colour, float alpha) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height || alpha <= 0) return;
    Rgb &p = PixelAt(canvas, x, y);
    p = MixRgb(p, colour, alpha > 1 ? 1 : alpha);
}

void AddPixel(Canvas &canvas, int x, int y, Rgb colour, float amount) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height || amount <= 0) return;
    Rgb &p = PixelAt(canvas, x, y);
    p = AddRgb(p, ScaleRgb(colour, amount));
}

void FillRect(Canvas &canvas, int x0, int y0, int x1, int y1, Rgb colour) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, canvas.width);
    y1 = std::min(y1, canvas.height);
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) PixelAt(canvas, x, y) = colour;
}

void VerticalGradient(Canvas &canvas, int y0, int y1, const std::vector<RampStop> &stops) {
    for (int y = std::max(y0, 0); y < std::min(y1, canvas.height); y++) {
        // Measured from the unclipped y0, so a gradient starting above the canvas keeps its
        // proportions: with y0 = -10 and y1 = 10, row 0 takes the ramp at 10.5 / 20 = 0.525.
        Rgb c = RampColour(stops, (y - y0 + 0.5f) / static_cast<float>(y1 - y0));
        for (int x = 0; x < canvas.width; x++) PixelAt(canvas, x, y) = c;
    }
}

void PaintMask(Canvas &canvas, const Mask &mask, int ox, int oy, Rgb colour, float opacity) {
    for (int y = 0; y < mask.height; y++)
        for (int x = 0; x < mask.width; x++)
            BlendPixel(canvas, ox + x, oy + y, colour, ValueAt(mask, x, y) * opacity);
}

void AddGlow(Canvas &canvas, float cx, float cy, float radius, Rgb colour, float strength) {
    int x0 = static_cast<int>(cx - radius) - 1, x1 = static_cast<int>(cx + radius) + 2;
    int y0 = static_cast<int>(cy - radius) - 1, y1 = static_cast<int>(cy + radius) + 2;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float d = std::sqrt(dx * dx + dy * dy) / radius;
            if (d >= 1) continue;
            // A bright core with a long soft tail.
            float fall = (1 - d) * (1 - d);
            // The two weights sum to 1, so the centre gets exactly strength. Halfway out fall is
            // 0.25, which leaves 0.0375 + 0.1 = 0.1375 of it.
            AddPixel(canvas, x, y, colour, strength * fall * fall * 0.6f + strength * fall * 0.4f);
        }
}

void PaintStars(Canvas &canvas, int x0, int y0, int x1, int y1, int count, int seed) {
    // The whole field follows from the seed. Each star takes four numbers in a fixed order, so
    // adding, dropping or moving a draw changes every star after it.
    RandomSeries series{static_cast<uint32_t>(seed) * 2654435761U + 17};
    for (int i = 0; i < count; i++) {
        float x = x0 + NextRandom(series) * (x1 - x0);
        float y = y0 + NextRandom(series) * (y1 - y0);
        float bright = NextRandom(series);
        float tint = NextRandom(series);
        Rgb colour = tint < 0.3f ? MakeRgb(170, 200, 255)
                                 : (tint < 0.45f ? MakeRgb(255, 220, 170) : MakeRgb(255, 255, 255));
        bright = bright * bright * bright;  // many faint stars, few bright ones
        if (bright > 0.55f) {
            AddGlow(canvas, x, y, 2.5f + bright * 5.0f, colour, 0.6f + bright);
            // A small cross flare on the brightest ones.
            if (bright > 0.8f)
                for (int k = -7; k <= 7; k++) {
                    // Falls from 0.5 at the centre to 0.0625 at k = 7. Both arms add at k = 0, so
                    // the centre pixel gets the colour once in full.
                    float a = (1 - std::abs(k) / 8.0f) * 0.5f;
                    AddPixel(canvas, static_cast<int>(x) + k, static_cast<int>(y), colour, a);
                    AddPixel(canvas, static_cast<int>(x), static_cast<int>(y) + k, colour, a);
                }
        } else {
            AddPixel(canvas, static_cast<int>(x), static_cast<int>(y), colour,
                     0.15f + bright * 1.5f);
        }
    }
}

void AddCopperBar(Canvas &canvas, float centreY, float halfHeight, Rgb colour, int x0, int x1) {
    for (int y = static_cast<int>(centreY - halfHeight) - 1;
         y <= static_cast<int>(centreY + halfHeight) + 1; y++) {
        float d = std::abs(y + 0.5f - centreY) / halfHeight;
        if (d >= 1) continue;
        // A quarter cosine: 1 on the centre line and 0 at the edge. The twelfth power below keeps
        // the white to a thin core: at d = 0.5 light is 0.707, but its white share is only about
        // 0.009.
        float light = std::cos(d * 1.5707964f);
        Rgb c = AddRgb(ScaleRgb(colour, light),
                       ScaleRgb(MakeRgb(255, 255, 255), std::pow(light, 12.0f) * 0.6f));
        for (int x = x0; x < x1; x++) AddPixel(canvas, x, y, c, 1.0f);
    }
}

// A nebula of two noise clouds added over whatever the canvas holds.
void AddNebula(Canvas &c, Rgb first, Rgb second, float scale, float strength, int seed) {
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            float n1 = FractalNoise(x / scale, y / scale, 5, seed);
            // The shift, the finer scale and the other seed keep this cloud from following the
            // first one, so the two colours drift apart.
            float n2 = FractalNoise(x / (scale * 0.7f) + 31.7f, y / (scale * 0.7f), 5, seed + 7);
            AddPixel(c, x, y, first, SmoothStep(0.42f, 0.85f, n1) * strength);
            AddPixel(c, x, y, second, SmoothStep(0.5f, 0.9f, n2) * strength * 0.8f);
        }
}

// A four-pointed sparkle: a soft core and two thin rays.
void AddSparkle(Canvas &c, float x, float y, float size, Rgb colour) {
    AddGlow(c, x, y, size * 0.35f, colour, 1.2f);
    for (int k = -static_cast<int>(size); k <= static_cast<int>(size); k++) {
        // The square thins the rays quickly: with size 8, the pixel 4 steps out gets 0.25 of the
        // colour.
        float a = std::pow(1 - std::abs(k) / size, 2.0f);
        AddPixel(c, static_cast<int>(x) + k, static_cast<int>(y), colour, a);
        AddPixel(c, static_cast<int>(x), static_cast<int>(y) + k, colour, a);
    }
}

Canvas RotateCanvasLeft(const Canvas &canvas) {
    Canvas out = MakeCanvas(canvas.height, canvas.width, {0, 0, 0});
    // Source (x, y) goes to (y, width - 1 - x).
    for (int y = 0; y < canvas.height; y++)
        for (int x = 0; x < canvas.width; x++)
            PixelAt(out, y, canvas.width - 1 - x) = PixelAt(canvas, x, y);
    return out;
}

void PasteCanvas(Canvas &target, const Canvas &source, int ox, int oy) {
    for (int y = 0; y < source.height; y++)
        for (int x = 0; x < source.width; x++) {
            int tx = ox + x, ty = oy + y;
            // Clipped pixel by pixel, so a source hanging over any edge, or lying wholly outside,
            // is fine. What lands replaces the target without blending.
            if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height) continue;
            PixelAt(target, tx, ty) = PixelAt(source, x, y);
        }
}
