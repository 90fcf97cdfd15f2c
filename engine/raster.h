// raster.h - the rasteriser: screen-space triangles and lines into a back buffer with a depth buffer.
#pragma once

#include <cstdint>

#include "engine/qelto.h"
#include "platform/base/cpu_tier.h"

// A projected vertex: screen position (pixel units, y down), 1/z, u/z, v/z, and the
// vertex light (0..1 per channel, interpolated linearly on the screen).
struct ScreenVertex {
    float sx, sy, iw, uw, vw, r, g, b;
};

// Where and with what a triangle is drawn.
struct RasterTarget {
    uint32_t *pixels;
    int pitch;
    float *depth;  // 1/z per pixel, -1 = nothing drawn yet; solid triangles may
                   // read (never write) seven values past a row's last pixel
    int depthPitch;
    int depthX0, depthY0;  // the screen pixel the depth buffer's first value belongs to
    int x0, y0, x1, y1;    // the viewport: pixels x0..x1-1, rows y0..y1-1
    const uint32_t *texels;
    int texWidth, texHeight, texPitch;
    bool depthOnly;  // fill the depth only (wireframe's hidden-edge pass)
};

// A triangle made ready for drawing: its edges and attribute planes, worked out once and
// then drawn into every tile it touches.
struct PreparedTriangle {
    // Planes A(x, y) = atTop + dx * (x - topX) + dy * (y - topY), four attributes a group:
    // [0] 1/z, u/z and v/z (in 16.16 texels), 0; [1] the blue, green and red light (in
    // 16-bit units, 65535 = full), 0 - the order of a pixel's bytes in memory.
    alignas(16) float atTop[2][4];
    alignas(16) float dx[2][4];
    alignas(16) float dy[2][4];
    float topX, topY, middleX, middleY, bottomY;  // the vertices sorted by height
    float slopeLong, slopeUpper, slopeLower;  // x per row: top-bottom, top-middle, middle-bottom
    bool longIsLeft;
    bool depthOnly;
    int16_t lightStep[4];  // the light's per-pixel step along a row, in the same order
    float uLimit, vLimit;  // the last 16.16 position inside the texture
    const uint32_t *texels;
    int texPitch;
};

// Works out what drawing the triangle needs, with the texture (or depthOnly) of target.
// False when the triangle covers no area.
bool PrepareTriangle(const ScreenVertex &a, const ScreenVertex &b, const ScreenVertex &c,
                     const RasterTarget &target, PreparedTriangle &prepared);

// Fills the pixels of the target's viewport whose centres lie inside the triangle
// (top-left rule), nearer than what the depth buffer holds.
void DrawPreparedTriangle(const PreparedTriangle &triangle, const RasterTarget &target);

// Both of the above. Every vertex must lie inside the viewport (clipped), up to
// rounding; the rasteriser keeps to the viewport regardless. Either turn is drawn.
void RasteriseTriangle(const ScreenVertex &a, const ScreenVertex &b, const ScreenVertex &c,
                       const RasterTarget &target);

// Draws a one-pixel line in the given pixel value where it is not behind the depth
// buffer (with a small allowance, so edges lying on a drawn surface show).
void RasteriseLine(const ScreenVertex &a, const ScreenVertex &b, uint32_t pixel,
                   const RasterTarget &target);

// Draws in the tier given from now on, or the CPU's widest where that is narrower
// (ChooseSpans passes the tier VELK_SIMD allows; tests compare the tiers).
void UseSpanTier(CodeTier tier);
