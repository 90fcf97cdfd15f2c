// art_kit.cpp - the art maker's drawing kit: colours, noise, shapes, blur, lighting, text and BMP files.
#include "tools/artmaker/art_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

// ---------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------

Rgb MakeRgb(int red, int green, int blue) { return {red / 255.0f, green / 255.0f, blue / 255.0f}; }

// t is not clamped here: 0 gives a, 1 gives b, and values outside that range run past the two
// colours. BlendPixel limits its alpha before calling for this reason.
Rgb MixRgb(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb ScaleRgb(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
Rgb AddRgb(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb MultiplyRgb(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }

Rgb HsvRgb(float hue, float saturation, float value) {
    // Only the fraction of the hue counts, so 1.25 and -0.75 both mean 0.25, which becomes h =
    // 1.5: sector 1, halfway through it.
    float h = (hue - std::floor(hue)) * 6.0f;
    int sector = static_cast<int>(h) % 6;
    float f = h - std::floor(h);
    float p = value * (1.0f - saturation);
    float q = value * (1.0f - saturation * f);
    float t = value * (1.0f - saturation * (1.0f - f));
    switch (sector) {
    case 0: return {value, t, p};
    case 1: return {q, value, p};
    case 2: return {p, value, t};
    case 3: return {p, q, value};
    case 4: return {t, p, value};
    default: return {value, p, q};
    }
}

// Walks the stops in order and mixes the two around the position, so the stops must be sorted.
// With stops at 0.2 and 0.6, position 0.3 is a quarter of the way from the first to the second. An
// empty ramp gives black.
Rgb RampColour(const std::vector<RampStop> &stops, float at) {
    if (stops.empty()) return {0, 0, 0};
    if (at <= stops.front().at) return stops.front().colour;
    for (size_t i = 1; i < stops.size(); i++) {
        if (at <= stops[i].at) {
            float span = stops[i].at - stops[i - 1].at;
            float t = span > 0 ? (at - stops[i - 1].at) / span : 1.0f;
            return MixRgb(stops[i - 1].colour, stops[i].colour, t);
        }
    }
    return stops.back().colour;
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

float SmoothStep(float edge0, float edge1, float v) {
    // The edges must differ, since their distance is the divisor. Halfway between them the result
    // is 0.5, and the curve is level at both ends, so thresholds made with it show no hard line.
    float t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// ---------------------------------------------------------------------------------------
// Noise
// ---------------------------------------------------------------------------------------

// An integer hash with good mixing (a variant of the murmur finaliser).
static uint32_t MixBits(uint32_t h) {
    // Each step can be undone (a shift folded in by xor, or a multiplication by an odd number), so
    // two different inputs never give the same result.
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

float HashNoise(int x, int y, int seed) {
    // The row and seed are mixed before the column joins in, so swapping x and y gives another
    // value. The casts wrap negative coordinates, which makes them valid lattice points too.
    uint32_t h = MixBits(static_cast<uint32_t>(x) * 0x9e3779b1U ^
                         MixBits(static_cast<uint32_t>(y) * 0x85ebca77U ^
                                 static_cast<uint32_t>(seed) * 0xc2b2ae3dU));
    // Keeps the top 24 bits, which a float holds exactly, so the result runs from 0 to 1 with both
    // ends possible.
    return (h >> 8) / 16777215.0f;
}

float ValueNoise(float x, float y, int seed) {
    // floor, not a plain cast, which would round towards zero and fold the cells on both sides of
    // 0 together: x = -0.25 belongs to cell -1 with tx = 0.75.
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    // Smooth the lattice weights so the noise has no visible creases.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    float a = HashNoise(ix, iy, seed), b = HashNoise(ix + 1, iy, seed);
    float c = HashNoise(ix, iy + 1, seed), d = HashNoise(ix + 1, iy + 1, seed);
    // Mixes along x on the upper and lower side of the cell, then between the two along y. At a
    // lattice point both weights are 0 and the result is that point's own hash, so neighbouring
    // cells meet without a jump.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float FractalNoise(float x, float y, int octaves, int seed) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int o = 0; o < octaves; o++) {
        // Each octave has its own seed, so the layers do not repeat one lattice at different
        // sizes.
        sum += ValueNoise(x, y, seed + o * 101) * weight;
        total += weight;
        x *= 2.0f;
        y *= 2.0f;
        weight *= 0.5f;
    }
    // Dividing by the weights used keeps the sum within 0..1 for any number of octaves: three of
    // them weigh 0.5 + 0.25 + 0.125 = 0.875. At least one octave is needed, or this divides 0 by
    // 0.
    return sum / total;
}

float NextRandom(RandomSeries &series) {
    // The state steps on with wrapping 32-bit arithmetic and only a mixed copy is handed out, so
    // the regular pattern in its low bits does not show. The same starting state always gives the
    // same series.
    series.state = series.state * 1664525U + 1013904223U;
    // The divisor is 2^32 once stored as a float, and the largest values round up to it, so the
    // result can be exactly 1.
    return MixBits(series.state) / 4294967295.0f;
}

// ---------------------------------------------------------------------------------------
// Canvases and masks
// ---------------------------------------------------------------------------------------

Canvas MakeCanvas(int width, int height, Rgb fill) {
    Canvas canvas;
    canvas.width = width;
    canvas.height = height;
    // Widened before the multiplication, so a large picture's pixel count is not worked out in
    // int.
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

// The checked way to read a mask. GrowMask, LightSurface and the drop shadow all look past the
// border and rely on getting 0 there, whereas ValueAt indexes without any check.
float SampleMask(const Mask &mask, int x, int y) {
    if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) return 0.0f;
    return ValueAt(mask, x, y);
}

void BlendPixel(Canvas &canvas, int x, int y, Rgb colour, float alpha) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height || alpha <= 0) return;
    Rgb &p = PixelAt(canvas, x, y);
    p = MixRgb(p, colour, alpha > 1 ? 1 : alpha);
}

// Channels have no upper limit here, so overlapping lights build up past 1 and are cut only by
// ToByte. An amount of 0 or less does nothing.
void AddPixel(Canvas &canvas, int x, int y, Rgb colour, float amount) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height || amount <= 0) return;
    Rgb &p = PixelAt(canvas, x, y);
    p = AddRgb(p, ScaleRgb(colour, amount));
}

void FillRect(Canvas &canvas, int x0, int y0, int x1, int y1, Rgb colour) {
    // After clipping, a rectangle that is reversed or wholly outside leaves an empty range, and
    // the loops draw nothing.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, canvas.width);
    y1 = std::min(y1, canvas.height);
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) PixelAt(canvas, x, y) = colour;
}

