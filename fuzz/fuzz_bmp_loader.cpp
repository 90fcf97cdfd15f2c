// fuzz_bmp_loader.cpp - libFuzzer target: any bytes into the sprite and image loaders.
//
// A picture that loads must have the size its headers give and be drawable (blits, a
// quad, painting); one that does not must leave its slots empty.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/display/display_backend.h"
#include "platform/hosts/null_backend.h"
#include "platform/display/platform.h"

static void Check(bool ok) {
    if (!ok) std::abort();
}

// The header's width and height, read the way a loader must (little-endian, signed).
static int32_t HeaderValue(const uint8_t *data, size_t size, size_t at) {
    if (size < at + 4) return 0;
    return int32_t(uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                   uint32_t(data[at + 3]) << 24);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = false;
    if (!ready) {
        SetPlatformBackend(NullBackend());
        OpenDisplay(64, 48, 32, "fuzz");
        ready = true;
    }
    int width = HeaderValue(data, size, 18), height = HeaderValue(data, size, 22);

    if (LoadSpriteBmp(1, data, size, TextureMode)) {
        Check(SpriteWidthOf(1) == width && SpriteHeightOf(1) == height);
        BlitKeyed(1, -3, -2);
        BlitOpaque(1, 60, 40);
        Check(MakeQuad(1, 1) != 0);
        ResizeQuad(1, 7, 5);
        BeginQuads();
        DrawQuad(1, 1, 1);
        EndQuads();
        Check(StartPaint(SpriteTarget(1)) != 0);
        Check(ReadPixel(width - 1, height - 1) <= 0xFFFFFFu);
        Check(ReadPixel(width, 0) == 0xFFFFFFFFu);
        StopPaint();
    } else {
        Check(SpriteWidthOf(1) == 0 && MakeQuad(1, 1) == 0);
    }

    if (LoadImageBmp(2, data, size)) {
        Check(StartPaint(BackBufferTarget()) != 0);
        PaintPicture(2, -1, -1);
        StopPaint();
    } else {
        Check(StartPaint(ImageTarget(2)) == 0);
    }
    ReleaseQuad(1);
    ReleaseSprite(1);
    ReleaseImage(2);
    return 0;
}
