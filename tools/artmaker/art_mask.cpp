// art_mask.cpp - the art maker's soft-edged shapes in masks, and the masks' arithmetic, blur and growth.
#include "tools/artmaker/art_mask.h"

#include <algorithm>
#include <cmath>

// Shapes: the coverage of a pixel is taken from the signed distance of its centre to the
// edge, one pixel of soft edge.
static void CoverPixel(Mask &mask, int x, int y, float distanceInside) {
    if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) return;
    // An edge passing through the pixel's centre gives half coverage; half a pixel further in is
    // full and half a pixel further out is none. A distance of 0.2 gives 0.7.
    float cover = Clamp01(distanceInside + 0.5f);
    float &v = ValueAt(mask, x, y);
    // Keeping the maximum instead of adding means overlapping shapes never build up past 1, and
    // drawing the same shape twice changes nothing.
    if (cover > v) v = cover;
}

void MaskDisc(Mask &mask, float cx, float cy, float radius) {
    // The margin of 2 makes room for the soft edge and for the cast, which rounds towards zero.
    // The box may reach past the mask, because CoverPixel drops pixels outside it.
    for (int y = static_cast<int>(cy - radius) - 2; y <= static_cast<int>(cy + radius) + 2; y++)
        for (int x = static_cast<int>(cx - radius) - 2; x <= static_cast<int>(cx + radius) + 2;
             x++) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            CoverPixel(mask, x, y, radius - std::sqrt(dx * dx + dy * dy));
        }
}

void MaskRing(Mask &mask, float cx, float cy, float innerRadius, float outerRadius) {
    for (int y = static_cast<int>(cy - outerRadius) - 2;
         y <= static_cast<int>(cy + outerRadius) + 2; y++)
        for (int x = static_cast<int>(cx - outerRadius) - 2;
             x <= static_cast<int>(cx + outerRadius) + 2; x++) {
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float d = std::sqrt(dx * dx + dy * dy);
            // The nearer of the two edges decides, and the value is negative in the hole as well
            // as beyond the rim. With radii 5 and 10, a pixel at distance 7 is min(3, 2) = 2
            // inside.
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
            // Zero outside the shrunk rectangle and negative within it, where qx and qy are both
            // 0, so the distance keeps falling towards the middle.
            float inner = std::min(std::max(std::max(x0 + radius - px, px - (x1 - radius)),
                                            std::max(y0 + radius - py, py - (y1 - radius))),
                                   0.0f);
            // For a 10 by 10 square at the origin with radius 2, the corner pixel's centre (0.5,
            // 0.5) has qx = qy = 1.5, so outside is 2.12 - 2 = 0.12 and the coverage about 0.38.
            float outside = std::sqrt(qx * qx + qy * qy) + inner - radius;
            CoverPixel(mask, x, y, -outside);
        }
}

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
        // The shoelace sum gives twice the signed area, and only its sign is used. It is positive
        // for points that run clockwise on screen, where y grows downward, so callers may list
        // them either way round.
        area += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
    }
    float sign = area > 0 ? 1.0f : -1.0f;
    for (int y = static_cast<int>(minY) - 2; y <= static_cast<int>(maxY) + 2; y++)
        for (int x = static_cast<int>(minX) - 2; x <= static_cast<int>(maxX) + 2; x++) {
            float px = x + 0.5f, py = y + 0.5f, inside = 1e9f;
            for (size_t i = 0; i < n; i++) {
                size_t j = (i + 1) % n;
                float ex = xy[2 * j] - xy[2 * i], ey = xy[2 * j + 1] - xy[2 * i + 1];
                float len = std::sqrt(ex * ex + ey * ey);
                // A repeated point makes an edge of no length, which has no direction and would
                // divide by zero below.
                if (len <= 0) continue;
                // The cross product over the edge length is the perpendicular distance to the
                // edge's line. For the edge (0, 0) to (10, 0) of a clockwise shape, the centre
                // (5.5, 2.5) gives 25 / 10 = 2.5 inside. Taking the smallest over the edges is
                // right only for convex shapes.
                float d = sign * (ex * (py - xy[2 * i + 1]) - ey * (px - xy[2 * i])) / len;
                inside = std::min(inside, d);
            }
            CoverPixel(mask, x, y, inside);
        }
}

Mask SubtractMask(const Mask &a, const Mask &b) {
    // The values are paired by index, so b must have the same size as a.
    Mask out = a;
    for (size_t i = 0; i < out.values.size(); i++)
        out.values[i] = Clamp01(a.values[i] * (1 - b.values[i]));
    return out;
}

// One box blur pass along rows or columns, edges clamped to 0 outside.
static Mask BoxPass(const Mask &in, int radius, bool horizontal) {
    Mask out = MakeMask(in.width, in.height);
    int lines = horizontal ? in.height : in.width;
    int length = horizontal ? in.width : in.height;
    // The divisor is the full window even near the borders, so a shape touching the mask's edge
    // fades there.
    float scale = 1.0f / (2 * radius + 1);
    for (int l = 0; l < lines; l++) {
        float sum = 0;
        auto get = [&](int i) -> float {
            if (i < 0 || i >= length) return 0.0f;
            return horizontal ? ValueAt(in, i, l) : ValueAt(in, l, i);
        };
        for (int i = -radius; i <= radius; i++) sum += get(i);
        for (int i = 0; i < length; i++) {
            if (horizontal)
                ValueAt(out, i, l) = sum * scale;
            else
                ValueAt(out, l, i) = sum * scale;
            // Slides the window one step, adding the value that enters and dropping the one that
            // leaves, so the cost per pixel does not depend on the radius. With radius 1, going
            // from i = 0 to 1 adds value 2 and drops value -1.
            sum += get(i + radius + 1) - get(i - radius);
        }
    }
    return out;
}

Mask BlurMask(const Mask &mask, int radius) {
    if (radius <= 0) return mask;
    Mask m = mask;
    // Each pass spreads the shape by up to radius along both axes, so radius 3 reaches 9 pixels in
    // all.
    for (int pass = 0; pass < 3; pass++) {
        m = BoxPass(m, radius, true);
        m = BoxPass(m, radius, false);
    }
    return m;
}

Mask GrowMask(const Mask &mask, int radius) {
    // Reads come from mask and writes go to out; growing in place would let pixels already grown
    // spread again.
    Mask out = mask;
    for (int y = 0; y < mask.height; y++)
        for (int x = 0; x < mask.width; x++) {
            float best = ValueAt(mask, x, y);
            // Full coverage cannot be bettered, so solid areas skip the search, whose cost
            // otherwise rises with the square of the radius.
            for (int dy = -radius; dy <= radius && best < 1; dy++)
                for (int dx = -radius; dx <= radius; dx++) {
                    float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                    if (d > radius + 0.5f) continue;
                    // The pen has a soft rim: at radius 2, an offset of exactly 2 pixels counts
                    // half. Radius 0 leaves the mask unchanged, since best starts at the pixel's
                    // own value.
                    float v = SampleMask(mask, x + dx, y + dy) * Clamp01(radius + 0.5f - d);
                    if (v > best) best = v;
                }
            ValueAt(out, x, y) = best;
        }
    return out;
}
