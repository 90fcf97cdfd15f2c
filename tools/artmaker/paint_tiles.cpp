// paint_tiles.cpp - the four tile strips: 33 tiles of 32 x 32 whose first 32 form one animation cycle.
//
// The tile scroller shows, in every grid cell, the next tile of its strip each frame, and
// neighbouring cells are one tile apart, so each strip is drawn as 32 frames of a seamless
// loop (tile 32 repeats tile 0; it is never shown). Every tile is rendered from a small
// shape function at 4 x 4 samples per pixel: the shape says how far a point is inside it,
// how high its surface stands there, and its colour; the surface is lit from the upper left.
#include <cmath>

#include "tools/artmaker/art_pictures.h"

static const float Pi = 3.14159265f;

// One point of a tile shape; u and v run from -1 to 1 across the tile (v downward).
struct TilePoint {
    float inside;  // > 0 inside the shape, in tile units
    float height;  // surface height inside
    Rgb colour;
};
using TileShape = TilePoint (*)(float phase, float u, float v);

// Outer glow of a shape around its edge, by strip.
struct TileLook {
    TileShape shape;
    Rgb glow;
    float glowReach;  // tile units
};

static Rgb ShadeTilePoint(const TileLook &look, float phase, float u, float v) {
    TilePoint p = look.shape(phase, u, v);
    const float e = 0.02f;
    float hx = look.shape(phase, u + e, v).height - look.shape(phase, u - e, v).height;
    float hy = look.shape(phase, u, v + e).height - look.shape(phase, u, v - e).height;
    float nx = -hx / (2 * e) * 0.35f, ny = -hy / (2 * e) * 0.35f, nz = 1.0f;
    float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= len;
    ny /= len;
    nz /= len;
    float diffuse = -0.5f * nx - 0.6f * ny + 0.62f * nz;
    // Blinn highlight with the half vector of the light and the viewer.
    float nh = (-0.5f * nx - 0.6f * ny + 1.62f * nz) / 1.789f;
    float gloss = nh > 0 ? std::pow(nh, 28.0f) : 0.0f;
    Rgb lit = ScaleRgb(p.colour, 0.3f + 0.9f * std::max(diffuse, 0.0f) / 0.62f);
    return AddRgb(lit, ScaleRgb(MakeRgb(255, 255, 255), gloss * 0.8f));
}

static Canvas PaintStrip(Rgb background, const TileLook &look) {
    Canvas c = MakeCanvas(1056, 32, background);
    for (int t = 0; t < 33; t++) {
        float phase = (t % 32) / 32.0f;
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                Rgb sum = {0, 0, 0};
                float glow = 0;
                for (int sy = 0; sy < 4; sy++)
                    for (int sx = 0; sx < 4; sx++) {
                        float u = (x + (sx + 0.5f) / 4) / 16.0f - 1.0f;
                        float v = (y + (sy + 0.5f) / 4) / 16.0f - 1.0f;
                        TilePoint p = look.shape(phase, u, v);
                        if (p.inside > 0) {
                            sum = AddRgb(sum, ShadeTilePoint(look, phase, u, v));
                        } else {
                            sum = AddRgb(sum, background);
                            // Glow fades out before the tile's corners, which stay background.
                            float r = std::sqrt(u * u + v * v);
                            glow += std::exp(p.inside / look.glowReach) *
                                    (1 - SmoothStep(0.8f, 1.0f, r));
                        }
                    }
                Rgb colour = AddRgb(ScaleRgb(sum, 1.0f / 16), ScaleRgb(look.glow, glow / 16));
                PixelAt(c, 32 * t + x, y) = colour;
            }
    }
    // Keep the frame of every tile exactly the background, so neighbours join cleanly.
    for (int t = 0; t < 33; t++) {
        PixelAt(c, 32 * t, 0) = background;
        PixelAt(c, 32 * t + 31, 0) = background;
        PixelAt(c, 32 * t, 31) = background;
        PixelAt(c, 32 * t + 31, 31) = background;
    }
    return c;
}

static void Rotate(float u, float v, float angle, float &a, float &b) {
    float ca = std::cos(angle), sa = std::sin(angle);
    a = u * ca + v * sa;
    b = -u * sa + v * ca;
}

