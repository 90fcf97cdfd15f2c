// made_pictures.cpp - the web page's pictures, made by the page's art maker into files of the run, each read whole once on its first use.
#include "assets/made_pictures.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/hosts/web_content.h"

namespace {

constexpr int MaxSlot = 64;
std::vector<uint8_t> Made[MaxSlot];

std::vector<uint8_t> ReadWhole(const std::string &path) {
    std::vector<uint8_t> bytes;
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    uint8_t chunk[65536];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

}  // namespace

CarriedBlock MadePictureBytes(int slot) {
    if (slot < 0 || slot >= MaxSlot) return {nullptr, 0};
    std::vector<uint8_t> &bmp = Made[slot];
    if (bmp.empty()) {
        const std::string path = MadePicturePath(slot);
        WaitForMadeFile(path.c_str());
        bmp = ReadWhole(path);
        if (bmp.empty()) {
            std::fprintf(stderr, "picture %d: %s cannot be read\n", slot, path.c_str());
            return {nullptr, 0};
        }
    }
    return {bmp.data(), bmp.size()};
}
