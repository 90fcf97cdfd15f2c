// packed_pictures.cpp - the web page's carried pictures: packed by the art maker (the
// BMP headers as they are, the rows as a PNG image), unpacked here by libpng into the very
// BMP file images the other builds carry, each once, on its first use.
#include "assets/packed_pictures.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int MaxSlot = 64;
std::vector<uint8_t> Unpacked[MaxSlot];

uint32_t Read32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

struct PngSource {
    const uint8_t *at;
    const uint8_t *end;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    PngSource *source = static_cast<PngSource *>(png_get_io_ptr(png));
    if (size_t(source->end - source->at) < count) png_error(png, "the packed picture ends early");
    std::memcpy(out, source->at, count);
    source->at += count;
}

// The PNG's rows, untransformed, into the BMP's pixel rows (stride bytes apart, zero padding).
bool ReadRows(const uint8_t *png, const uint8_t *end, std::vector<uint8_t> *bmp, size_t offset,
              size_t stride, uint32_t rows) {
    png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = read ? png_create_info_struct(read) : nullptr;
    if (!info) {
        png_destroy_read_struct(&read, nullptr, nullptr);
        return false;
    }
    PngSource source{png, end};
    std::vector<png_bytep> rowPointers;
    if (setjmp(png_jmpbuf(read))) {
        png_destroy_read_struct(&read, &info, nullptr);
        return false;
    }
    png_set_read_fn(read, &source, ReadFromMemory);
    png_read_info(read, info);
    const size_t rowBytes = png_get_rowbytes(read, info);
    if (png_get_bit_depth(read, info) != 8 || png_get_image_height(read, info) != rows ||
        rowBytes > stride || png_get_interlace_type(read, info) != PNG_INTERLACE_NONE)
        png_error(read, "the packed picture does not fit its header");
    rowPointers.resize(rows);
    for (uint32_t y = 0; y < rows; ++y) rowPointers[y] = bmp->data() + offset + y * stride;
    png_read_image(read, rowPointers.data());
    png_destroy_read_struct(&read, &info, nullptr);
    return true;
}

// The BMP file image of a packed picture; empty when the packed form is damaged.
std::vector<uint8_t> Unpack(const uint8_t *start, const uint8_t *end) {
    const size_t size = size_t(end - start);
    if (size < 8 || std::memcmp(start, "VPK1", 4) != 0) return {};
    const size_t offset = Read32(start + 4);
    if (offset < 54 || size < 8 + offset) return {};
    const uint8_t *header = start + 8;
    const int32_t width = int32_t(Read32(header + 18));
    const int32_t height = int32_t(Read32(header + 22));
    const uint32_t bits = header[28] | header[29] << 8;
    const uint32_t rows = uint32_t(height < 0 ? -int64_t(height) : height);
    if (width <= 0 || width > 16384 || rows == 0 || rows > 16384 ||
        (bits != 8 && bits != 24 && bits != 32))
        return {};
    const size_t stride = (size_t(width) * bits / 8 + 3) / 4 * 4;
    std::vector<uint8_t> bmp(offset + stride * rows, 0);
    std::memcpy(bmp.data(), header, offset);
    if (!ReadRows(header + offset, end, &bmp, offset, stride, rows)) return {};
    return bmp;
}

}  // namespace

CarriedBlock UnpackedPicture(int slot, const uint8_t *start, const uint8_t *end) {
    if (slot < 0 || slot >= MaxSlot) return {nullptr, 0};
    std::vector<uint8_t> &bmp = Unpacked[slot];
    if (bmp.empty()) {
        bmp = Unpack(start, end);
        if (bmp.empty()) {
            std::fprintf(stderr, "picture %d: its packed form is damaged\n", slot);
            return {nullptr, 0};
        }
    }
    return {bmp.data(), bmp.size()};
}
