// art_pictures.h - the painting procedures of the art maker, one per carried picture, and the icon's.
#pragma once

#include "tools/artmaker/art_kit.h"

// Fonts opened once by the maker (fontconfig patterns of DejaVu, fonts-dejavu-core).
extern int SansBold;   // "DejaVu Sans:bold"
extern int SerifBold;  // "DejaVu Serif:bold"
void OpenArtFonts();

// The dark background of tile strips B to D: red 4, green 2, blue 4.
Rgb TileBackgroundColour();

// Canvas Paint<Name>() for every picture of assets/picture_list.h, at the size listed there.
#define VELK_PICTURE(slot, name, width, height, bits) Canvas Paint##name();
#include "assets/picture_list.h"

// The program's icon, painted once at IconMasterSize; each installed size is averaged down
// from it (ShrinkWithAlpha). Badge: on its rounded badge with a steel rim, transparent
// around it (the desktop's, the window's, the web page's icon). WholeSquare: the sky over the
// whole square, opaque, the initial within the middle circle of 80 % of the side, for the
// launchers that cut an icon to a shape of their own (a maskable icon, Apple's touch icon).
constexpr int IconMasterSize = 512;
enum class IconShape { Badge, WholeSquare };
struct IconArt {
    Canvas picture;
    Mask coverage;  // 0 where the icon is transparent, 1 where opaque
};
IconArt PaintIcon(IconShape shape);

// The opening logo's picture (PaintLogo) at any size of about its shape: everything scaled
// by height / 480 about the middle, the sky, stars, planet and bars across the whole width.
// At 640 x 480 it is PaintLogo's picture exactly.
Canvas PaintLogoAt(int width, int height);
// The picture a shared link of the web page shows (Open Graph's 1200 x 630).
constexpr int SharePictureWidth = 1200;
constexpr int SharePictureHeight = 630;