void VerticalGradient(Canvas &canvas, int y0, int y1, const std::vector<RampStop> &stops) {
    for (int y = std::max(y0, 0); y < std::min(y1, canvas.height); y++) {
        // The half samples the ramp at the middle of the row, so a gradient of 10 rows runs from
        // 0.05 to 0.95 and treats top and bottom alike.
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
    // The box is a little larger than the circle because the casts cut towards zero. The distance
    // test drops the extra pixels and AddPixel those outside the canvas.
    int x0 = static_cast<int>(cx - radius) - 1, x1 = static_cast<int>(cx + radius) + 2;
    int y0 = static_cast<int>(cy - radius) - 1, y1 = static_cast<int>(cy + radius) + 2;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float d = std::sqrt(dx * dx + dy * dy) / radius;
            if (d >= 1) continue;
            // A bright core with a long soft tail.
            float fall = (1 - d) * (1 - d);
            AddPixel(canvas, x, y, colour, strength * fall * fall * 0.6f + strength * fall * 0.4f);
        }
}

void PaintStars(Canvas &canvas, int x0, int y0, int x1, int y1, int count, int seed) {
    RandomSeries series{static_cast<uint32_t>(seed) * 2654435761U + 17};
    for (int i = 0; i < count; i++) {
        float x = x0 + NextRandom(series) * (x1 - x0);
        float y = y0 + NextRandom(series) * (y1 - y0);
        float bright = NextRandom(series);
        float tint = NextRandom(series);
        Rgb colour = tint < 0.3f ? MakeRgb(170, 200, 255) : (tint < 0.45f ? MakeRgb(255, 220, 170)
                                                                        : MakeRgb(255, 255, 255));
        bright = bright * bright * bright; // many faint stars, few bright ones
        // Cubing comes first, so this takes a draw above about 0.82, and the flare below one above
        // about 0.93. Other stars are single pixels.
        if (bright > 0.55f) {
            AddGlow(canvas, x, y, 2.5f + bright * 5.0f, colour, 0.6f + bright);
            // A small cross flare on the brightest ones.
            if (bright > 0.8f)
                for (int k = -7; k <= 7; k++) {
                    float a = (1 - std::abs(k) / 8.0f) * 0.5f;
                    AddPixel(canvas, static_cast<int>(x) + k, static_cast<int>(y), colour, a);
                    AddPixel(canvas, static_cast<int>(x), static_cast<int>(y) + k, colour, a);
                }
        } else {
            AddPixel(canvas, static_cast<int>(x), static_cast<int>(y), colour, 0.15f + bright * 1.5f);
        }
    }
}

void AddCopperBar(Canvas &canvas, float centreY, float halfHeight, Rgb colour, int x0, int x1) {
    for (int y = static_cast<int>(centreY - halfHeight) - 1; y <= static_cast<int>(centreY + halfHeight) + 1; y++) {
        // Distance from the row's middle to the bar's centre line, as a share of halfHeight. Rows
        // at 1 or more are skipped, which also keeps the cosine below from turning negative.
        float d = std::abs(y + 0.5f - centreY) / halfHeight;
        if (d >= 1) continue;
        float light = std::cos(d * 1.5707964f);
        Rgb c = AddRgb(ScaleRgb(colour, light), ScaleRgb(MakeRgb(255, 255, 255), std::pow(light, 12.0f) * 0.6f));
        for (int x = x0; x < x1; x++) AddPixel(canvas, x, y, c, 1.0f);
    }
}

// A nebula of two noise clouds added over whatever the canvas holds.
void AddNebula(Canvas &c, Rgb first, Rgb second, float scale, float strength, int seed) {
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            float n1 = FractalNoise(x / scale, y / scale, 5, seed);
            float n2 = FractalNoise(x / (scale * 0.7f) + 31.7f, y / (scale * 0.7f), 5, seed + 7);
            // Noise below the lower threshold adds nothing, which leaves dark gaps between the
            // clouds; from there the light rises smoothly up to the upper one.
            AddPixel(c, x, y, first, SmoothStep(0.42f, 0.85f, n1) * strength);
            AddPixel(c, x, y, second, SmoothStep(0.5f, 0.9f, n2) * strength * 0.8f);
        }
}

// A four-pointed sparkle: a soft core and two thin rays.
void AddSparkle(Canvas &c, float x, float y, float size, Rgb colour) {
    AddGlow(c, x, y, size * 0.35f, colour, 1.2f);
    // Both rays pass through the centre pixel, which so gets the colour twice on top of the glow.
    // For a whole size the outermost step is already 0.
    for (int k = -static_cast<int>(size); k <= static_cast<int>(size); k++) {
        float a = std::pow(1 - std::abs(k) / size, 2.0f);
        AddPixel(c, static_cast<int>(x) + k, static_cast<int>(y), colour, a);
        AddPixel(c, static_cast<int>(x), static_cast<int>(y) + k, colour, a);
    }
}

Canvas RotateCanvasLeft(const Canvas &canvas) {
    // Width and height change places. In a 3 x 2 canvas the top right pixel (2, 0) lands at (0, 0)
    // of the 2 x 3 result.
    Canvas out = MakeCanvas(canvas.height, canvas.width, {0, 0, 0});
    // Source (x, y) goes to (y, width - 1 - x).
    for (int y = 0; y < canvas.height; y++)
        for (int x = 0; x < canvas.width; x++) PixelAt(out, y, canvas.width - 1 - x) = PixelAt(canvas, x, y);
    return out;
}

void PasteCanvas(Canvas &target, const Canvas &source, int ox, int oy) {
    for (int y = 0; y < source.height; y++)
        for (int x = 0; x < source.width; x++) {
            int tx = ox + x, ty = oy + y;
            if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height) continue;
            PixelAt(target, tx, ty) = PixelAt(source, x, y);
        }
}

// Shapes: the coverage of a pixel is taken from the signed distance of its centre to the
// edge, one pixel of soft edge.
static void CoverPixel(Mask &mask, int x, int y, float distanceInside) {
    if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) return;
    // A centre right on the edge gets 0.5; half a pixel further in gives 1, half a pixel further
    // out 0.
    float cover = Clamp01(distanceInside + 0.5f);
    float &v = ValueAt(mask, x, y);
    // Keeps the larger coverage instead of adding, so shapes drawn into one mask join without a
    // bright seam and values stay within 1.
    if (cover > v) v = cover;
}

