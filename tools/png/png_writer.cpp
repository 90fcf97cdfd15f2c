// png_writer.cpp - PNG files written through libpng.
#include "tools/png/png_writer.h"

#include <png.h>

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

// Through libpng's full interface, which (unlike the simplified one) sets zlib's level: these
// images are carried in the program or the page, so their size counts, not the time.
bool EncodePng(const uint8_t *bytes, int width, int height, int channels,
               std::vector<uint8_t> *png) {
    png_image described;
    // Called only for its checks, so both encoders accept the same pictures; the filled
    // description is not used.
    if (png == nullptr || !DescribePicture(bytes, width, height, channels, &described))
        return false;
    // Refused arguments leave the caller's vector as it was; a failure after this point leaves it
    // empty.
    png->clear();
    png_structp write = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = write != nullptr ? png_create_info_struct(write) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&write, nullptr);
        return false;
    }
    // Built before setjmp, so a jump back does not skip its construction and its destructor runs
    // on either return.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    // A libpng error in the calls below jumps back here with a nonzero value; both structs are
    // freed and the partial output dropped.
    if (setjmp(png_jmpbuf(write))) {
        png_destroy_write_struct(&write, &info);
        png->clear();
        return false;
    }
    const int type = channels == 4   ? PNG_COLOR_TYPE_RGBA
                     : channels == 3 ? PNG_COLOR_TYPE_RGB
                                     : PNG_COLOR_TYPE_GRAY;
    png_set_write_fn(write, png, AppendToVector, NothingToFlush);
    png_set_IHDR(write, info, png_uint_32(width), png_uint_32(height), 8, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(write, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_compression_level(write, 9);
    const size_t rowBytes = static_cast<size_t>(width) * channels;
    // libpng's row type is not const, hence the cast. With width 4 and 3 channels, row 2 starts at
    // byte 24.
    for (int y = 0; y < height; ++y) rows[size_t(y)] = const_cast<png_bytep>(bytes + y * rowBytes);
    png_write_info(write, info);
    png_write_image(write, rows.data());
    png_write_end(write, nullptr);
    png_destroy_write_struct(&write, &info);
    return true;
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
