// art_lighting.cpp - the art maker's lighting of raised shapes: height-map light and styled, bevelled shapes.
#include "tools/artmaker/art_lighting.h"

#include <algorithm>
#include <cmath>

#include "tools/artmaker/art_mask.h"
#include "tools/artmaker/art_noise.h"

SurfaceLight LightSurface(const Mask &height, int x, int y, float relief, float shininess) {
    // Central differences give the slope of the height map; the normal leans against it.
    float dx = (SampleMask(height, x + 1, y) - SampleMask(height, x - 1, y)) * 0.5f * relief;
    float dy = (SampleMask(height, x, y + 1) - SampleMask(height, x, y - 1)) * 0.5f * relief;
    float nx = -dx, ny = -dy, nz = 1.0f;
    float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= len;
    ny /= len;
    nz /= len;
    // Light from the upper left and in front (screen y grows downward).
    const float lx = -0.5f, ly = -0.6f, lz = 0.62f;
    float diffuse = nx * lx + ny * ly + nz * lz;
    // Blinn half vector between the light and the viewer (0, 0, 1).
    float hx = lx, hy = ly, hz = lz + 1.0f;
    float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    float nh = (nx * hx + ny * hy + nz * hz) / hl;
    float specular = nh > 0 ? std::pow(nh, shininess) : 0.0f;
    return {diffuse, specular, nx, ny, nz};
}

void PaintStyledShape(Canvas &canvas, const Mask &shape, const ShapeStyle &style) {
    // Glow: the shape grown and blurred, added as light.
    if (style.glowRadius > 0) {
        Mask glow = BlurMask(GrowMask(shape, style.glowRadius / 3), style.glowRadius);
        for (int y = 0; y < canvas.height; y++)
            for (int x = 0; x < canvas.width; x++)
                AddPixel(canvas, x, y, style.glowColour, ValueAt(glow, x, y) * style.glowStrength);
    }
    Mask body = shape;
    if (style.outline > 0) body = GrowMask(shape, style.outline);
    // Drop shadow: the whole body moved down and right, softened.
    if (style.shadowOffset > 0) {
        Mask shadow = BlurMask(body, style.shadowOffset / 2 + 1);
        for (int y = 0; y < canvas.height; y++)
            for (int x = 0; x < canvas.width; x++) {
                float a = SampleMask(shadow, x - style.shadowOffset, y - style.shadowOffset) *
                          style.shadowOpacity;
                if (a > 0) PixelAt(canvas, x, y) = ScaleRgb(PixelAt(canvas, x, y), 1 - a);
            }
    }
    if (style.outline > 0)
        for (int y = 0; y < canvas.height; y++)
            for (int x = 0; x < canvas.width; x++)
                BlendPixel(canvas, x, y, style.outlineColour, ValueAt(body, x, y));
    // The fill, lit as a raised surface whose height is the blurred shape.
    Mask height = BlurMask(shape, style.bevelRadius);
    const float flat = 0.62f;  // the diffuse light of a surface facing the viewer
    for (int y = 0; y < canvas.height; y++) {
        float at = (y - style.fillTop) / (style.fillBottom - style.fillTop);
        Rgb base = RampColour(style.fill, at);
        for (int x = 0; x < canvas.width; x++) {
            float cover = ValueAt(shape, x, y);
            if (cover <= 0) continue;
            SurfaceLight light = LightSurface(height, x, y, style.relief, style.shininess);
            float shade =
                style.ambient + (1 - style.ambient) * std::max(light.diffuse, 0.0f) / flat;
            Rgb c = ScaleRgb(base, shade);
            if (style.grain > 0)
                c = ScaleRgb(
                    c, 1 - style.grain * 0.5f +
                           style.grain * FractalNoise(x * 0.3f, y * 0.3f, 3, style.grainSeed));
            c = AddRgb(c, ScaleRgb(MakeRgb(255, 255, 255), light.specular * style.specular));
            BlendPixel(canvas, x, y, c, cover);
        }
    }
}