void MaskDisc(Mask &mask, float cx, float cy, float radius) {
    // Two spare pixels on each side leave room for the soft edge and for casts that cut towards
    // zero.
    for (int y = static_cast<int>(cy - radius) - 2; y <= static_cast<int>(cy + radius) + 2; y++)
        for (int x = static_cast<int>(cx - radius) - 2; x <= static_cast<int>(cx + radius) + 2; x++) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            CoverPixel(mask, x, y, radius - std::sqrt(dx * dx + dy * dy));
        }
}

void MaskRing(Mask &mask, float cx, float cy, float innerRadius, float outerRadius) {
    for (int y = static_cast<int>(cy - outerRadius) - 2; y <= static_cast<int>(cy + outerRadius) + 2; y++)
        for (int x = static_cast<int>(cx - outerRadius) - 2; x <= static_cast<int>(cx + outerRadius) + 2; x++) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float d = std::sqrt(dx * dx + dy * dy);
            // The nearer of the two edges counts, and the value is negative both in the hole and
            // beyond the rim. With radii 4 and 6, a centre at distance 5.8 is 0.2 inside and gets
            // 0.7.
            CoverPixel(mask, x, y, std::min(outerRadius - d, d - innerRadius));
        }
}

void MaskRoundRect(Mask &mask, float x0, float y0, float x1, float y1, float radius) {
    for (int y = static_cast<int>(y0) - 2; y <= static_cast<int>(y1) + 2; y++)
        for (int x = static_cast<int>(x0) - 2; x <= static_cast<int>(x1) + 2; x++) {
            float px = x + 0.5f, py = y + 0.5f;
            // Distance to the rectangle shrunk by the radius, then less the radius.
            float qx = std::max(std::max(x0 + radius - px, px - (x1 - radius)), 0.0f);
            float qy = std::max(std::max(y0 + radius - py, py - (y1 - radius)), 0.0f);
            // Negative only inside the shrunken rectangle, where it is the distance to its nearest
            // side; elsewhere 0, and qx and qy do the work.
            float inner = std::min(std::max(std::max(x0 + radius - px, px - (x1 - radius)),
                                            std::max(y0 + radius - py, py - (y1 - radius))),
                                   0.0f);
            // For a rectangle 0..10 with radius 2, the corner pixel (0, 0) has qx = qy = 1.5, so
            // outside is 2.12 - 2 = 0.12 and the cover is about 0.38.
            float outside = std::sqrt(qx * qx + qy * qy) + inner - radius;
            CoverPixel(mask, x, y, -outside);
        }
}

// Takes x, y pairs in either direction round the shape, the last point joining the first. A
// pixel's depth is its smallest distance to any edge line, which describes the overlap of half
// planes, so the points must form a convex shape. Fewer than three points draw nothing.
void MaskPolygon(Mask &mask, const std::vector<float> &xy) {
    size_t n = xy.size() / 2;
    if (n < 3) return;
    float minX = xy[0], maxX = xy[0], minY = xy[1], maxY = xy[1];
    for (size_t i = 0; i < n; i++) {
        minX = std::min(minX, xy[2 * i]);
        maxX = std::max(maxX, xy[2 * i]);
        minY = std::min(minY, xy[2 * i + 1]);
        maxY = std::max(maxY, xy[2 * i + 1]);
    }
    // Orientation decides which side of each edge is inside.
    float area = 0;
    for (size_t i = 0; i < n; i++) {
        size_t j = (i + 1) % n;
        area += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
    }
    // The shoelace sum is positive for one direction round the points and negative for the other;
    // this sign makes the inner side of every edge count as positive either way.
    float sign = area > 0 ? 1.0f : -1.0f;
    for (int y = static_cast<int>(minY) - 2; y <= static_cast<int>(maxY) + 2; y++)
        for (int x = static_cast<int>(minX) - 2; x <= static_cast<int>(maxX) + 2; x++) {
            float px = x + 0.5f, py = y + 0.5f, inside = 1e9f;
            for (size_t i = 0; i < n; i++) {
                size_t j = (i + 1) % n;
                float ex = xy[2 * j] - xy[2 * i], ey = xy[2 * j + 1] - xy[2 * i + 1];
                float len = std::sqrt(ex * ex + ey * ey);
                // A point given twice makes an edge without length, which would divide by zero
                // below.
                if (len <= 0) continue;
                // The cross product of the edge and the vector to the pixel, divided by the edge's
                // length, is the distance to the edge's line.
                float d = sign * (ex * (py - xy[2 * i + 1]) - ey * (px - xy[2 * i])) / len;
                inside = std::min(inside, d);
            }
            CoverPixel(mask, x, y, inside);
        }
}

// Cuts b out of a, soft edges included: where a is 1 and b is 0.25, 0.75 remains. Values are
// paired by index, so both masks must have the same size.
Mask SubtractMask(const Mask &a, const Mask &b) {
    Mask out = a;
    for (size_t i = 0; i < out.values.size(); i++) out.values[i] = Clamp01(a.values[i] * (1 - b.values[i]));
    return out;
}

// One box blur pass along rows or columns, edges clamped to 0 outside.
static Mask BoxPass(const Mask &in, int radius, bool horizontal) {
    Mask out = MakeMask(in.width, in.height);
    int lines = horizontal ? in.height : in.width;
    int length = horizontal ? in.width : in.height;
    // The divisor stays the full window width at the borders too, where cells outside count as 0,
    // so shapes touching an edge fade there.
    float scale = 1.0f / (2 * radius + 1);
    for (int l = 0; l < lines; l++) {
        float sum = 0;
        auto get = [&](int i) -> float {
            if (i < 0 || i >= length) return 0.0f;
            return horizontal ? ValueAt(in, i, l) : ValueAt(in, l, i);
        };
        // Fills the window around cell 0. From then on it slides, so the cost per cell does not
        // grow with the radius.
        for (int i = -radius; i <= radius; i++) sum += get(i);
        for (int i = 0; i < length; i++) {
            if (horizontal) ValueAt(out, i, l) = sum * scale;
            else ValueAt(out, l, i) = sum * scale;
            // Moves the window on by one: the cell entering on the right is added, the one leaving
            // on the left taken away. With radius 1 the row 0, 3, 0 becomes 1, 1, 1. This must
            // follow the write, which still needs the window of cell i.
            sum += get(i + radius + 1) - get(i - radius);
        }
    }
    return out;
}

Mask BlurMask(const Mask &mask, int radius) {
    if (radius <= 0) return mask;
    Mask m = mask;
    // Three box blurs in a row come close to a Gaussian. Each widens the shape by radius, so the
    // result reaches up to 3 * radius pixels beyond it.
    for (int pass = 0; pass < 3; pass++) {
        m = BoxPass(m, radius, true);
        m = BoxPass(m, radius, false);
    }
    return m;
}

