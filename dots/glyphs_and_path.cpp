// glyphs_and_path.cpp - the glyph cells and the scroll paths of the dot scrollers.
#include <cmath>

#include "dots/dots.h"
#include "platform/display/platform.h"
#include "state/program_state.h"
#include "state/slots.h"

namespace {

constexpr int FirstGlyphCode = 32;  // space
constexpr int LastGlyphCode = 90;   // "Z"
constexpr int PointsPerColumn = 32;

// Degrees into radians with the constant 3.14 the paths are laid out with (not pi).
double Theta(int degrees) { return degrees * 3.14 / 180.0; }

// Point k of a column lies 25 + 3k pixels from the path's centre line.
int PointLength(int k) { return 3 * k + 25; }

}  // namespace

// Renders each character from space to "Z" at the top-left corner of the back buffer and
// samples a 32 x 32 on/off cell of it: cell 32 * x + (32 - y) for pixel column x 0..31 and
// pixel row y 32 down to 1, so each glyph column runs from its bottom row up. Any
// non-black pixel, smoothed edges included, counts as lit.
void RasteriseGlyphs() {
    LoadSystemFont(GlyphFont, "Verdana", 22);
    for (int c = FirstGlyphCode; c <= LastGlyphCode; c++) {
        ClearBackBuffer(0);
        StartPaint(BackBufferTarget());
        SetPaintFont(GlyphFont);
        SetPaintMode(1);
        SetPaintColour(0xFFFFFF);
        PaintText(0, 0, CharFromCode(c));
        int j = 0;
        for (int x = 0; x <= 31; x++) {
            for (int y = 32; y >= 1; y--) {
                GlyphCells[c - FirstGlyphCode][j] = ReadPixel(x, y) != 0 ? 255 : 0;
                j++;
            }
        }
        StopPaint();
    }
    ClearBackBuffer(0);
}

// Lays out the path in columns of 32 points, point k of a column at length 25 + 3k.
// Form 1, the greetings ring: angles 260 down to -79 degrees (the 20 columns either side
// of straight down are left out); each column is a radius of the circle about (320, 240).
// Form 0, the credits band: angles 0 to 360, the horizontal swing taken from the column's
// angle j and the height from the point's own angle k, so that every k lies on its own
// line from y = 240 (k = 0) up to y = 179 (k = 31). Coordinates are cut toward zero.
void BuildScrollPath(int form) {
    if (form != 0 && form != 1) return;  // no such path: PathPoints stay as they are
    int i = 0;
    if (form == 1) {
        for (int n = 260; n >= -79; n--) {
            for (int k = 0; k < PointsPerColumn; k++) {
                PathPoints[i].x = (float)(int)(320.0 + std::cos(Theta(n)) * PointLength(k));
                PathPoints[i].y = (float)(int)(240.0 - std::sin(Theta(n)) * PointLength(k));
                PathPoints[i].z = 0.0f;
                i++;
            }
        }
    } else {
        for (int j = 0; j <= 360; j++) {
            for (int k = 0; k < PointsPerColumn; k++) {
                PathPoints[i].x = (float)(int)(320.0 + std::cos(Theta(j)) * PointLength(k));
                PathPoints[i].y = (float)(int)(240.0 - std::sin(Theta(k)) * PointLength(k));
                PathPoints[i].z = 0.0f;
                i++;
            }
        }
    }
    PathPointCount = i;
}
