// art_lighting.h - the art maker's lighting of raised shapes: a height map's light, and lettering and badges painted bevelled, glowing and shadowed.
#pragma once

#include <vector>

#include "tools/artmaker/art_canvas.h"

// Light from the upper left, a little in front. For a height map (a blurred shape), the
// surface normal at (x, y) with the given relief, and its diffuse and specular light.
struct SurfaceLight {
    float diffuse;   // cosine of the angle to the light; 0.62 for a surface facing the viewer
    float specular;  // 0..1
    float nx, ny, nz;
};
SurfaceLight LightSurface(const Mask &height, int x, int y, float relief, float shininess);

// A raised, lit shape (lettering, badges): glow behind, drop shadow, outline, then the
// fill ramp (rows fillTop..fillBottom) lit by a bevel with a specular highlight.
struct ShapeStyle {
    std::vector<RampStop> fill;
    float fillTop = 0, fillBottom = 1;
    int bevelRadius = 3;
    float relief = 8.0f;
    float shininess = 40.0f;
    float specular = 0.8f;
    float ambient = 0.45f;  // how much of the fill shows on a side facing away
    int outline = 0;        // outline width in pixels, 0 for none
    Rgb outlineColour = {0, 0, 0};
    int glowRadius = 0;  // 0 for no glow
    Rgb glowColour = {0, 0, 0};
    float glowStrength = 1.0f;
    int shadowOffset = 0;  // 0 for no shadow
    float shadowOpacity = 0.6f;
    float grain = 0.0f;  // noise in the fill, 0..1
    int grainSeed = 1;
};
// Paints the shape (a mask the size of the canvas) in the style.
void PaintStyledShape(Canvas &canvas, const Mask &shape, const ShapeStyle &style);