// Each pixel takes the strongest coverage found within a disc around it. It reads from the
// unchanged mask and writes to a copy, since growing in place would let new pixels grow again. The
// work per pixel rises with the square of the radius, except where full coverage ends the search
// early.
Mask GrowMask(const Mask &mask, int radius) {
    Mask out = mask;
    for (int y = 0; y < mask.height; y++)
        for (int x = 0; x < mask.width; x++) {
            float best = ValueAt(mask, x, y);
            for (int dy = -radius; dy <= radius && best < 1; dy++)
                for (int dx = -radius; dx <= radius; dx++) {
                    float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                    if (d > radius + 0.5f) continue;
                    // Fades the disc's rim so the grown outline stays smooth. With radius 2, the
                    // neighbour at (2, 1) is 2.24 away and counts for about 0.26 of its value.
                    float v = SampleMask(mask, x + dx, y + dy) * Clamp01(radius + 0.5f - d);
                    if (v > best) best = v;
                }
            ValueAt(out, x, y) = best;
        }
    return out;
}

// ---------------------------------------------------------------------------------------
// Lighting
// ---------------------------------------------------------------------------------------

SurfaceLight LightSurface(const Mask &height, int x, int y, float relief, float shininess) {
    // Central differences give the slope of the height map; the normal leans against it.
    float dx = (SampleMask(height, x + 1, y) - SampleMask(height, x - 1, y)) * 0.5f * relief;
    float dy = (SampleMask(height, x, y + 1) - SampleMask(height, x, y - 1)) * 0.5f * relief;
    // The normal points away from rising ground: where the height grows to the right, it leans
    // left, towards the light.
    float nx = -dx, ny = -dy, nz = 1.0f;
    float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= len;
    ny /= len;
    nz /= len;
    // Light from the upper left and in front (screen y grows downward).
    const float lx = -0.5f, ly = -0.6f, lz = 0.62f;
    // Negative on faces turned away from the light and returned that way; PaintStyledShape cuts it
    // at 0. The light vector is very nearly of length 1, so no division is needed here.
    float diffuse = nx * lx + ny * ly + nz * lz;
    // Blinn half vector between the light and the viewer (0, 0, 1).
    float hx = lx, hy = ly, hz = lz + 1.0f;
    float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    float nh = (nx * hx + ny * hy + nz * hz) / hl;
    // A negative base with a fractional exponent would give NaN. A flat surface has nh of about
    // 0.90, so with a shininess of 32 it keeps only about 0.035 of the highlight.
    float specular = nh > 0 ? std::pow(nh, shininess) : 0.0f;
    return {diffuse, specular, nx, ny, nz};
}

// Paints in layers from back to front: glow, drop shadow, outline, then the lit fill. Each layer
// covers or darkens the earlier ones, so the order must stay. The shape mask must be at least as
// large as the canvas, because it is read at canvas positions without a check; the same size keeps
// rows aligned.
void PaintStyledShape(Canvas &canvas, const Mask &shape, const ShapeStyle &style) {
    // Glow: the shape grown and blurred, added as light.
    if (style.glowRadius > 0) {
        // Growing first keeps the glow strong at the shape's edge, where blurring alone would thin
        // it. For a radius below 3 the growth is 0 and the shape is only blurred.
        Mask glow = BlurMask(GrowMask(shape, style.glowRadius / 3), style.glowRadius);
        for (int y = 0; y < canvas.height; y++)
            for (int x = 0; x < canvas.width; x++)
                AddPixel(canvas, x, y, style.glowColour, ValueAt(glow, x, y) * style.glowStrength);
    }
    // The shape with its outline. The shadow is cast from this wider form, while the fill below
    // still uses the bare shape.
    Mask body = shape;
    if (style.outline > 0) body = GrowMask(shape, style.outline);
    // Drop shadow: the whole body moved down and right, softened.
    if (style.shadowOffset > 0) {
        Mask shadow = BlurMask(body, style.shadowOffset / 2 + 1);
        for (int y = 0; y < canvas.height; y++)
            for (int x = 0; x < canvas.width; x++) {
                // Reading up and to the left moves the shadow down and to the right: with an
                // offset of 6, pixel (20, 20) takes the value at (14, 14). SampleMask gives 0
                // where that falls outside.
                float a = SampleMask(shadow, x - style.shadowOffset, y - style.shadowOffset) * style.shadowOpacity;
                if (a > 0) PixelAt(canvas, x, y) = ScaleRgb(PixelAt(canvas, x, y), 1 - a);
            }
    }
    // The outline colour is laid over the whole body, inside included; the fill then covers the
    // middle and leaves the rim visible.
    if (style.outline > 0)
        for (int y = 0; y < canvas.height; y++)
            for (int x = 0; x < canvas.width; x++) BlendPixel(canvas, x, y, style.outlineColour, ValueAt(body, x, y));
    // The fill, lit as a raised surface whose height is the blurred shape.
    Mask height = BlurMask(shape, style.bevelRadius);
    const float flat = 0.62f; // the diffuse light of a surface facing the viewer
    for (int y = 0; y < canvas.height; y++) {
        // The ramp runs between fillTop and fillBottom, which must differ. Rows above or below
        // them take the end colours, as RampColour does not go past its stops.
        float at = (y - style.fillTop) / (style.fillBottom - style.fillTop);
        Rgb base = RampColour(style.fill, at);
        for (int x = 0; x < canvas.width; x++) {
            float cover = ValueAt(shape, x, y);
            if (cover <= 0) continue;
            SurfaceLight light = LightSurface(height, x, y, style.relief, style.shininess);
            // Dividing by flat makes level parts come out at exactly 1, so they show the ramp
            // colour unchanged. With an ambient of 0.3, a face turned away falls to 0.3 and one
            // facing the light reaches about 1.43.
            float shade = style.ambient + (1 - style.ambient) * std::max(light.diffuse, 0.0f) / flat;
            Rgb c = ScaleRgb(base, shade);
            // The grain swings evenly around 1, so it does not change the overall brightness much:
            // 0.2 scales the colour by 0.9 to 1.1.
            if (style.grain > 0) c = ScaleRgb(c, 1 - style.grain * 0.5f + style.grain * FractalNoise(x * 0.3f, y * 0.3f, 3, style.grainSeed));
            // Added after the shading and grain, so the highlight stays white and even instead of
            // taking on the fill's colour.
            c = AddRgb(c, ScaleRgb(MakeRgb(255, 255, 255), light.specular * style.specular));
            BlendPixel(canvas, x, y, c, cover);
        }
    }
}

