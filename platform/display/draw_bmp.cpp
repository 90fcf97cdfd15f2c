// draw_bmp.cpp - checks a BMP file image and converts its rows into an upright buffer.
//
// The picture form: a 14-byte file header ("BM", total size, two reserved words, offset
// of the pixel data), an information header of at least 40 bytes (width, height, planes,
// bits per pixel, compression), a palette of four-byte entries (blue, green, red,
// reserved) for 8-bit pictures, then rows padded to 4 bytes, bottom row first. Every
// size is checked in 64-bit arithmetic before anything is allocated or read, so a
// malformed picture is refused without reading outside the bytes.
#include "platform/display/display_internal.h"

static uint32_t Read16(const uint8_t *at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8; }

static uint32_t Read32(const uint8_t *at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

PixelBufferRef DecodeBmp(const uint8_t *bytes, size_t size) {
    const int64_t fileHeaderSize = 14, minInfoSize = 40;
    if (!bytes || size < size_t(fileHeaderSize + minInfoSize)) return nullptr;
    if (bytes[0] != 'B' || bytes[1] != 'M') return nullptr;
    int64_t total = int64_t(size);
    int64_t pixelOffset = Read32(bytes + 10);
    int64_t infoSize = Read32(bytes + 14);
    int64_t width = int32_t(Read32(bytes + 18));
    int64_t height = int32_t(Read32(bytes + 22));
    uint32_t planes = Read16(bytes + 26);
    uint32_t bits = Read16(bytes + 28);
    uint32_t compression = Read32(bytes + 30);
    if (infoSize < minInfoSize || fileHeaderSize + infoSize > total) return nullptr;
    // Height must be positive: only bottom-up pictures are accepted.
    if (width <= 0 || height <= 0 || width > MaxSurfaceSide || height > MaxSurfaceSide)
        return nullptr;
    if (planes != 1 || (bits != 8 && bits != 24 && bits != 32) || compression != 0) return nullptr;

    // The palette of an 8-bit picture follows the information header; it holds the number
    // of colours the header names (0 meaning all 256).
    int64_t paletteStart = fileHeaderSize + infoSize;
    int64_t paletteCount = 0;
    if (bits == 8) {
        paletteCount = Read32(bytes + 46);
        if (paletteCount == 0) paletteCount = 256;
        if (paletteCount > 256) return nullptr;
    }
    int64_t headersEnd = paletteStart + paletteCount * 4;
    if (headersEnd > total || pixelOffset < headersEnd) return nullptr;

    // Rows are padded to a multiple of 4 bytes; every row must lie inside the bytes (the
    // last one needs only its pixel bytes, not its fill).
    int64_t rowBytes = (width * bits + 31) / 32 * 4;
    int64_t lastRowBytes = (width * bits + 7) / 8;
    if (pixelOffset + rowBytes * (height - 1) + lastRowBytes > total) return nullptr;

    PixelBufferRef buffer = NewPixelBuffer(int(width), int(height));
    if (!buffer) return nullptr;

    // Palette entries as pixels; indices past the palette read as black.
    uint32_t palette[256] = {};
    for (int64_t i = 0; i < paletteCount; ++i) {
        const uint8_t *entry = bytes + paletteStart + i * 4;
        palette[i] = uint32_t(entry[0]) | uint32_t(entry[1]) << 8 | uint32_t(entry[2]) << 16;
    }

    int w = int(width), h = int(height);
    for (int stored = 0; stored < h; ++stored) {
        // The first stored row is the bottom one.
        const uint8_t *from = bytes + pixelOffset + rowBytes * stored;
        uint32_t *to = buffer->pixels + int64_t(h - 1 - stored) * w;
        if (bits == 8) {
            for (int x = 0; x < w; ++x) to[x] = palette[from[x]];
        } else {
            int step = int(bits / 8);
            for (int x = 0; x < w; ++x, from += step)
                to[x] = uint32_t(from[0]) | uint32_t(from[1]) << 8 | uint32_t(from[2]) << 16;
        }
    }
    return buffer;
}
