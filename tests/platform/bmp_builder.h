// bmp_builder.h - writes small BMP file images for the loader tests.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// A bottom-up, uncompressed BMP of 8, 24 or 32 bits. pixel(x, y) gives the colour (red
// low) of the upright picture's pixel; for 8 bits it gives the palette index, and the
// palette maps index i to palette(i).
inline std::vector<uint8_t> BuildBmp(int width, int height, int bits,
                                     const std::function<uint32_t(int, int)> &pixel,
                                     const std::function<uint32_t(int)> &palette = nullptr,
                                     uint8_t fourthByte = 0) {
    const int rowBytes = (width * bits + 31) / 32 * 4;
    const int paletteBytes = bits == 8 ? 1024 : 0;
    const int offset = 54 + paletteBytes;
    const int total = offset + rowBytes * height;
    std::vector<uint8_t> b(size_t(total), 0);
    auto put16 = [&](int at, uint32_t v) {
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
    };
    auto put32 = [&](int at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, uint32_t(total));
    put32(10, uint32_t(offset));
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    put16(26, 1);
    put16(28, uint32_t(bits));
    for (int i = 0; bits == 8 && i < 256; ++i) {
        uint32_t c = palette ? palette(i) : 0;
        b[54 + i * 4] = uint8_t(c >> 16);     // blue
        b[54 + i * 4 + 1] = uint8_t(c >> 8);  // green
        b[54 + i * 4 + 2] = uint8_t(c);       // red
        b[54 + i * 4 + 3] = 0x7F;             // reserved: ignored by the loader
    }
    for (int stored = 0; stored < height; ++stored) {
        int y = height - 1 - stored;  // bottom row first
        uint8_t *row = b.data() + offset + stored * rowBytes;
        for (int x = 0; x < width; ++x) {
            uint32_t c = pixel(x, y);
            if (bits == 8) {
                row[x] = uint8_t(c);
            } else {
                uint8_t *p = row + x * (bits / 8);
                p[0] = uint8_t(c >> 16);
                p[1] = uint8_t(c >> 8);
                p[2] = uint8_t(c);
                if (bits == 32) p[3] = fourthByte;
            }
        }
        // Fill bytes that a loader must skip, not read as pixels.
        for (int i = width * bits / 8; i < rowBytes; ++i) row[i] = 0xEE;
    }
    return b;
}