// The stops at 0.49 and 0.51 squeeze the change from blue to brown into a fiftieth of the height,
// which reads as a sharp horizon line.
std::vector<RampStop> ChromeRamp() {
    return {{0.0f, MakeRgb(235, 245, 255)}, {0.25f, MakeRgb(120, 170, 235)}, {0.49f, MakeRgb(40, 70, 150)},
            {0.51f, MakeRgb(70, 40, 30)},   {0.7f, MakeRgb(200, 130, 70)},   {1.0f, MakeRgb(255, 235, 190)}};
}

// Not a plain fade: it darkens down to 0.6, brightens again at 0.8 and darkens to the end, which
// gives a second band of reflected light.
std::vector<RampStop> GoldRamp() {
    return {{0.0f, MakeRgb(255, 250, 200)}, {0.35f, MakeRgb(250, 200, 70)}, {0.6f, MakeRgb(200, 110, 20)},
            {0.8f, MakeRgb(240, 170, 50)},  {1.0f, MakeRgb(140, 60, 10)}};
}

// ---------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------

static FT_Library FontLibrary = nullptr;
// The number OpenFont returns is an index into this list. Faces are only ever added, so a number
// stays valid for the whole run.
static std::vector<FT_Face> FontFaces;

// Asks fontconfig for the file that matches the pattern, opens it with FreeType and returns its
// number for the text calls. It does not report failure to the caller: without FreeType or the
// wanted font it prints a line and ends the program. FreeType is started by the first call.
int OpenFont(const char *pattern) {
    if (FontLibrary == nullptr && FT_Init_FreeType(&FontLibrary) != 0) {
        std::fprintf(stderr, "artmaker: FreeType could not start\n");
        std::exit(1);
    }
    FcConfig *config = FcInitLoadConfigAndFonts();
    FcPattern *pat = FcNameParse(reinterpret_cast<const FcChar8 *>(pattern));
    // Fontconfig expects both substitutions to be applied to a pattern before it is matched.
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(config, pat, &result);
    FcChar8 *file = nullptr;
    FcChar8 *family = nullptr;
    std::string path;
    // Only the family asked for will do: a substitute would change every picture.
    std::string wanted(pattern);
    // Cuts off the properties: "DejaVu Sans:bold" leaves "DejaVu Sans". Without a colon find gives
    // npos and the whole text stays. The comparison below is exact, so spelling and case must be
    // the family's own.
    wanted = wanted.substr(0, wanted.find(':'));
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        wanted == reinterpret_cast<const char *>(family))
        path = reinterpret_cast<const char *>(file);
    // The file and family strings belong to the match, so the path had to be copied before this.
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pat);
    FcConfigDestroy(config);
    FT_Face face = nullptr;
    if (path.empty() || FT_New_Face(FontLibrary, path.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "artmaker: no font for \"%s\" (install fonts-dejavu-core)\n", pattern);
        std::exit(1);
    }
    FontFaces.push_back(face);
    return static_cast<int>(FontFaces.size()) - 1;
}

static FT_Face FaceAt(int font, int pixelSize) {
    // at() throws for a number that OpenFont did not hand out; a negative one turns into a huge
    // index and throws as well.
    FT_Face face = FontFaces.at(static_cast<size_t>(font));
    // The size is a property of the shared face, so it is set on every use. Asking for the same
    // font in another size changes the face for whoever still holds it.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    return face;
}

// Adds up the same whole-pixel advances that DrawText moves by, so a width measured here fits the
// drawn text. Each byte is taken as one character code, so UTF-8 sequences are not joined. Empty
// text gives 0.
int TextWidth(int font, int pixelSize, const char *text, int tracking) {
    FT_Face face = FaceAt(font, pixelSize);
    int width = 0;
    for (const char *p = text; *p; p++) {
        if (FT_Load_Char(face, static_cast<unsigned char>(*p), FT_LOAD_DEFAULT) != 0) continue;
        // Advances come in 64ths of a pixel: 640 means 10. Tracking goes between characters only,
        // so none is added after the last one.
        width += static_cast<int>(face->glyph->advance.x >> 6) + (p[1] ? tracking : 0);
    }
    return width;
}

int CapHeight(int font, int pixelSize) {
    FT_Face face = FaceAt(font, pixelSize);
    // Without a usable H the height is estimated as 70 percent of the size, so 40 pixels give 28.
    if (FT_Load_Char(face, 'H', FT_LOAD_DEFAULT) != 0) return pixelSize * 7 / 10;
    return static_cast<int>(face->glyph->metrics.horiBearingY >> 6);
}

// Renders one loaded glyph's coverage into the mask with its origin at (penX, baseline).
static void StampGlyph(Mask &mask, FT_Face face, int penX, int baseline) {
    // Turns the outline in the face's glyph slot into a bitmap in that same slot, so the glyph
    // must have been loaded just before. If it fails, nothing is drawn.
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap &bm = face->glyph->bitmap;
    int left = penX + face->glyph->bitmap_left;
    // FreeType counts bitmap_top upwards from the baseline while mask rows count downwards, hence
    // the subtraction.
    int top = baseline - face->glyph->bitmap_top;
    for (unsigned int row = 0; row < bm.rows; row++)
        for (unsigned int col = 0; col < bm.width; col++) {
            int x = left + static_cast<int>(col), y = top + static_cast<int>(row);
            if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) continue;
            // Rows are pitch bytes apart, which need not equal the glyph's width.
            float v = bm.buffer[row * static_cast<unsigned int>(bm.pitch) + col] / 255.0f;
            float &m = ValueAt(mask, x, y);
            // The larger value wins, so letters that touch or overlap do not add up at the join.
            if (v > m) m = v;
        }
}

void DrawText(Mask &mask, int font, int pixelSize, int x, int baseline, const char *text, int tracking) {
    FT_Face face = FaceAt(font, pixelSize);
    int pen = x;
    for (const char *p = text; *p; p++) {
        // A character that cannot be loaded is left out without moving the pen, just as TextWidth
        // leaves it out.
        if (FT_Load_Char(face, static_cast<unsigned char>(*p), FT_LOAD_DEFAULT) != 0) continue;
        StampGlyph(mask, face, pen, baseline);
        pen += static_cast<int>(face->glyph->advance.x >> 6) + tracking;
    }
}