// Strip A: a cut gem turning a quarter turn per cycle, its hue running round the wheel.
static TilePoint GemShape(float phase, float u, float v) {
    float a, b;
    Rotate(u, v, phase * Pi / 2, a, b);
    float size = 0.64f;
    float d = size - std::max(std::abs(a), std::abs(b));
    // Facets rise over a border of 0.24 to a flat table.
    float height = d > 0 ? std::min(d, 0.24f) / 0.24f : 0.0f;
    Rgb colour = HsvRgb(phase, 0.7f, 1.0f);
    // A round table in the middle, slightly lighter.
    float r = std::sqrt(a * a + b * b);
    if (r < 0.22f) {
        colour = MixRgb(colour, MakeRgb(255, 255, 255), 0.35f);
        height += 0.25f * (1 - r / 0.22f);
    }
    return {d, height, colour};
}

// Strip B: a glowing orb that swells and shrinks, a ripple leaving it once per cycle.
static TilePoint OrbShape(float phase, float u, float v) {
    float pulse = 0.5f - 0.5f * std::cos(2 * Pi * phase);
    float radius = 0.32f + 0.3f * pulse;
    float r = std::sqrt(u * u + v * v);
    float d = radius - r;
    if (d > 0) {
        float z = std::sqrt(std::max(radius * radius - r * r, 0.0f)) / radius;
        Rgb colour = MixRgb(MakeRgb(255, 70, 20), MakeRgb(255, 210, 60), z * (0.6f + 0.4f * pulse));
        return {d, z, colour};
    }
    // The ripple: a thin ring that grows and fades with the cycle.
    float ring = 0.35f + 0.55f * phase;
    float width = 0.05f;
    float inRing = width - std::abs(r - ring);
    if (inRing > 0 && phase > 0.02f) {
        float fade = std::sin(Pi * phase);
        return {inRing, inRing / width * 0.5f, ScaleRgb(MakeRgb(255, 150, 40), fade)};
    }
    return {std::max(d, inRing), 0.0f, {0, 0, 0}};
}

// Strip C: a three-bladed rotor turning a third of a turn per cycle, hub and blades lit.
static TilePoint RotorShape(float phase, float u, float v) {
    float a, b;
    Rotate(u, v, phase * 2 * Pi / 3, a, b);
    float r = std::sqrt(a * a + b * b);
    float theta = std::atan2(b, a);
    // The blades' edge in polar form: three lobes, swept a little with the radius.
    float lobe = std::cos(3 * (theta + 0.9f * r));
    float edge = 0.52f + 0.4f * lobe;
    float d = std::min(edge - r, 0.9f - r);
    float hub = 0.2f - r;
    d = std::max(d, hub);
    float height = d > 0 ? std::min(d, 0.18f) / 0.18f * 0.7f : 0.0f;
    if (hub > 0) height = 0.7f + 0.5f * hub / 0.2f;
    Rgb colour = MixRgb(MakeRgb(40, 200, 120), MakeRgb(170, 255, 90), Clamp01(r * 1.3f));
    if (hub > 0) colour = MakeRgb(230, 255, 220);
    return {d, height, colour};
}

// Strip D: a cushion that morphs from a diamond through a circle to a rounded square and
// back while it turns a quarter turn.
static TilePoint MorphShape(float phase, float u, float v) {
    float a, b;
    Rotate(u, v, phase * Pi / 2, a, b);
    // The superellipse exponent swings between about 1 (a diamond) and 4 (a squircle).
    float p = std::pow(2.0f, 1.0f + std::sin(2 * Pi * phase));
    float size = 0.7f + 0.08f * std::cos(2 * Pi * phase);
    float norm =
        std::pow(std::pow(std::abs(a) / size, p) + std::pow(std::abs(b) / size, p), 1.0f / p);
    float d = (1 - norm) * size;
    float height = d > 0 ? std::sqrt(std::max(1 - norm * norm, 0.0f)) : 0.0f;
    Rgb colour = HsvRgb(0.75f + 0.12f * std::sin(2 * Pi * phase) + 0.05f * norm, 0.65f, 1.0f);
    // A bright inlaid ring.
    if (std::abs(norm - 0.55f) < 0.07f) colour = MixRgb(colour, MakeRgb(255, 230, 255), 0.6f);
    return {d, height * 0.8f, colour};
}

Canvas PaintTilesA() { return PaintStrip({0, 0, 0}, {GemShape, MakeRgb(90, 120, 255), 0.08f}); }
Canvas PaintTilesB() {
    return PaintStrip(TileBackgroundColour(), {OrbShape, MakeRgb(255, 90, 20), 0.12f});
}
Canvas PaintTilesC() {
    return PaintStrip(TileBackgroundColour(), {RotorShape, MakeRgb(40, 255, 120), 0.06f});
}
Canvas PaintTilesD() {
    return PaintStrip(TileBackgroundColour(), {MorphShape, MakeRgb(200, 60, 255), 0.08f});
}
