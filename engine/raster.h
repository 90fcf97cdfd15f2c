// raster.h - the rasteriser: screen-space triangles and lines into a back buffer with a depth buffer.
#pragma once

#include <cstdint>

#include "engine/qelto.h"

// A projected vertex: screen position (pixel units, y down), 1/z, u/z, v/z, and the
// vertex light (0..1 per channel, interpolated linearly on the screen).
struct ScreenVertex {
    float sx, sy, iw, uw, vw, r, g, b;
};

// Where and with what a triangle is drawn.
struct RasterTarget {
    uint32_t *pixels;
    int pitch;
    float *depth;           // 1/z per pixel, -1 = nothing drawn yet
    int depthPitch;
    int depthX0, depthY0;   // the screen pixel the depth buffer's first value belongs to
    int x0, y0, x1, y1;     // the viewport: pixels x0..x1-1, rows y0..y1-1
    const uint32_t *texels;
    int texWidth, texHeight, texPitch;
    bool depthOnly;         // fill the depth only (wireframe's hidden-edge pass)
};

// Fills the pixels whose centres lie inside the triangle (top-left rule), nearer than
// what the depth buffer holds. Every vertex must lie inside the viewport (clipped), up
// to rounding; the rasteriser keeps to the viewport regardless. Either turn is drawn.
void RasteriseTriangle(const ScreenVertex &a, const ScreenVertex &b, const ScreenVertex &c,
                       const RasterTarget &target);

// Draws a one-pixel line in the given pixel value where it is not behind the depth
// buffer (with a small allowance, so edges lying on a drawn surface show).
void RasteriseLine(const ScreenVertex &a, const ScreenVertex &b, uint32_t pixel,
                   const RasterTarget &target);