void DrawGlyphCentred(Mask &mask, int font, int pixelSize, int x0, int x1, int baseline, unsigned int code) {
    FT_Face face = FaceAt(font, pixelSize);
    if (FT_Load_Char(face, code, FT_LOAD_DEFAULT) != 0) return;
    // Centre the inked part of the glyph, not its advance box.
    int inkLeft = static_cast<int>(face->glyph->metrics.horiBearingX >> 6);
    int inkWidth = static_cast<int>(face->glyph->metrics.width >> 6);
    // With x0 = 100, x1 = 140, 20 pixels of ink and a left bearing of 3, the pen goes to 107 and
    // the ink fills 110 to 130.
    int pen = x0 + ((x1 - x0) - inkWidth) / 2 - inkLeft;
    StampGlyph(mask, face, pen, baseline);
}

// ---------------------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------------------

uint8_t ToByte(float channel) {
    // Clamping must come first, since over-bright light would otherwise wrap round when cast to a
    // byte. 0.5 becomes 127.5 and rounds to 128.
    float v = Clamp01(channel) * 255.0f;
    return static_cast<uint8_t>(std::lround(v));
}

// Low byte first, as BMP and icon files need it. The buffer must already reach past the field,
// because nothing here makes it grow.
static void Put16(std::vector<uint8_t> &out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

static void Put32(std::vector<uint8_t> &out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The two headers of an uncompressed BMP: 14-byte file header, 40-byte information header.
static std::vector<uint8_t> BmpHeaders(int width, int height, int bits, size_t dataOffset, size_t stride) {
    size_t imageSize = stride * static_cast<size_t>(height);
    // Makes the whole file at once, all zero: callers only fill in palette and pixels, and row
    // padding and unused palette entries are right already.
    std::vector<uint8_t> out(dataOffset + imageSize, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<uint32_t>(out.size()));
    Put32(out, 10, static_cast<uint32_t>(dataOffset));
    Put32(out, 14, 40);
    Put32(out, 18, static_cast<uint32_t>(width));
    // A positive height tells readers that the bottom row comes first, so the writers must store
    // rows in that order.
    Put32(out, 22, static_cast<uint32_t>(height));
    Put16(out, 26, 1);
    Put16(out, 28, static_cast<uint32_t>(bits));
    Put32(out, 30, 0); // no compression
    Put32(out, 34, static_cast<uint32_t>(imageSize));
    Put32(out, 38, 2835); // 72 dots per inch
    Put32(out, 42, 2835);
    // The 8-bit palette is always declared with 256 entries, even if fewer colours are found; that
    // is why its pixels start at 54 + 4 * 256 = 1078.
    Put32(out, 46, bits == 8 ? 256 : 0);
    return out;
}

static bool SaveBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "artmaker: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and a failing close counts as an error, because
    // buffered bytes may be written only then.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) std::fprintf(stderr, "artmaker: cannot write %s\n", path.c_str());
    return ok;
}

static bool WriteDeep(const std::string &path, const Canvas &canvas, int bytesPerPixel) {
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes are 15, and the stride
    // becomes 16.
    size_t stride = (static_cast<size_t>(canvas.width) * bytesPerPixel + 3) / 4 * 4;
    std::vector<uint8_t> out = BmpHeaders(canvas.width, canvas.height, bytesPerPixel * 8, 54, stride);
    for (int y = 0; y < canvas.height; y++) {
        // Bottom row first.
        size_t row = 54 + stride * static_cast<size_t>(canvas.height - 1 - y);
        for (int x = 0; x < canvas.width; x++) {
            Rgb c = PixelAt(canvas, x, y);
            size_t at = row + static_cast<size_t>(x) * bytesPerPixel;
            // BMP stores blue first.
            out[at] = ToByte(c.b);
            out[at + 1] = ToByte(c.g);
            out[at + 2] = ToByte(c.r);
            if (bytesPerPixel == 4) out[at + 3] = 0;
        }
    }
    return SaveBytes(path, out);
}

bool WriteBmp24(const std::string &path, const Canvas &canvas) { return WriteDeep(path, canvas, 3); }
bool WriteBmp32(const std::string &path, const Canvas &canvas) { return WriteDeep(path, canvas, 4); }

// Median cut: boxes of colours are split at the median of their widest channel until
// there are enough boxes; each box's mean becomes a palette entry.
struct ColourBox {
    // Repeated colours stay in the list, so common ones weigh more in the median, the mean and the
    // choice of box.
    std::vector<uint32_t> colours; // 0xRRGGBB, one per pixel
};

// Returns 0 for red, 1 for green or 2 for blue and puts that channel's spread in range. On a tie
// the earlier channel wins. A box of a single colour has a range of 0 and cannot be split.
static int WidestChannel(const ColourBox &box, int &range) {
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (uint32_t c : box.colours)
        for (int k = 0; k < 3; k++) {
            int v = (c >> (16 - 8 * k)) & 255;
            lo[k] = std::min(lo[k], v);
            hi[k] = std::max(hi[k], v);
        }
    int best = 0;
    range = -1;
    for (int k = 0; k < 3; k++)
        if (hi[k] - lo[k] > range) {
            range = hi[k] - lo[k];
            best = k;
        }
    return best;
}

// Rounds the pixels to bytes, splits their colours into boxes, averages each box into a palette
// entry and then gives every pixel the nearest entry. The fixed colour stays out of the boxes and
// keeps entry 0 to itself.
bool WriteBmp8(const std::string &path, const Canvas &canvas, const Rgb *fixed) {
    uint32_t fixedColour = 0;
    if (fixed != nullptr)
        fixedColour = (ToByte(fixed->r) << 16) | (ToByte(fixed->g) << 8) | ToByte(fixed->b);
    std::vector<uint32_t> pixels(canvas.pixels.size());
    ColourBox first;
    for (size_t i = 0; i < pixels.size(); i++) {
        Rgb c = canvas.pixels[i];
        pixels[i] = (ToByte(c.r) << 16) | (ToByte(c.g) << 8) | ToByte(c.b);
        // Pixels of the fixed colour already have their entry, so they must not pull the boxes
        // towards it.
        if (fixed == nullptr || pixels[i] != fixedColour) first.colours.push_back(pixels[i]);
    }
    int slots = fixed != nullptr ? 255 : 256;
    std::vector<ColourBox> boxes;
    // A picture made only of the fixed colour has no boxes at all; the loop then stops at once and
    // the palette holds just that colour.
    if (!first.colours.empty()) boxes.push_back(std::move(first));
    while (static_cast<int>(boxes.size()) < slots) {
        // Split the box with the widest spread weighted by its size.
        int pick = -1;
        long bestScore = 0;
        for (size_t i = 0; i < boxes.size(); i++) {
            int range = 0;
            WidestChannel(boxes[i], range);
            // The root keeps large areas from taking every split: 100 pixels with a range of 50
            // score 50 * 11 = 550, 10000 pixels with a range of 8 score 8 * 101 = 808.
            long score = static_cast<long>(range) * static_cast<long>(std::sqrt(boxes[i].colours.size()) + 1);
            if (range > 0 && score > bestScore) {
                bestScore = score;
                pick = static_cast<int>(i);
            }
        }
        // Every box is down to one colour, so the picture gets by with fewer entries and keeps its
        // exact colours.
        if (pick < 0) break;
        int range = 0;
        int channel = WidestChannel(boxes[pick], range);
        std::vector<uint32_t> &cs = boxes[pick].colours;
        int shift = 16 - 8 * channel;
        // Equal values keep their order, so the outcome does not hang on how a library's sort
        // arranges them.
        std::stable_sort(cs.begin(), cs.end(), [shift](uint32_t a, uint32_t b) {
            return ((a >> shift) & 255) < ((b >> shift) & 255);
        });
        size_t half = cs.size() / 2;
        // Keep equal channel values together so the cut is clean.
        while (half < cs.size() && half > 0 && ((cs[half] >> shift) & 255) == ((cs[half - 1] >> shift) & 255)) half++;
        // The upper half was all one value, so the cut is sought downwards instead: 10, 20, 20, 20
        // runs off the end from 2 and is then cut at 1, before the first 20.
        if (half >= cs.size()) {
            half = cs.size() / 2;
            while (half > 0 && ((cs[half] >> shift) & 255) == ((cs[half - 1] >> shift) & 255)) half--;
        }
        if (half == 0) break;
        ColourBox upper;
        upper.colours.assign(cs.begin() + static_cast<long>(half), cs.end());
        // The upper part has to be copied out before this drops it. The push_back after it may
        // move all boxes and leave cs dangling, so cs must not be used beyond that point.
        cs.resize(half);
        boxes.push_back(std::move(upper));
    }
    std::vector<uint32_t> palette;
    if (fixed != nullptr) palette.push_back(fixedColour);
    for (const ColourBox &box : boxes) {
        uint64_t sum[3] = {0, 0, 0};
        for (uint32_t c : box.colours)
            for (int k = 0; k < 3; k++) sum[k] += (c >> (16 - 8 * k)) & 255;
        uint32_t n = static_cast<uint32_t>(box.colours.size());
        uint32_t mean = 0;
        // Adding half the count rounds to the nearest: 2 and 3 give (5 + 1) / 2 = 3. No box is
        // ever empty, so n is at least 1.
        for (int k = 0; k < 3; k++) mean |= static_cast<uint32_t>((sum[k] + n / 2) / n) << (16 - 8 * k);
        palette.push_back(mean);
    }
    size_t stride = (static_cast<size_t>(canvas.width) + 3) / 4 * 4;
    std::vector<uint8_t> out = BmpHeaders(canvas.width, canvas.height, 8, 1078, stride);
    for (size_t i = 0; i < palette.size(); i++) {
        out[54 + 4 * i] = static_cast<uint8_t>(palette[i]);            // blue
        out[54 + 4 * i + 1] = static_cast<uint8_t>(palette[i] >> 8);   // green
        out[54 + 4 * i + 2] = static_cast<uint8_t>(palette[i] >> 16);  // red
    }
    // Other colours may not use entry 0, however close they are, so index 0 marks exactly the
    // pixels of the fixed colour.
    size_t searchFrom = fixed != nullptr ? 1 : 0;
    for (int y = 0; y < canvas.height; y++) {
        size_t row = 1078 + stride * static_cast<size_t>(canvas.height - 1 - y);
        for (int x = 0; x < canvas.width; x++) {
            uint32_t c = pixels[static_cast<size_t>(y) * canvas.width + x];
            size_t best = 0;
            if (fixed == nullptr || c != fixedColour) {
                long bestD = -1;
                for (size_t i = searchFrom; i < palette.size(); i++) {
                    long d = 0;
                    for (int k = 0; k < 3; k++) {
                        // Squared distance over the three channels, so a difference of 3 in one
                        // and 4 in another counts 25. On a tie the lower index is kept.
                        long e = static_cast<long>((c >> (16 - 8 * k)) & 255) - static_cast<long>((palette[i] >> (16 - 8 * k)) & 255);
                        d += e * e;
                    }
                    if (bestD < 0 || d < bestD) {
                        bestD = d;
                        best = i;
                    }
                }
            }
            out[row + static_cast<size_t>(x)] = static_cast<uint8_t>(best);
        }
    }
    return SaveBytes(path, out);
}

// ---------------------------------------------------------------------------------------
// PNG with alpha, and shrinking
// ---------------------------------------------------------------------------------------

bool WritePngRgba(const std::string &path, const Canvas &canvas, const Mask &alpha) {
    // A size mismatch returns false without a message; only a failed write prints one.
    if (alpha.width != canvas.width || alpha.height != canvas.height) return false;
    std::vector<uint8_t> rgba(static_cast<size_t>(canvas.width) * canvas.height * 4);
    for (int y = 0; y < canvas.height; y++)
        for (int x = 0; x < canvas.width; x++) {
            uint8_t *out = &rgba[(static_cast<size_t>(y) * canvas.width + x) * 4];
            Rgb c = PixelAt(canvas, x, y);
            out[0] = ToByte(c.r);
            out[1] = ToByte(c.g);
            out[2] = ToByte(c.b);
            out[3] = ToByte(ValueAt(alpha, x, y));
        }
    png_image image{};
    // libpng's simplified interface needs a zeroed structure with the version filled in before any
    // call.
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(canvas.width);
    image.height = static_cast<png_uint_32>(canvas.height);
    image.format = PNG_FORMAT_RGBA;
    // The 0 after the pixels is the row stride and means tightly packed rows. Colours are not
    // multiplied by alpha beforehand.
    int ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr);
    png_image_free(&image);
    if (ok == 0) std::fprintf(stderr, "artmaker: cannot write %s\n", path.c_str());
    return ok != 0;
}

