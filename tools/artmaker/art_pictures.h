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
// from it (ShrinkWithAlpha).
constexpr int IconMasterSize = 512;
struct IconArt {
    Canvas picture;
    Mask coverage;  // the badge: 0 outside it (transparent), 1 inside
};
IconArt PaintIcon();
