// art_jobs.cpp - the art maker's jobs: the table of painters from assets/picture_list.h, the fonts they share, and one picture painted into its BMP file.
#include "tools/artmaker/art_jobs.h"

#include <cstdio>

#include "assets/pictures.h"
#include "tools/artmaker/art_bmp.h"
#include "tools/artmaker/art_pictures.h"

const PictureJob PictureJobs[] = {
#define VELK_PICTURE(slot, name, width, height, bits)                                              \
    {slot, #name, width, height, bits, Paint##name},
#include "assets/picture_list.h"
};
const int PictureJobCount = static_cast<int>(sizeof PictureJobs / sizeof PictureJobs[0]);

int SansBold = -1;
int SerifBold = -1;

void OpenArtFonts() {
    SansBold = OpenFont("DejaVu Sans:bold");
    SerifBold = OpenFont("DejaVu Serif:bold");
}

Rgb TileBackgroundColour() { return MakeRgb(4, 2, 4); }

bool MakePictureFile(const PictureJob &job, const std::string &path) {
    Canvas canvas = job.paint();
    if (canvas.width != job.width || canvas.height != job.height) {
        std::fprintf(stderr, "artmaker: Paint%s made %d x %d, the list says %d x %d\n", job.name,
                     canvas.width, canvas.height, job.width, job.height);
        return false;
    }
    if (job.bits == 24) return WriteBmp24(path, canvas);
    if (job.bits == 32) return WriteBmp32(path, canvas);
    if (job.bits != 8) {
        std::fprintf(stderr, "artmaker: picture %d: no BMP of %d bits\n", job.slot, job.bits);
        return false;
    }
    // Tile strip A keeps its pure black and strips B to D their dark violet exactly.
    Rgb black = {0, 0, 0};
    Rgb violet = TileBackgroundColour();
    const Rgb *fixed = nullptr;
    if (job.slot == PictureTilesA) fixed = &black;
    if (job.slot == PictureTilesB || job.slot == PictureTilesC || job.slot == PictureTilesD)
        fixed = &violet;
    return WriteBmp8(path, canvas, fixed);
}
