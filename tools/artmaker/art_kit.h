// art_kit.h - the art maker's drawing kit: canvases, colour ramps, noise, text, bevels, blur, BMP output.
//
// Everything here is deterministic: the same calls give the same bytes on every run, so
// the build can paint the pictures afresh whenever the maker changes. Colours are floats
// from 0 to 1 per channel while painting and become bytes only when a picture is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------------------

struct Rgb {
    float r, g, b;
};

// A colour from 0..255 components.
Rgb MakeRgb(int red, int green, int blue);
Rgb MixRgb(Rgb a, Rgb b, float t);
Rgb ScaleRgb(Rgb a, float s);
Rgb AddRgb(Rgb a, Rgb b);
Rgb MultiplyRgb(Rgb a, Rgb b);
// Hue 0..1 around the colour wheel, saturation and value 0..1.
Rgb HsvRgb(float hue, float saturation, float value);

// A colour ramp: stops sorted by position; positions outside the stops take the end colour.
struct RampStop {
    float at;
    Rgb colour;
};
Rgb RampColour(const std::vector<RampStop> &stops, float at);

float Clamp01(float v);
float SmoothStep(float edge0, float edge1, float v);

// ---------------------------------------------------------------------------------------
// Noise (hashed lattice values; no state, so the pictures are the same on every run)
// ---------------------------------------------------------------------------------------

// 0..1 for a lattice point.
float HashNoise(int x, int y, int seed);
// Smooth value noise, 0..1.
float ValueNoise(float x, float y, int seed);
// Fractal sum of value noise, 0..1; octaves halve in size and weight.
float FractalNoise(float x, float y, int octaves, int seed);
// A small deterministic random sequence (for stars, sparks and the like).
struct RandomSeries {
    uint32_t state;
};
float NextRandom(RandomSeries &series); // 0..1

// ---------------------------------------------------------------------------------------
// Canvases and masks
// ---------------------------------------------------------------------------------------

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels; // row by row from the top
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
inline Rgb PixelAt(const Canvas &canvas, int x, int y) { return canvas.pixels[y * canvas.width + x]; }
inline float &ValueAt(Mask &mask, int x, int y) { return mask.values[y * mask.width + x]; }
inline float ValueAt(const Mask &mask, int x, int y) { return mask.values[y * mask.width + x]; }
// Coverage at (x, y), 0 outside the mask.
float SampleMask(const Mask &mask, int x, int y);

// Alpha-blends one pixel (nothing outside the canvas).
void BlendPixel(Canvas &canvas, int x, int y, Rgb colour, float alpha);
// Adds light to one pixel (nothing outside the canvas).
void AddPixel(Canvas &canvas, int x, int y, Rgb colour, float amount);
void FillRect(Canvas &canvas, int x0, int y0, int x1, int y1, Rgb colour); // x1, y1 exclusive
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

// Anti-aliased shapes drawn into masks (the larger coverage wins).
void MaskDisc(Mask &mask, float cx, float cy, float radius);
void MaskRoundRect(Mask &mask, float x0, float y0, float x1, float y1, float radius);
void MaskRing(Mask &mask, float cx, float cy, float innerRadius, float outerRadius);
// Convex polygon, points in order.
void MaskPolygon(Mask &mask, const std::vector<float> &xy);
// a * (1 - b), clamped.
Mask SubtractMask(const Mask &a, const Mask &b);
// Box blur repeated three times, close to a gaussian of that radius.
Mask BlurMask(const Mask &mask, int radius);
// Grows the shape by radius pixels (round pen).
Mask GrowMask(const Mask &mask, int radius);

// ---------------------------------------------------------------------------------------
// Lighting of raised shapes
// ---------------------------------------------------------------------------------------

// Light from the upper left, a little in front. For a height map (a blurred shape), the
// surface normal at (x, y) with the given relief, and its diffuse and specular light.
struct SurfaceLight {
    float diffuse;  // cosine of the angle to the light; 0.62 for a surface facing the viewer
    float specular; // 0..1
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
    float ambient = 0.45f;    // how much of the fill shows on a side facing away
    int outline = 0;          // outline width in pixels, 0 for none
    Rgb outlineColour = {0, 0, 0};
    int glowRadius = 0;       // 0 for no glow
    Rgb glowColour = {0, 0, 0};
    float glowStrength = 1.0f;
    int shadowOffset = 0;     // 0 for no shadow
    float shadowOpacity = 0.6f;
    float grain = 0.0f;       // noise in the fill, 0..1
    int grainSeed = 1;
};
// Paints the shape (a mask the size of the canvas) in the style.
void PaintStyledShape(Canvas &canvas, const Mask &shape, const ShapeStyle &style);
// The classic chrome ramp: sky above the horizon, dark ground below it, bright rim.
std::vector<RampStop> ChromeRamp();
// A warm gold ramp.
std::vector<RampStop> GoldRamp();

// ---------------------------------------------------------------------------------------
// Text through FreeType, font found by fontconfig
// ---------------------------------------------------------------------------------------

// Opens a font by fontconfig pattern ("DejaVu Sans:bold"); the returned number names it.
// A font that cannot be found stops the maker with a message.
int OpenFont(const char *pattern);
// Width in pixels of the text at that pixel size (advance widths plus tracking).
int TextWidth(int font, int pixelSize, const char *text, int tracking = 0);
// Ascent above the baseline for the given size, in pixels (of the capital H).
int CapHeight(int font, int pixelSize);
// Draws the text's coverage into the mask, baseline at y, left edge at x.
void DrawText(Mask &mask, int font, int pixelSize, int x, int baseline, const char *text,
              int tracking = 0);
// Draws one character centred in the box (x0, y0)-(x1, y1) horizontally, baseline given.
void DrawGlyphCentred(Mask &mask, int font, int pixelSize, int x0, int x1, int baseline,
                      unsigned int code);

// ---------------------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------------------

uint8_t ToByte(float channel);
// Writes a complete BMP file: 24 or 32 bits (fourth byte 0), bottom row first.
bool WriteBmp24(const std::string &path, const Canvas &canvas);
bool WriteBmp32(const std::string &path, const Canvas &canvas);
// A picture with an alpha channel, as an RGBA PNG file; alpha is the coverage mask of the
// same size (0 transparent, 1 opaque).
bool WritePngRgba(const std::string &path, const Canvas &canvas, const Mask &alpha);
// The canvas and its alpha averaged down to size x size (the source square and larger):
// every output pixel is the area-weighted mean of the source pixels it covers, colours
// weighted by their alpha so that transparent pixels lend no colour to the edges.
void ShrinkWithAlpha(const Canvas &canvas, const Mask &alpha, int size, Canvas *out, Mask *outAlpha);
// A Windows icon file holding square pictures with their alpha, smallest first: 32-bit
// images with a transparency mask up to 48 pixels, PNG images above.
bool WriteIco(const std::string &path, const std::vector<Canvas> &pictures, const std::vector<Mask> &alphas);
// The picture and its alpha as raw bytes: blue, green, red, alpha for each pixel, row by
// row from the top.
bool WriteRawBgra(const std::string &path, const Canvas &canvas, const Mask &alpha);
// An 8-bit picture with a palette of up to 256 colours made by median cut. When fixed is
// given, palette entry 0 is that exact colour and every pixel that has exactly that colour
// (after rounding to bytes) uses it.
bool WriteBmp8(const std::string &path, const Canvas &canvas, const Rgb *fixed);
