// pictures.h - the pictures and data blocks carried inside the program.
//
// Every picture is a complete BMP file image, made at build time by tools/artmaker and
// linked into the program; nothing is read from disk at run time. A picture is named by
// the slot of the catalogue it belongs to.
#pragma once

#include <cstddef>
#include <cstdint>

enum Picture : int {
    PictureLogo = 1,               // 640 x 480, 24 bits: opening logo
    PictureBand = 2,               // 640 x 205, 24: band under the dissolve, no black pixel
    PictureCurtain = 3,            // 640 x 480, 24: revealed row by row
    PictureCover = 4,              // 640 x 480, 24: one flat colour (168, 177, 187)
    PictureTilesA = 11,            // 1056 x 32, 8: 33 tiles, background pure black
    PictureTilesB = 12,            // 1056 x 32, 8: background (4, 2, 4)
    PictureTilesC = 13,            // 1056 x 32, 8: background (4, 2, 4)
    PictureTilesD = 14,            // 1056 x 32, 8: background (4, 2, 4)
    PictureSpinOverlay = 16,       // 640 x 480, 24: about half black
    PictureFrame = 17,             // 640 x 480, 24: about two thirds black, solid top 70 rows
    PictureCubeFace = 18,          // 85 x 85, 24: painted on the cube's top face
    PictureWaveSurface = 19,       // 256 x 256, 24: the wave surface's texture
    PictureDotSource = 35,         // 51 x 59, 8: one dot per pixel
    PictureDotLogo = 36,           // 158 x 101, 8: logo strip under the dot morph
    PictureFontStrip = 42,         // 1777 x 48, 24: 37 letter cells of 48 x 48
    PictureCreditsBackground = 44, // 640 x 480, 24
    PictureCreditsPortrait = 45,   // 148 x 360, 24
    PictureTitleDot = 47,          // 16 x 16, 32: disc, every fourth byte 0
    PictureGreetDot = 48,          // 8 x 8, 24: small white dot with a grey rim
    PictureGreetPicture = 49,      // 160 x 120, 24
    PictureClosing = 50,           // 640 x 480, 24
};

struct CarriedBlock {
    const uint8_t *bytes;
    size_t size;
};

// The 21 pictures in storage order.
inline constexpr int CarriedPictureCount = 21;
extern const int CarriedPictures[CarriedPictureCount];

// The BMP file image of a picture; {nullptr, 0} for a number that is not a picture.
CarriedBlock PictureBytes(int picture);

// Sprite slot from a carried picture (mode 0, or TextureMode); nonzero on success.
int LoadSpritePicture(int slot, int picture, int mode = 0);
// Image slot from a carried picture, for PaintPicture; nonzero on success.
int LoadImagePicture(int slot, int picture);

// The cube: 24 vertices of 36 bytes, then 12 triangles of three 16-bit indices.
inline constexpr size_t CubeMeshBlockSize = 936;
extern const uint8_t CubeMeshBlock[CubeMeshBlockSize];

// 30 bars of 16 colours (red + green * 256 + blue * 65536) for the sine bars.
extern const uint32_t ColourBarTable[480];
