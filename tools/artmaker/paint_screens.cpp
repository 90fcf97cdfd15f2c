// paint_screens.cpp - the full-screen pictures: opening logo, band, curtain, cover and closing picture.
#include <cmath>

#include "tools/artmaker/art_pictures.h"

Canvas PaintLogo() {
    Canvas c = MakeCanvas(640, 480, {0, 0, 0});
    VerticalGradient(c, 0, 480, {{0, MakeRgb(4, 2, 20)}, {0.6f, MakeRgb(30, 8, 60)}, {1, MakeRgb(8, 2, 16)}});
    PaintStars(c, 0, 0, 640, 480, 500, 1);
    Mask text = MakeMask(640, 480);
    DrawText(text, SansBold, 80, (640 - TextWidth(SansBold, 80, "Velkaroshin")) / 2, 260, "Velkaroshin");
    PaintMask(c, text, 0, 0, MakeRgb(255, 200, 80));
    return c;
}

Canvas PaintBand() {
    Canvas c = MakeCanvas(640, 205, {0, 0, 0});
    VerticalGradient(c, 0, 205, {{0, MakeRgb(20, 30, 90)}, {0.5f, MakeRgb(200, 80, 120)}, {1, MakeRgb(255, 200, 90)}});
    // Never black: the dissolve relies on it.
    for (Rgb &p : c.pixels) p = {std::fmax(p.r, 0.02f), std::fmax(p.g, 0.02f), std::fmax(p.b, 0.02f)};
    return c;
}

Canvas PaintCurtain() {
    Canvas c = MakeCanvas(640, 480, {0, 0, 0});
    VerticalGradient(c, 0, 480, {{0, MakeRgb(0, 0, 0)}, {1, MakeRgb(20, 60, 120)}});
    PaintStars(c, 0, 0, 640, 480, 400, 2);
    return c;
}

Canvas PaintCover() { return MakeCanvas(640, 480, MakeRgb(168, 177, 187)); }

Canvas PaintClosing() {
    Canvas c = MakeCanvas(640, 480, {0, 0, 0});
    VerticalGradient(c, 0, 480, {{0, MakeRgb(10, 10, 40)}, {1, MakeRgb(120, 40, 60)}});
    Mask text = MakeMask(640, 480);
    DrawText(text, SansBold, 60, (640 - TextWidth(SansBold, 60, "the end")) / 2, 260, "the end");
    PaintMask(c, text, 0, 0, MakeRgb(255, 255, 255));
    return c;
}
