// art_canvas.h - the art maker's canvases and masks, and the painting done on a canvas: fills, gradients, glows, stars, bars.
#pragma once

#include <vector>

#include "tools/artmaker/art_colour.h"

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row by row from the top
};

// A single-channel coverage or height map, 0..1.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<float> values;
};

Canvas MakeCanvas(int width, int height, Rgb fill);
Mask MakeMask(int width, int height);
inline Rgb &PixelAt(Canvas &canvas, int x, int y) { return canvas.pixels[y * canvas.width + x]; }
inline Rgb PixelAt(const Canvas &canvas, int x, int y) {
    return canvas.pixels[y * canvas.width + x];
}
inline float &ValueAt(Mask &mask, int x, int y) { return mask.values[y * mask.width + x]; }
inline float ValueAt(const Mask &mask, int x, int y) { return mask.values[y * mask.width + x]; }
// Coverage at (x, y), 0 outside the mask.
float SampleMask(const Mask &mask, int x, int y);

// Alpha-blends one pixel (nothing outside the canvas).
void BlendPixel(Canvas &canvas, int x, int y, Rgb colour, float alpha);
// Adds light to one pixel (nothing outside the canvas).
void AddPixel(Canvas &canvas, int x, int y, Rgb colour, float amount);
void FillRect(Canvas &canvas, int x0, int y0, int x1, int y1, Rgb colour);  // x1, y1 exclusive
// Rows y0..y1-1 take the ramp from top (0) to bottom (1).
void VerticalGradient(Canvas &canvas, int y0, int y1, const std::vector<RampStop> &stops);
// Paints colour through a mask placed with its top-left corner at (ox, oy).
void PaintMask(Canvas &canvas, const Mask &mask, int ox, int oy, Rgb colour, float opacity = 1.0f);
// A soft round glow of additive light: full at the centre, gone at radius.
void AddGlow(Canvas &canvas, float cx, float cy, float radius, Rgb colour, float strength);
// Stars of several sizes and brightnesses scattered over the rectangle.
void PaintStars(Canvas &canvas, int x0, int y0, int x1, int y1, int count, int seed);
// A horizontal copper bar: a bright line in the middle fading to the edges, added.
void AddCopperBar(Canvas &canvas, float centreY, float halfHeight, Rgb colour, int x0, int x1);
// A nebula of two noise clouds added over whatever the canvas holds.
void AddNebula(Canvas &c, Rgb first, Rgb second, float scale, float strength, int seed);
// A four-pointed sparkle: a soft core and two thin rays of the given length.
void AddSparkle(Canvas &c, float x, float y, float size, Rgb colour);
// Turns the canvas a quarter turn counter-clockwise (its top edge becomes the left edge).
Canvas RotateCanvasLeft(const Canvas &canvas);
// Copies a canvas into another at (ox, oy).
void PasteCanvas(Canvas &target, const Canvas &source, int ox, int oy);
