// capture_frames.cpp - saved frames (PNG through libpng) and the carried pictures (BMP as
// carried).
#include "tools/capture/capture_frames.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "assets/pictures.h"
#include "tools/capture/capture_state.h"

// Saves a surface (blue, green, red, fourth byte) as an RGB PNG; false on failure.
bool SavePng(const PixelSurface &surface, const std::string &path) {
    std::vector<uint8_t> rgb(static_cast<size_t>(surface.width) * surface.height * 3);
    for (int y = 0; y < surface.height; ++y) {
        const uint32_t *row = surface.pixels + static_cast<size_t>(y) * surface.pitch;
        uint8_t *out = rgb.data() + static_cast<size_t>(y) * surface.width * 3;
        for (int x = 0; x < surface.width; ++x) {
            uint32_t p = row[x];
            out[x * 3] = static_cast<uint8_t>(p >> 16);     // red
            out[x * 3 + 1] = static_cast<uint8_t>(p >> 8);  // green
            out[x * 3 + 2] = static_cast<uint8_t>(p);       // blue
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(surface.width);
    image.height = static_cast<png_uint_32>(surface.height);
    image.format = PNG_FORMAT_RGB;
    int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
    png_image_free(&image);
    return ok != 0;
}

void SaveWantedFrame(const PixelSurface *frame) {
    if (Options.outFolder.empty() || !FrameWanted(Options, FramesPresented)) return;
    if (frame == nullptr || frame->pixels == nullptr) return;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06ld.png", FramesPresented);
    std::string path = Options.outFolder + "/" + name;
    if (!SavePng(*frame, path)) std::fprintf(stderr, "velkaroshin-capture: cannot write %s\n", path.c_str());
}

int WritePictures(const std::string &folder) {
    for (int i = 0; i < CarriedPictureCount; ++i) {
        CarriedBlock block = PictureBytes(CarriedPictures[i]);
        char name[32];
        std::snprintf(name, sizeof name, "picture-%02d.bmp", CarriedPictures[i]);
        std::string path = folder + "/" + name;
        std::FILE *file = std::fopen(path.c_str(), "wb");
        bool ok = file != nullptr && block.bytes != nullptr &&
                  std::fwrite(block.bytes, 1, block.size, file) == block.size;
        if (file != nullptr) ok = std::fclose(file) == 0 && ok;
        if (!ok) {
            std::fprintf(stderr, "velkaroshin-capture: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
