// sprites.cpp - sprite and image slots: making, loading, duplicating, clipping, releasing.
#include <new>

#include "platform/display/display_internal.h"

SpriteSlot Sprites[SlotCount];
PixelBufferRef Images[SlotCount];

static uint64_t LastPixelVersion = 0;

void MarkPixelsChanged(PixelBuffer &buffer) {
    NoteBufferWrite(buffer);  // what was held back of the back buffer's drawing still draws from it
    buffer.version = ++LastPixelVersion;
}

PixelBufferRef NewPixelBuffer(int width, int height) {
    if (width <= 0 || height <= 0 || width > MaxSurfaceSide || height > MaxSurfaceSide)
        return nullptr;
    int64_t count = int64_t(width) * height;
    if (count > MaxSurfacePixels) return nullptr;
    // calloc, not a zeroing new: calloc does not write over a block the system hands out
    // fresh (already zero), so its pages are first touched when drawn on instead of all
    // at once here. Making many sprites between two presents stays short that way.
    uint32_t *pixels = static_cast<uint32_t *>(std::calloc(size_t(count), sizeof(uint32_t)));
    if (!pixels) return nullptr;
    PixelBufferRef buffer(new (std::nothrow) PixelBuffer);
    if (!buffer) {
        std::free(pixels);
        return nullptr;
    }
    buffer->pixels = pixels;
    buffer->width = width;
    buffer->height = height;
    MarkPixelsChanged(*buffer);
    return buffer;
}

PixelSurface SurfaceOf(const PixelBuffer &buffer) {
    return PixelSurface{buffer.pixels, buffer.width, buffer.height, buffer.width};
}

SpriteSlot *SpriteAt(int slot) {
    if (!SlotInRange(slot) || !Sprites[slot].buffer) return nullptr;
    return &Sprites[slot];
}

void PlaceSprite(int slot, PixelBufferRef buffer, int mode) {
    SpriteSlot &sprite = Sprites[slot];
    sprite.buffer = std::move(buffer);
    sprite.mode = mode;
    sprite.clipX = 0;
    sprite.clipY = 0;
    sprite.clipWidth = sprite.buffer ? sprite.buffer->width : 0;
    sprite.clipHeight = sprite.buffer ? sprite.buffer->height : 0;
}

int MakeSprite(int slot, int width, int height, int mode) {
    if (!SlotInRange(slot)) return 0;
    ReleaseSprite(slot);
    PixelBufferRef buffer = NewPixelBuffer(width, height);
    if (!buffer) return 0;
    PlaceSprite(slot, std::move(buffer), mode);
    return 1;
}

int LoadSpriteBmp(int slot, const uint8_t *bytes, size_t size, int mode) {
    if (!SlotInRange(slot)) return 0;
    ReleaseSprite(slot);
    PixelBufferRef buffer = DecodeBmp(bytes, size);
    if (!buffer) return 0;
    PlaceSprite(slot, std::move(buffer), mode);
    return 1;
}

int LoadImageBmp(int slot, const uint8_t *bytes, size_t size) {
    if (!SlotInRange(slot)) return 0;
    ReleaseImage(slot);
    Images[slot] = DecodeBmp(bytes, size);
    return Images[slot] ? 1 : 0;
}

int DuplicateSprite(int source, int target) {
    if (!SlotInRange(target)) return 0;
    SpriteSlot *from = SpriteAt(source);
    if (!from) {
        ReleaseSprite(target);
        return 0;
    }
    // Copy before releasing the target: source and target may be the same slot.
    PixelBufferRef copy = NewPixelBuffer(from->buffer->width, from->buffer->height);
    if (!copy) {
        ReleaseSprite(target);
        return 0;
    }
    CopyPixels(SurfaceOf(*copy), 0, 0, SurfaceOf(*from->buffer), 0, 0, copy->width, copy->height,
               false);
    int mode = from->mode;
    PlaceSprite(target, std::move(copy), mode);
    return 1;
}

void SetSpriteClip(int slot, int x, int y, int width, int height) {
    SpriteSlot *sprite = SpriteAt(slot);
    if (!sprite) return;
    int spriteWidth = sprite->buffer->width, spriteHeight = sprite->buffer->height;
    if (x == -1 && y == -1 && width == -1 && height == -1) {
        sprite->clipX = 0;
        sprite->clipY = 0;
        sprite->clipWidth = spriteWidth;
        sprite->clipHeight = spriteHeight;
        return;
    }
    // Cut the rectangle to the sprite in 64-bit so huge sizes cannot wrap.
    int64_t left = x < 0 ? 0 : x, top = y < 0 ? 0 : y;
    int64_t right = int64_t(x) + (width > 0 ? width : 0);
    int64_t bottom = int64_t(y) + (height > 0 ? height : 0);
    if (right > spriteWidth) right = spriteWidth;
    if (bottom > spriteHeight) bottom = spriteHeight;
    if (right <= left || bottom <= top) {
        sprite->clipX = sprite->clipY = sprite->clipWidth = sprite->clipHeight = 0;
        return;
    }
    sprite->clipX = int(left);
    sprite->clipY = int(top);
    sprite->clipWidth = int(right - left);
    sprite->clipHeight = int(bottom - top);
}

int SpriteWidthOf(int slot) {
    SpriteSlot *sprite = SpriteAt(slot);
    return sprite ? sprite->clipWidth : 0;
}

int SpriteHeightOf(int slot) {
    SpriteSlot *sprite = SpriteAt(slot);
    return sprite ? sprite->clipHeight : 0;
}

void ReleaseSprite(int slot) {
    if (SlotInRange(slot)) PlaceSprite(slot, nullptr, 0);
}

void ReleaseImage(int slot) {
    if (SlotInRange(slot)) Images[slot].reset();
}

void ReleaseAllSprites() {
    for (int slot = 0; slot < SlotCount; ++slot) ReleaseSprite(slot);
    CloseDisplay();
}

void ReleaseAllImages() {
    for (int slot = 0; slot < SlotCount; ++slot) ReleaseImage(slot);
}
