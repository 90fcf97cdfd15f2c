// art_packed.cpp - the carried pictures packed for the web page (art_packed.h).
#include "tools/artmaker/art_packed.h"

#include <cstdio>

#include "tools/artmaker/art_files.h"
#include "tools/png/png_writer.h"

namespace {

// Little-endian, with no bounds check: the caller makes sure that at + 3 is within b. The top byte
// is widened to unsigned first so that its shift cannot run into the sign bit of an int.
uint32_t Read32(const std::vector<uint8_t> &b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

bool ReadWholeFile(const std::string &path, std::vector<uint8_t> *bytes) {
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    bytes->clear();
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + got);
    // fread returns 0 both at the end and on an error, so the stream is asked which it was before
    // it is closed. An empty file counts as read, and PackBmp then refuses it by its size.
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

}  // namespace

// Checks the header, gathers the rows without their padding and encodes them, keeping the order
// they have in the file. packed is written only once everything has succeeded, and reason only on
// failure.
bool PackBmp(const std::vector<uint8_t> &bmp, std::vector<uint8_t> *packed, std::string *reason) {
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M') {
        *reason = "not a BMP file";
        return false;
    }
    const uint32_t offset = Read32(bmp, 10);
    const int32_t width = int32_t(Read32(bmp, 18));
    const int32_t height = int32_t(Read32(bmp, 22));
    const uint32_t bits = bmp[28] | bmp[29] << 8;
    // A negative height marks rows stored top first. Widening before the negation keeps the lowest
    // 32-bit value from overflowing.
    const int64_t rows = height < 0 ? -int64_t(height) : height;
    if (width <= 0 || width > 16384 || rows == 0 || rows > 16384 ||
        (bits != 8 && bits != 24 && bits != 32)) {
        *reason = "not a picture the program carries";
        return false;
    }
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and are
    // stored in 16.
    const size_t stride = (size_t(width) * bits / 8 + 3) / 4 * 4;
    // The match must be exact, because bytes after the rows would have no place in the packed
    // form.
    if (offset < 54 || offset + stride * size_t(rows) != bmp.size()) {
        *reason = "its rows do not fill the file";
        return false;
    }
    const int channels = bits == 24 ? 3 : 1;
    // A 32-bit row becomes a grey row four times as wide, one column for each byte.
    const size_t columns = bits == 32 ? stride : size_t(width);
    const size_t used = columns * channels;
    std::vector<uint8_t> pixels;
    pixels.reserve(used * size_t(rows));
    for (int64_t y = 0; y < rows; ++y) {
        const uint8_t *row = bmp.data() + offset + size_t(y) * stride;
        // Padding is left out of the PNG, so any value but zero would be lost.
        for (size_t i = used; i < stride; ++i) {
            if (row[i] != 0) {
                *reason = "the padding of a row is not zero";
                return false;
            }
        }
        pixels.insert(pixels.end(), row, row + used);
    }
    std::vector<uint8_t> png;
    if (!EncodePng(pixels.data(), int(columns), int(rows), channels, &png)) {
        *reason = "its rows cannot be written as PNG";
        return false;
    }
    packed->assign({'V', 'P', 'K', '1', 0, 0, 0, 0});
    // Fills the four zero bytes left after the mark with the header's length.
    Put32(*packed, 4, offset);
    packed->insert(packed->end(), bmp.begin(), bmp.begin() + offset);
    packed->insert(packed->end(), png.begin(), png.end());
    return true;
}

bool WritePackedPicture(const std::string &bmpPath, const std::string &packedPath) {
    std::vector<uint8_t> bmp, packed;
    std::string reason;
    if (!ReadWholeFile(bmpPath, &bmp)) {
        std::fprintf(stderr, "artmaker: cannot read %s\n", bmpPath.c_str());
        return false;
    }
    if (!PackBmp(bmp, &packed, &reason)) {
        std::fprintf(stderr, "artmaker: %s: %s\n", bmpPath.c_str(), reason.c_str());
        return false;
    }
    return SaveBytes(packedPath, packed);
}
