// pictures.h - the pictures and data blocks carried inside the program.
//
// Every picture is a complete BMP file image, made at build time by tools/artmaker and
// linked into the program; nothing is read from disk at run time. A picture is named by
// the slot of the catalogue it belongs to; picture_list.h lists them all.
#pragma once

#include <cstddef>
#include <cstdint>

// Picture<Name> = slot, for every picture of picture_list.h.
enum Picture : int {
#define VELK_PICTURE(slot, name, width, height, bits) Picture##name = slot,
#include "assets/picture_list.h"
};

struct CarriedBlock {
    const uint8_t *bytes;
    size_t size;
};

// The pictures in storage order.
inline constexpr int CarriedPictures[] = {
#define VELK_PICTURE(slot, name, width, height, bits) slot,
#include "assets/picture_list.h"
};
inline constexpr int CarriedPictureCount =
    static_cast<int>(sizeof CarriedPictures / sizeof CarriedPictures[0]);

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
