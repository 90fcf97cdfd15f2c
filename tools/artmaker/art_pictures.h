// art_pictures.h - the painting procedures of the art maker, one per carried picture.
#pragma once

#include "tools/artmaker/art_kit.h"

// Fonts opened once by the maker (fontconfig patterns of DejaVu, fonts-dejavu-core).
extern int SansBold;  // "DejaVu Sans:bold"
extern int SerifBold; // "DejaVu Serif:bold"
void OpenArtFonts();

// The dark background of tile strips B to D: red 4, green 2, blue 4.
Rgb TileBackgroundColour();

Canvas PaintLogo();             // slot 1, 640 x 480
Canvas PaintBand();             // slot 2, 640 x 205, no black pixel
Canvas PaintCurtain();          // slot 3, 640 x 480
Canvas PaintCover();            // slot 4, 640 x 480, one flat colour
Canvas PaintTilesA();           // slot 11, 1056 x 32, on pure black
Canvas PaintTilesB();           // slot 12, 1056 x 32, on (4, 2, 4)
Canvas PaintTilesC();           // slot 13
Canvas PaintTilesD();           // slot 14
Canvas PaintSpinOverlay();      // slot 16, 640 x 480, black where the cube shows
Canvas PaintFrame();            // slot 17, 640 x 480, black where rings and bars show
Canvas PaintCubeFace();         // slot 18, 85 x 85
Canvas PaintWaveSurface();      // slot 19, 256 x 256
Canvas PaintDotSource();        // slot 35, 51 x 59, stored upside down
Canvas PaintDotLogo();          // slot 36, 158 x 101
Canvas PaintFontStrip();        // slot 42, 1777 x 48
Canvas PaintCreditsBackground();// slot 44, 640 x 480
Canvas PaintCreditsPortrait();  // slot 45, 148 x 360
Canvas PaintTitleDot();         // slot 47, 16 x 16, 32 bits
Canvas PaintGreetDot();         // slot 48, 8 x 8
Canvas PaintGreetPicture();     // slot 49, 160 x 120
Canvas PaintClosing();          // slot 50, 640 x 480

// The program's icon, painted once at IconMasterSize; each installed size is averaged down
// from it (ShrinkWithAlpha).
constexpr int IconMasterSize = 512;
struct IconArt {
    Canvas picture;
    Mask coverage;   // the badge: 0 outside it (transparent), 1 inside
};
IconArt PaintIcon();