// How much of source cell i (of width 1) lies inside [from, to).
static float Overlap(int i, float from, float to) {
    // Cell 2 against 1.5 to 2.25 gives 2.25 - 2 = 0.25. Without an overlap the difference is
    // negative and becomes 0.
    return std::max(0.0f, std::min(to, i + 1.0f) - std::max(from, static_cast<float>(i)));
}

// The source must be square, since one step serves both directions, and size must be above 0. Both
// outputs are replaced before the source is read, so they must not be the source itself.
void ShrinkWithAlpha(const Canvas &canvas, const Mask &alpha, int size, Canvas *out, Mask *outAlpha) {
    *out = MakeCanvas(size, size, {0, 0, 0});
    *outAlpha = MakeMask(size, size);
    const float step = static_cast<float>(canvas.width) / size;
    for (int oy = 0; oy < size; oy++)
        for (int ox = 0; ox < size; ox++) {
            // Going from 100 to 40 pixels, step is 2.5 and output pixel 1 covers 2.5 to 5: half of
            // source cell 2 and all of 3 and 4.
            const float x0 = ox * step, x1 = (ox + 1) * step, y0 = oy * step, y1 = (oy + 1) * step;
            float r = 0, g = 0, b = 0, a = 0;
            for (int y = static_cast<int>(y0); y < canvas.height && y < y1; y++)
                for (int x = static_cast<int>(x0); x < canvas.width && x < x1; x++) {
                    float w = Overlap(x, x0, x1) * Overlap(y, y0, y1) * ValueAt(alpha, x, y);
                    Rgb c = PixelAt(canvas, x, y);
                    r += c.r * w;
                    g += c.g * w;
                    b += c.b * w;
                    a += w;
                }
            // Dividing by the summed alpha gives back the full colour: half opaque red and half
            // transparent green yield pure red at alpha 0.5. With no coverage at all the pixel
            // stays black.
            if (a > 0) PixelAt(*out, ox, oy) = {r / a, g / a, b / a};
            ValueAt(*outAlpha, ox, oy) = Clamp01(a / (step * step));
        }
}

