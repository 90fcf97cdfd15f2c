// paint_dots.cpp - the pictures of the dot scenes: dot source, logo strip, dot textures, greetings picture.
#include <cmath>

#include "tools/artmaker/art_pictures.h"

Canvas PaintDotSource() {
    // Stored upside down: the dot scene maps picture row 0 to the bottom of its cloud.
    Canvas c = MakeCanvas(51, 59, MakeRgb(30, 40, 160));
    Mask m = MakeMask(51, 59);
    MaskDisc(m, 25.5f, 29.5f, 20);
    PaintMask(c, m, 0, 0, MakeRgb(255, 200, 40));
    return c;
}

Canvas PaintDotLogo() {
    Canvas c = MakeCanvas(158, 101, MakeRgb(20, 20, 60));
    Mask m = MakeMask(158, 101);
    DrawText(m, SansBold, 24, 8, 60, "Velkaroshin");
    PaintMask(c, m, 0, 0, MakeRgb(255, 200, 90));
    return c;
}

Canvas PaintTitleDot() {
    Canvas c = MakeCanvas(16, 16, {0, 0, 0});
    Mask m = MakeMask(16, 16);
    MaskDisc(m, 8, 8, 7.5f);
    PaintMask(c, m, 0, 0, MakeRgb(120, 200, 255));
    return c;
}

Canvas PaintGreetDot() {
    Canvas c = MakeCanvas(8, 8, {0, 0, 0});
    Mask rim = MakeMask(8, 8), core = MakeMask(8, 8);
    MaskDisc(rim, 4, 4, 3.8f);
    MaskDisc(core, 4, 4, 2.4f);
    PaintMask(c, rim, 0, 0, MakeRgb(128, 128, 128));
    PaintMask(c, core, 0, 0, MakeRgb(255, 255, 255));
    return c;
}

Canvas PaintGreetPicture() {
    Canvas c = MakeCanvas(160, 120, {0, 0, 0});
    VerticalGradient(c, 0, 120, {{0, MakeRgb(200, 60, 120)}, {1, MakeRgb(30, 20, 90)}});
    return c;
}
