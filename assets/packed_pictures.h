// packed_pictures.h - the web page carries its pictures packed (tools/artmaker/art_packed.h);
// PictureBytes hands out their BMP file images unpacked from there.
#pragma once

#include <cstdint>

#include "assets/pictures.h"

// The BMP file image of the packed picture between start and end, unpacked on the first
// call for the slot and kept until the program ends; {nullptr, 0} when it cannot be unpacked.
CarriedBlock UnpackedPicture(int slot, const uint8_t *start, const uint8_t *end);
