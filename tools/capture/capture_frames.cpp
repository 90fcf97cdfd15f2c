// capture_frames.cpp - saved frames (PNG through the tools' writer) and the carried pictures (BMP as
// carried).
#include "tools/capture/capture_frames.h"

#include <cstdio>
#include <vector>

#include "assets/pictures.h"
#include "tools/capture/capture_state.h"
#include "tools/png/png_writer.h"

void SaveWantedFrame(const PixelSurface *frame, long number) {
    // An --out without --frames saves nothing, because an empty list with allFrames unset wants no
    // frame.
    if (Options.outFolder.empty() || !FrameWanted(Options, number)) return;
    if (frame == nullptr || frame->pixels == nullptr) return;
    char name[32];
    // Six digits are a minimum: frame 42 becomes frame-000042.png and frame 1234567 keeps its
    // seven digits.
    std::snprintf(name, sizeof name, "frame-%06ld.png", number);
    std::string path = Options.outFolder + "/" + name;
    if (!WritePngPixels(path, frame->pixels, frame->width, frame->height, frame->pitch))
        std::fprintf(stderr, "velkaroshin-capture: cannot write %s\n", path.c_str());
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
        // The file is closed even after a short write, so fclose stands before ok in the test. Its
        // result counts too, since buffered bytes may reach the disk only here and fail then.
        if (file != nullptr) ok = std::fclose(file) == 0 && ok;
        if (!ok) {
            std::fprintf(stderr, "velkaroshin-capture: cannot write %s\n", path.c_str());
            // The first failure ends the loop: pictures already written stay in the folder and
            // later ones are not tried.
            return 1;
        }
    }
    return 0;
}
