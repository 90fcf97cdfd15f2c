// artmaker_main.cpp - paints every carried picture as DIR/picture-NN.bmp with the assembler file that carries them, or the icons.
//
// Usage: velk-artmaker DIR. Run by the build; the output is the same bytes on every run.
// velk-artmaker --packed DIR also packs each picture for the web page (art_packed.h), and the
// assembler file carries the packed forms.
// velk-artmaker --icons DIR writes the program's icon instead (paint_icon.cpp); --ico FILE
// writes it as a Windows icon file, --window-icon FILE as the raw pixels of the window's icon.
#include <cstdio>
#include <string>
#include <vector>

#include "assets/pictures.h"
#include "tools/artmaker/art_bmp.h"
#include "tools/artmaker/art_icon_files.h"
#include "tools/artmaker/art_packed.h"
#include "tools/artmaker/art_pictures.h"
#include "tools/artmaker/carried_pictures_asm.h"

struct PictureJob {
    int slot;
    const char *name;
    int width;
    int height;
    int bits;
    Canvas (*paint)();
};

// Every picture of the list, in the order the pictures are stored in the program.
static const PictureJob PictureJobs[] = {
#define VELK_PICTURE(slot, name, width, height, bits)                                              \
    {slot, #name, width, height, bits, Paint##name},
#include "assets/picture_list.h"
};

int SansBold = -1;
int SerifBold = -1;

void OpenArtFonts() {
    SansBold = OpenFont("DejaVu Sans:bold");
    SerifBold = OpenFont("DejaVu Serif:bold");
}

Rgb TileBackgroundColour() { return MakeRgb(4, 2, 4); }

// --icons DIR: the icon at every installed size, as DIR/velkaroshin-SIZE.png.
static int WriteIcons(const std::string &dir) {
    IconArt icon = PaintIcon();
    for (int size : {48, 64, 128, 256}) {
        Canvas picture;
        Mask coverage;
        ShrinkWithAlpha(icon.picture, icon.coverage, size, &picture, &coverage);
        if (!WritePngRgba(dir + "/velkaroshin-" + std::to_string(size) + ".png", picture, coverage))
            return 1;
    }
    return 0;
}

// Paints one picture and writes it at the bits the list gives; false (with a message) if
// the painter's size is not the list's or the file cannot be written.
static bool MakePicture(const PictureJob &job, const std::string &dir) {
    Canvas canvas = job.paint();
    if (canvas.width != job.width || canvas.height != job.height) {
        std::fprintf(stderr, "artmaker: Paint%s made %d x %d, the list says %d x %d\n", job.name,
                     canvas.width, canvas.height, job.width, job.height);
        return false;
    }
    std::string path = dir + "/" + PictureFileName(job.slot);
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

// --ico FILE: the icon of the Windows executables, at 16, 32, 48 and 256 pixels.
static int WriteWindowsIcon(const std::string &path) {
    IconArt icon = PaintIcon();
    std::vector<Canvas> pictures;
    std::vector<Mask> alphas;
    for (int size : {16, 32, 48, 256}) {
        pictures.emplace_back();
        alphas.emplace_back();
        ShrinkWithAlpha(icon.picture, icon.coverage, size, &pictures.back(), &alphas.back());
    }
    return WriteIco(path, pictures, alphas) ? 0 : 1;
}

// --window-icon FILE: the window's icon, 64 x 64, as raw blue, green, red, alpha bytes (the
// engine library carries them).
static int WriteWindowIcon(const std::string &path) {
    IconArt icon = PaintIcon();
    Canvas picture;
    Mask coverage;
    ShrinkWithAlpha(icon.picture, icon.coverage, 64, &picture, &coverage);
    return WriteRawBgra(path, picture, coverage) ? 0 : 1;
}

int main(int argc, char **argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    const bool icons = mode == "--icons" || mode == "--ico" || mode == "--window-icon";
    const bool packed = mode == "--packed";
    if (argc != 2 && !icons && !packed) {
        std::fprintf(
            stderr,
            "usage: velk-artmaker DIR | velk-artmaker --packed DIR | velk-artmaker --icons DIR | "
            "velk-artmaker --ico FILE | velk-artmaker --window-icon FILE\n");
        return 2;
    }
    OpenArtFonts();
    if (mode == "--icons") return WriteIcons(argv[2]);
    if (mode == "--ico") return WriteWindowsIcon(argv[2]);
    if (mode == "--window-icon") return WriteWindowIcon(argv[2]);
    std::string dir = argv[argc - 1];
    for (const PictureJob &job : PictureJobs) {
        if (!MakePicture(job, dir)) return 1;
        if (packed && !WritePackedPicture(dir + "/" + PictureFileName(job.slot),
                                          dir + "/" + PackedPictureFileName(job.slot)))
            return 1;
    }
    // Last, so that the assembler file is newer than every picture it carries.
    return WriteCarriedPicturesAsm(dir, packed) ? 0 : 1;
}
