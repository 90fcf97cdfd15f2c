// art_bmp.cpp - the art maker's BMP files: 24 and 32 bits, and 8 bits with a median-cut palette.
#include "tools/artmaker/art_bmp.h"
#include "tools/artmaker/art_files.h"
#include "tools/artmaker/art_palette.h"

#include <cstdio>
#include <utility>
#include <vector>

// The two headers of an uncompressed BMP: 14-byte file header, 40-byte information header.
static std::vector<uint8_t> BmpHeaders(int width, int height, int bits, size_t dataOffset,
                                       size_t stride) {
    size_t imageSize = stride * static_cast<size_t>(height);
    // The buffer starts at its full size and all zero, so the callers write pixels in place, and
    // row padding, header fields not set here and spare palette entries stay 0.
    std::vector<uint8_t> out(dataOffset + imageSize, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<uint32_t>(out.size()));
    Put32(out, 10, static_cast<uint32_t>(dataOffset));
    Put32(out, 14, 40);
    Put32(out, 18, static_cast<uint32_t>(width));
    // A positive height declares the rows as stored bottom-up, which is why both writers flip y
    // when they place a row.
    Put32(out, 22, static_cast<uint32_t>(height));
    Put16(out, 26, 1);
    Put16(out, 28, static_cast<uint32_t>(bits));
    Put32(out, 30, 0);  // no compression
    Put32(out, 34, static_cast<uint32_t>(imageSize));
    Put32(out, 38, 2835);  // 72 dots per inch
    Put32(out, 42, 2835);
    // The 8-bit table is declared with 256 entries however many colours are really in use, so its
    // size matches the fixed pixel offset that WriteBmp8 passes.
    Put32(out, 46, bits == 8 ? 256 : 0);
    return out;
}

static bool WriteDeep(const std::string &path, const Canvas &canvas, int bytesPerPixel) {
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes take 15 bytes, rounded up
    // to 16.
    size_t stride = (static_cast<size_t>(canvas.width) * bytesPerPixel + 3) / 4 * 4;
    std::vector<uint8_t> out =
        BmpHeaders(canvas.width, canvas.height, bytesPerPixel * 8, 54, stride);
    for (int y = 0; y < canvas.height; y++) {
        // Bottom row first.
        size_t row = 54 + stride * static_cast<size_t>(canvas.height - 1 - y);
        for (int x = 0; x < canvas.width; x++) {
            Rgb c = PixelAt(canvas, x, y);
            size_t at = row + static_cast<size_t>(x) * bytesPerPixel;
            out[at] = ToByte(c.b);
            out[at + 1] = ToByte(c.g);
            out[at + 2] = ToByte(c.r);
            if (bytesPerPixel == 4) out[at + 3] = 0;
        }
    }
    return SaveBytes(path, out);
}

bool WriteBmp24(const std::string &path, const Canvas &canvas) {
    return WriteDeep(path, canvas, 3);
}
bool WriteBmp32(const std::string &path, const Canvas &canvas) {
    return WriteDeep(path, canvas, 4);
}

// Packs each pixel into a 0xRRGGBB word, builds the palette from those words, then stores each
// pixel as a palette index. canvas.pixels must hold width * height entries.
bool WriteBmp8(const std::string &path, const Canvas &canvas, const Rgb *fixed) {
    uint32_t fixedColour = 0;
    if (fixed != nullptr)
        fixedColour = (ToByte(fixed->r) << 16) | (ToByte(fixed->g) << 8) | ToByte(fixed->b);
    std::vector<uint32_t> pixels(canvas.pixels.size());
    std::vector<uint32_t> colours;
    for (size_t i = 0; i < pixels.size(); i++) {
        Rgb c = canvas.pixels[i];
        pixels[i] = (ToByte(c.r) << 16) | (ToByte(c.g) << 8) | ToByte(c.b);
        // Pixels of the fixed colour stay out of the cut, since entry 0 already serves them and
        // they would only draw palette entries towards themselves.
        if (fixed == nullptr || pixels[i] != fixedColour) colours.push_back(pixels[i]);
    }
    std::vector<uint32_t> palette;
    if (fixed != nullptr) palette.push_back(fixedColour);
    // Asking for 255 leaves room for the fixed colour, so that indices still fit in a byte.
    const std::vector<uint32_t> cut =
        MedianCutPalette(std::move(colours), fixed != nullptr ? 255 : 256);
    palette.insert(palette.end(), cut.begin(), cut.end());
    size_t stride = (static_cast<size_t>(canvas.width) + 3) / 4 * 4;
    // Pixels start after 54 header bytes and 256 palette entries of 4 bytes: 54 + 1024 = 1078.
    std::vector<uint8_t> out = BmpHeaders(canvas.width, canvas.height, 8, 1078, stride);
    for (size_t i = 0; i < palette.size(); i++) {
        out[54 + 4 * i] = static_cast<uint8_t>(palette[i]);            // blue
        out[54 + 4 * i + 1] = static_cast<uint8_t>(palette[i] >> 8);   // green
        out[54 + 4 * i + 2] = static_cast<uint8_t>(palette[i] >> 16);  // red
    }
    // Entry 0 is kept for exact matches: with black fixed, a pixel of 0x010101 takes the nearest
    // entry from 1 on, even if black is closer.
    size_t searchFrom = fixed != nullptr ? 1 : 0;
    for (int y = 0; y < canvas.height; y++) {
        size_t row = 1078 + stride * static_cast<size_t>(canvas.height - 1 - y);
        for (int x = 0; x < canvas.width; x++) {
            uint32_t c = pixels[static_cast<size_t>(y) * canvas.width + x];
            const size_t best =
                fixed == nullptr || c != fixedColour ? NearestEntry(c, palette, searchFrom) : 0;
            out[row + static_cast<size_t>(x)] = static_cast<uint8_t>(best);
        }
    }
    return SaveBytes(path, out);
}
