// paint_credits.cpp - the pictures of the credits: letter strip, background and portrait.
#include <cmath>

#include "tools/artmaker/art_pictures.h"

Canvas PaintFontStrip() {
    Canvas c = MakeCanvas(1777, 48, {0, 0, 0});
    Mask m = MakeMask(1777, 48);
    for (int n = 0; n < 26; n++) DrawGlyphCentred(m, SansBold, 38, 48 * n, 48 * n + 48, 37, 'a' + n);
    PaintMask(c, m, 0, 0, MakeRgb(255, 210, 120));
    return c;
}

Canvas PaintCreditsBackground() {
    Canvas c = MakeCanvas(640, 480, {0, 0, 0});
    VerticalGradient(c, 0, 480, {{0, MakeRgb(20, 10, 50)}, {1, MakeRgb(5, 5, 20)}});
    return c;
}

Canvas PaintCreditsPortrait() {
    Canvas c = MakeCanvas(148, 360, {0, 0, 0});
    VerticalGradient(c, 0, 360, {{0, MakeRgb(90, 120, 200)}, {1, MakeRgb(20, 30, 80)}});
    return c;
}
