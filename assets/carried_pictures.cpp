// carried_pictures.cpp - the picture catalogue and the loaders over it.
#include <iterator>

#include "assets/pictures.h"
#include "platform/platform.h"

const int CarriedPictures[CarriedPictureCount] = {1,  2,  4,  3,  11, 12, 13, 14, 16, 17, 18,
                                                  19, 35, 36, 42, 44, 45, 47, 48, 49, 50};

CarriedBlock PictureBytes(int) { return {nullptr, 0}; }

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
