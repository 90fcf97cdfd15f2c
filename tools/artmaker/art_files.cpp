// art_files.cpp - the art maker's file bytes: little-endian fields and whole files written at once.
#include "tools/artmaker/art_files.h"

#include <cstdio>

// Stores numbers low byte first at fixed offsets of a buffer the caller has already sized, then
// writes such a buffer out in one go.
void Put16(std::vector<uint8_t> &out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t> &out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

bool SaveBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "artmaker: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only at fclose, so its result counts too; it runs even
    // after a short write.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) std::fprintf(stderr, "artmaker: cannot write %s\n", path.c_str());
    return ok;
}
