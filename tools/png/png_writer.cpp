// png_writer.cpp - PNG files written through libpng.
#include "tools/png/png_writer.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// Sizes libpng takes (it refuses more than a million pixels a side) whose bytes fit in memory.
static bool PictureSizeFits(int width, int height, int channels) {
    const long side = 1000000;
    // The sign tests come first, so the casts only see positive numbers, and with sides of at most
    // 1000000 the 64-bit product cannot overflow. Where size_t has 32 bits the last test matters:
    // 30000 by 30000 by 3 is 2700000000, above 2147483647, so it is refused.
    return width > 0 && height > 0 && width <= side && height <= side &&
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * channels <= SIZE_MAX / 2;
}

// libpng's description of packed 8-bit rows; false for what is no picture.
static bool DescribePicture(const uint8_t *bytes, int width, int height, int channels,
                            png_image *image) {
    // These checks come before the first write to *image, so a refusal leaves it untouched and
    // callers must not read it.
    if (bytes == nullptr || (channels != 1 && channels != 3 && channels != 4) ||
        !PictureSizeFits(width, height, channels))
        return false;
    *image = png_image{};
    image->version = PNG_IMAGE_VERSION;
    image->width = static_cast<png_uint_32>(width);
    image->height = static_cast<png_uint_32>(height);
    image->format = channels == 4   ? PNG_FORMAT_RGBA
                    : channels == 3 ? PNG_FORMAT_RGB
                                    : PNG_FORMAT_GRAY;
    return true;
}

bool WritePngFile(const std::string &path, const uint8_t *bytes, int width, int height,
                  int channels) {
    png_image image;
    if (!DescribePicture(bytes, width, height, channels, &image)) return false;
    // The zeros mean no conversion to 8 bits and a row stride that libpng works out itself as
    // packed rows; the null is the unused colour map.
    int ok = png_image_write_to_file(&image, path.c_str(), 0, bytes, 0, nullptr);
    png_image_free(&image);
    return ok != 0;
}

namespace {

// libpng hands over the encoded file piece by piece; the pointer given to png_set_write_fn comes
// back here as the vector to grow.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto *out = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Passed because a null flush function would make libpng fall back to its own, which treats the
// vector pointer as a FILE.
void NothingToFlush(png_structp) {}

}  // namespace

// What one PNG file is written from: its rows, colour type and, for a palette, its entries.
struct PngRows {
    int width, height, type;
    std::vector<png_bytep> rows;
    std::vector<png_color> colours;  // the palette's, with their alphas
    std::vector<png_byte> alphas;
};

// libpng's calls for one file, on structures made by the caller: libpng's errors return
// here through setjmp, with no local of this function live across it.
static bool WriteRows(png_structp write, png_infop info, PngRows *picture,
                      std::vector<uint8_t> *png) {
    if (setjmp(png_jmpbuf(write))) return false;
    png_set_write_fn(write, png, AppendToVector, NothingToFlush);
    png_set_IHDR(write, info, png_uint_32(picture->width), png_uint_32(picture->height), 8,
                 picture->type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (picture->type == PNG_COLOR_TYPE_PALETTE) {
        const int count = static_cast<int>(picture->colours.size());
        png_set_PLTE(write, info, picture->colours.data(), count);
        if (!std::all_of(picture->alphas.begin(), picture->alphas.end(),
                         [](png_byte alpha) { return alpha == 255; }))
            png_set_tRNS(write, info, picture->alphas.data(), count, nullptr);
        // Indices are no quantities: predicting one from its neighbours only spreads them.
        png_set_filter(write, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    } else {
        png_set_filter(write, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    }
    png_set_compression_level(write, 9);
    png_write_info(write, info);
    png_write_image(write, picture->rows.data());
    png_write_end(write, nullptr);
    return true;
}

// A picture as libpng's full interface writes it, which (unlike the simplified one) sets
// zlib's level and takes a palette: these images are carried in the program or served by the
// page, so their size counts, not the time. palette (count entries of red, green, blue,
// alpha) only for PNG_COLOR_TYPE_PALETTE.
static bool EncodeRows(const uint8_t *bytes, int width, int height, int type, size_t rowBytes,
                       const uint8_t *palette, int count, std::vector<uint8_t> *png) {
    png->clear();
    PngRows picture{width, height, type, std::vector<png_bytep>(static_cast<size_t>(height)),
                    {},    {}};
    for (int y = 0; y < height; ++y)
        picture.rows[size_t(y)] = const_cast<png_bytep>(bytes + y * rowBytes);
    for (int i = 0; i < count; ++i) {
        picture.colours.push_back({palette[i * 4], palette[i * 4 + 1], palette[i * 4 + 2]});
        picture.alphas.push_back(palette[i * 4 + 3]);
    }
    png_structp write = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = write != nullptr ? png_create_info_struct(write) : nullptr;
    const bool written = info != nullptr && WriteRows(write, info, &picture, png);
    png_destroy_write_struct(&write, info != nullptr ? &info : nullptr);
    if (!written) png->clear();
    return written;
}

bool EncodePng(const uint8_t *bytes, int width, int height, int channels,
               std::vector<uint8_t> *png) {
    png_image described;
    if (png == nullptr || !DescribePicture(bytes, width, height, channels, &described))
        return false;
    const int type = channels == 4   ? PNG_COLOR_TYPE_RGBA
                     : channels == 3 ? PNG_COLOR_TYPE_RGB
                                     : PNG_COLOR_TYPE_GRAY;
    return EncodeRows(bytes, width, height, type, static_cast<size_t>(width) * channels, nullptr, 0,
                      png);
}

bool WritePngPaletteFile(const std::string &path, const uint8_t *indices, int width, int height,
                         const uint8_t *paletteRgba, int count) {
    png_image described;
    if (paletteRgba == nullptr || count < 1 || count > 256 ||
        !DescribePicture(indices, width, height, 1, &described))
        return false;
    const size_t pixels = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < pixels; ++i)
        if (indices[i] >= count) return false;
    std::vector<uint8_t> png;
    if (!EncodeRows(indices, width, height, PNG_COLOR_TYPE_PALETTE, static_cast<size_t>(width),
                    paletteRgba, count, &png))
        return false;
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    if (std::fclose(file) == 0 && written) return true;
    std::remove(path.c_str());  // no half-written picture left behind
    return false;
}

bool WritePngPixels(const std::string &path, const uint32_t *pixels, int width, int height,
                    int pitch) {
    if (pixels == nullptr || pitch < width || !PictureSizeFits(width, height, 3)) return false;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // The pitch counts pixels, not bytes; the output rows are packed without it.
        const uint32_t *row = pixels + static_cast<size_t>(y) * pitch;
        uint8_t *out = rgb.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            // 0xFF102030 gives 0x10, 0x20, 0x30; the casts drop the higher bits.
            uint32_t p = row[x];
            out[x * 3] = static_cast<uint8_t>(p >> 16);     // red
            out[x * 3 + 1] = static_cast<uint8_t>(p >> 8);  // green
            out[x * 3 + 2] = static_cast<uint8_t>(p);       // blue
        }
    }
    return WritePngFile(path, rgb.data(), width, height, 3);
}
