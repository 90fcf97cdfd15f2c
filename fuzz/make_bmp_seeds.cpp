// make_bmp_seeds.cpp - writes the fuzzer's seed corpus: small good BMP pictures.
//
// Usage: fuzz_bmp_seeds DIR (the folder must exist).
#include <cstdio>
#include <string>

#include "tests/platform/bmp_builder.h"

// Each table entry goes through BuildBmp and into its own file in the given folder; the first file
// that cannot be opened ends the run with 1, leaving earlier ones in place.
int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_bmp_seeds DIR\n");
        return 2;
    }
    struct Seed {
        int width, height, bits;
    };
    // BMP rows are padded to four bytes: 51 pixels at 8 bits take 52 bytes, 5 at 24 bits take 16,
    // while 32-bit rows need no padding.
    const Seed seeds[] = {{1, 1, 8},  {3, 2, 8},  {51, 3, 8},  {5, 4, 24}, {2, 2, 24},
                          {7, 3, 24}, {4, 4, 32}, {16, 2, 32}, {1, 5, 32}};
    int written = 0;
    for (const Seed &s : seeds) {
        // Pixels where x + y divides by 3 are 0; others grow with x, so (1, 0) gives 0x020406.
        std::vector<uint8_t> bytes = BuildBmp(
            s.width, s.height, s.bits,
            [](int x, int y) { return uint32_t(((x + y) % 3) ? 0x10203 * (x + 1) : 0) & 0xFFFFFF; },
            [](int i) { return uint32_t(i * 0x010101); });
        // Size and depth keep the names distinct, as in seed-51x3-8.bmp; a rerun overwrites the
        // same files.
        std::string name = std::string(argv[1]) + "/seed-" + std::to_string(s.width) + "x" +
                           std::to_string(s.height) + "-" + std::to_string(s.bits) + ".bmp";
        std::FILE *file = std::fopen(name.c_str(), "wb");
        if (!file) {
            std::fprintf(stderr, "cannot write %s\n", name.c_str());
            return 1;
        }
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        ++written;
    }
    std::printf("%d seeds written\n", written);
    return 0;
}
