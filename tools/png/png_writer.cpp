// png_writer.cpp - PNG files written through libpng's simplified interface.
#include "tools/png/png_writer.h"

#include <png.h>

#include <vector>

// Sizes libpng takes (it refuses more than a million pixels a side) whose bytes fit in memory.
static bool PictureSizeFits(int width, int height, int channels) {
    const long side = 1000000;
    return width > 0 && height > 0 && width <= side && height <= side &&
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * channels <= SIZE_MAX / 2;
}

// libpng's description of packed 8-bit rows; false for what is no picture.
static bool DescribePicture(const uint8_t *bytes, int width, int height, int channels,
                            png_image *image) {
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
    int ok = png_image_write_to_file(&image, path.c_str(), 0, bytes, 0, nullptr);
    png_image_free(&image);
    return ok != 0;
}

bool EncodePng(const uint8_t *bytes, int width, int height, int channels,
               std::vector<uint8_t> *png) {
    png_image image;
    if (png == nullptr || !DescribePicture(bytes, width, height, channels, &image)) return false;
    // The first call measures, the second writes.
    png_alloc_size_t size = 0;
    int ok = png_image_write_to_memory(&image, nullptr, &size, 0, bytes, 0, nullptr);
    if (ok != 0) {
        png->resize(size);
        ok = png_image_write_to_memory(&image, png->data(), &size, 0, bytes, 0, nullptr);
        png->resize(ok != 0 ? size : 0);
    }
    png_image_free(&image);
    return ok != 0;
}

bool WritePngPixels(const std::string &path, const uint32_t *pixels, int width, int height,
                    int pitch) {
    if (pixels == nullptr || pitch < width || !PictureSizeFits(width, height, 3)) return false;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const uint32_t *row = pixels + static_cast<size_t>(y) * pitch;
        uint8_t *out = rgb.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            uint32_t p = row[x];
            out[x * 3] = static_cast<uint8_t>(p >> 16);     // red
            out[x * 3 + 1] = static_cast<uint8_t>(p >> 8);  // green
            out[x * 3 + 2] = static_cast<uint8_t>(p);       // blue
        }
    }
    return WritePngFile(path, rgb.data(), width, height, 3);
}
