// paint_tiles.cpp - the four tile strips: 33 tiles of 32 x 32 whose first 32 form one animation cycle.
#include <cmath>

#include "tools/artmaker/art_pictures.h"

static Canvas QuickStrip(Rgb background, float hue) {
    Canvas c = MakeCanvas(1056, 32, background);
    for (int t = 0; t < 33; t++) {
        Mask m = MakeMask(32, 32);
        float r = 6 + 8 * (0.5f + 0.5f * std::sin(t * 6.2831853f / 32));
        MaskDisc(m, 16, 16, r);
        PaintMask(c, m, 32 * t, 0, HsvRgb(hue + t / 32.0f, 0.8f, 1.0f));
    }
    return c;
}

Canvas PaintTilesA() { return QuickStrip({0, 0, 0}, 0.55f); }
Canvas PaintTilesB() { return QuickStrip(TileBackgroundColour(), 0.05f); }
Canvas PaintTilesC() { return QuickStrip(TileBackgroundColour(), 0.3f); }
Canvas PaintTilesD() { return QuickStrip(TileBackgroundColour(), 0.8f); }