// ---------------------------------------------------------------------------------------
// Icon files
// ---------------------------------------------------------------------------------------

// The pixels with their alpha as bytes in the order red, green, blue, alpha (rgba true) or
// blue, green, red, alpha, row by row from the top.
static std::vector<uint8_t> PixelBytes(const Canvas &canvas, const Mask &alpha, bool rgba) {
    std::vector<uint8_t> bytes(static_cast<size_t>(canvas.width) * canvas.height * 4);
    for (int y = 0; y < canvas.height; y++)
        for (int x = 0; x < canvas.width; x++) {
            uint8_t *out = &bytes[(static_cast<size_t>(y) * canvas.width + x) * 4];
            Rgb c = PixelAt(canvas, x, y);
            // Only red and blue change places between the two orders. PNG takes the first, icon
            // bitmaps and raw files the second.
            out[0] = ToByte(rgba ? c.r : c.b);
            out[1] = ToByte(c.g);
            out[2] = ToByte(rgba ? c.b : c.r);
            out[3] = ToByte(ValueAt(alpha, x, y));
        }
    return bytes;
}

// One image of an icon file: a PNG file's bytes, or an information header, the 32-bit
// pixels bottom row first and the 1-bit mask (set where the pixel is fully transparent).
static std::vector<uint8_t> IconImage(const Canvas &canvas, const Mask &alpha) {
    const int side = canvas.width;
    std::vector<uint8_t> pixels = PixelBytes(canvas, alpha, side > 48);
    if (side > 48) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(side);
        image.height = static_cast<png_uint_32>(side);
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        std::vector<uint8_t> png;
        // The first call has no buffer and only reports the bytes needed; the second fills a
        // buffer of that size.
        if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr) != 0) {
            png.resize(size);
            if (png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr) == 0) png.clear();
            png.resize(size);
        }
        png_image_free(&image);
        return png;
    }
    // One bit per pixel, each row padded to 4 bytes: a side of 16 takes 4 bytes a row, a side of
    // 48 takes 8.
    const size_t maskStride = (static_cast<size_t>(side) + 31) / 32 * 4;
    const size_t pixelBytes = static_cast<size_t>(side) * side * 4;
    std::vector<uint8_t> out(40 + pixelBytes + maskStride * side, 0);
    Put32(out, 0, 40);
    Put32(out, 4, static_cast<uint32_t>(side));
    Put32(out, 8, static_cast<uint32_t>(side * 2));   // the pixels and the mask
    Put16(out, 12, 1);
    Put16(out, 14, 32);
    Put32(out, 20, static_cast<uint32_t>(out.size() - 40));
    for (int y = 0; y < side; y++) {
        const size_t from = static_cast<size_t>(y) * side * 4;
        const size_t row = static_cast<size_t>(side - 1 - y);
        std::copy(pixels.begin() + from, pixels.begin() + from + static_cast<size_t>(side) * 4,
                  out.begin() + 40 + row * side * 4);
        for (int x = 0; x < side; x++) {
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in the row's second byte.
            // The test uses the rounded alpha byte, so very faint coverage counts as transparent
            // too.
            if (pixels[from + static_cast<size_t>(x) * 4 + 3] == 0)
                out[40 + pixelBytes + row * maskStride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return out;
}

// Lays out a 6-byte header, one 16-byte entry per picture and then the images, in the order given;
// nothing is sorted here. Pictures must be square and match their alpha. The file is written only
// at the end, so a rejected picture leaves no partial file.
bool WriteIco(const std::string &path, const std::vector<Canvas> &pictures, const std::vector<Mask> &alphas) {
    const size_t count = pictures.size();
    if (count == 0 || alphas.size() != count) return false;
    std::vector<uint8_t> out(6 + 16 * count, 0);
    Put16(out, 2, 1);   // an icon
    Put16(out, 4, static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; i++) {
        const int side = pictures[i].width;
        std::vector<uint8_t> image = IconImage(pictures[i], alphas[i]);
        if (image.empty() || side > 256) return false;
        const size_t entry = 6 + 16 * i;
        out[entry] = static_cast<uint8_t>(side == 256 ? 0 : side);   // 0 stands for 256
        out[entry + 1] = out[entry];
        Put16(out, entry + 4, 1);
        Put16(out, entry + 6, 32);
        Put32(out, entry + 8, static_cast<uint32_t>(image.size()));
        // The current length is where this image will start, so it must be read before the insert.
        // With two pictures the first begins at 6 + 32 = 38.
        Put32(out, entry + 12, static_cast<uint32_t>(out.size()));
        out.insert(out.end(), image.begin(), image.end());
    }
    return SaveBytes(path, out);
}

// The bytes carry no header and no size, so whoever reads them has to know the dimensions.
bool WriteRawBgra(const std::string &path, const Canvas &canvas, const Mask &alpha) {
    return SaveBytes(path, PixelBytes(canvas, alpha, false));
}
