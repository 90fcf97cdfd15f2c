// paint_overlays.cpp - the pictures of the 3D and sprite scenes: spin overlay, frame, cube face, wave surface.
#include <cmath>

#include "tools/artmaker/art_pictures.h"

Canvas PaintSpinOverlay() {
    Canvas c = MakeCanvas(640, 480, {0, 0, 0});
    VerticalGradient(c, 0, 480, {{0, MakeRgb(40, 60, 120)}, {1, MakeRgb(10, 20, 50)}});
    // The grabbed cube square slides down at x 110..349: keep that column black.
    FillRect(c, 100, 0, 360, 480, {0, 0, 0});
    FillRect(c, 480, 200, 640, 480, {0, 0, 0});
    return c;
}

Canvas PaintFrame() {
    Canvas c = MakeCanvas(640, 480, {0, 0, 0});
    VerticalGradient(c, 0, 70, {{0, MakeRgb(60, 90, 160)}, {1, MakeRgb(20, 30, 70)}});
    FillRect(c, 0, 70, 70, 480, MakeRgb(40, 60, 110));
    FillRect(c, 570, 70, 640, 480, MakeRgb(40, 60, 110));
    return c;
}

Canvas PaintCubeFace() {
    Canvas c = MakeCanvas(85, 85, MakeRgb(40, 80, 200));
    Mask m = MakeMask(85, 85);
    DrawGlyphCentred(m, SansBold, 70, 0, 85, 68, 'V');
    PaintMask(c, m, 0, 0, MakeRgb(255, 220, 80));
    return c;
}

Canvas PaintWaveSurface() {
    Canvas c = MakeCanvas(256, 256, {0, 0, 0});
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++)
            PixelAt(c, x, y) = HsvRgb(FractalNoise(x / 40.0f, y / 40.0f, 4, 7), 0.7f, 0.9f);
    return c;
}
