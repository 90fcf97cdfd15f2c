// carried_pictures.cpp - the picture catalogue and the loaders over it.
//
// The BMP file images themselves are painted by tools/artmaker during the build and linked
// in by the assembler file carried_pictures_data.S that it writes beside them (one .incbin
// per picture of picture_list.h, between the labels VelkPicture<Name> and
// VelkPicture<Name>End). The web page carries none: it makes them while it runs
// (made_pictures.h).

#include "assets/pictures.h"
#include "platform/display/platform.h"
#if defined(__EMSCRIPTEN__)
#include "assets/made_pictures.h"
#endif

// Two pictures on one slot would leave the second out of reach.
static constexpr bool SlotsAreDistinct() {
    for (int i = 0; i < CarriedPictureCount; i++)
        for (int j = i + 1; j < CarriedPictureCount; j++)
            if (CarriedPictures[i] == CarriedPictures[j]) return false;
    return true;
}
static_assert(SlotsAreDistinct(), "two pictures of picture_list.h share a slot");

#if defined(__EMSCRIPTEN__)
CarriedBlock PictureBytes(int picture) {
    for (int slot : CarriedPictures)
        if (slot == picture) return MadePictureBytes(slot);
    return {nullptr, 0};
}
#else
// The start and end labels of every picture's bytes.
#define VELK_PICTURE(slot, name, width, height, bits)                                              \
    extern "C" const uint8_t VelkPicture##name[];                                                  \
    extern "C" const uint8_t VelkPicture##name##End[];
#include "assets/picture_list.h"

struct CarriedPicture {
    int slot;
    const uint8_t *start;
    const uint8_t *end;
};

// In storage order.
static const CarriedPicture CarriedPictureTable[] = {
#define VELK_PICTURE(slot, name, width, height, bits)                                              \
    {slot, VelkPicture##name, VelkPicture##name##End},
#include "assets/picture_list.h"
};

CarriedBlock PictureBytes(int picture) {
    for (const CarriedPicture &p : CarriedPictureTable)
        if (p.slot == picture) return {p.start, static_cast<size_t>(p.end - p.start)};
    return {nullptr, 0};
}
#endif

int LoadSpritePicture(int slot, int picture, int mode) {
    CarriedBlock block = PictureBytes(picture);
    if (block.bytes == nullptr) {
        ReleaseSprite(slot);
        return 0;
    }
    return LoadSpriteBmp(slot, block.bytes, block.size, mode);
}

int LoadImagePicture(int slot, int picture) {
    CarriedBlock block = PictureBytes(picture);
    if (block.bytes == nullptr) {
        ReleaseImage(slot);
        return 0;
    }
    return LoadImageBmp(slot, block.bytes, block.size);
}
