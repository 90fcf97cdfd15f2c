// carried_pictures.cpp - the picture catalogue and the loaders over it.
//
// The BMP file images themselves are painted by tools/artmaker during the build and linked
// in by the generated assembler file carried_pictures_data.S (one .incbin per picture,
// each between a start and an end label).

#include "assets/pictures.h"
#include "platform/platform.h"
#if defined(__EMSCRIPTEN__)
#include "assets/packed_pictures.h"
#endif

#define VELK_CARRIED_PICTURE(slot)                                                        \
    extern "C" const uint8_t VelkPicture##slot[];                                          \
    extern "C" const uint8_t VelkPicture##slot##End[];
VELK_CARRIED_PICTURE(01)
VELK_CARRIED_PICTURE(02)
VELK_CARRIED_PICTURE(04)
VELK_CARRIED_PICTURE(03)
VELK_CARRIED_PICTURE(11)
VELK_CARRIED_PICTURE(12)
VELK_CARRIED_PICTURE(13)
VELK_CARRIED_PICTURE(14)
VELK_CARRIED_PICTURE(16)
VELK_CARRIED_PICTURE(17)
VELK_CARRIED_PICTURE(18)
VELK_CARRIED_PICTURE(19)
VELK_CARRIED_PICTURE(35)
VELK_CARRIED_PICTURE(36)
VELK_CARRIED_PICTURE(42)
VELK_CARRIED_PICTURE(44)
VELK_CARRIED_PICTURE(45)
VELK_CARRIED_PICTURE(47)
VELK_CARRIED_PICTURE(48)
VELK_CARRIED_PICTURE(49)
VELK_CARRIED_PICTURE(50)
#undef VELK_CARRIED_PICTURE

const int CarriedPictures[CarriedPictureCount] = {1,  2,  4,  3,  11, 12, 13, 14, 16, 17, 18,
                                                  19, 35, 36, 42, 44, 45, 47, 48, 49, 50};

struct CarriedPicture {
    int slot;
    const uint8_t *start;
    const uint8_t *end;
};

// Same order as CarriedPictures.
static const CarriedPicture CarriedPictureTable[CarriedPictureCount] = {
    {1, VelkPicture01, VelkPicture01End},   {2, VelkPicture02, VelkPicture02End},
    {4, VelkPicture04, VelkPicture04End},   {3, VelkPicture03, VelkPicture03End},
    {11, VelkPicture11, VelkPicture11End},  {12, VelkPicture12, VelkPicture12End},
    {13, VelkPicture13, VelkPicture13End},  {14, VelkPicture14, VelkPicture14End},
    {16, VelkPicture16, VelkPicture16End},  {17, VelkPicture17, VelkPicture17End},
    {18, VelkPicture18, VelkPicture18End},  {19, VelkPicture19, VelkPicture19End},
    {35, VelkPicture35, VelkPicture35End},  {36, VelkPicture36, VelkPicture36End},
    {42, VelkPicture42, VelkPicture42End},  {44, VelkPicture44, VelkPicture44End},
    {45, VelkPicture45, VelkPicture45End},  {47, VelkPicture47, VelkPicture47End},
    {48, VelkPicture48, VelkPicture48End},  {49, VelkPicture49, VelkPicture49End},
    {50, VelkPicture50, VelkPicture50End},
};

CarriedBlock PictureBytes(int picture) {
    for (const CarriedPicture &p : CarriedPictureTable)
        if (p.slot == picture) {
#if defined(__EMSCRIPTEN__)
            return UnpackedPicture(p.slot, p.start, p.end);   // the web page carries them packed
#else
            return {p.start, static_cast<size_t>(p.end - p.start)};
#endif
        }
    return {nullptr, 0};
}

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
