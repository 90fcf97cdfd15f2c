// artmaker_main.cpp - paints every carried picture as DIR/picture-NN.bmp with the assembler file that carries them, or the icons.
//
// Usage: velk-artmaker DIR. Run by the build; the output is the same bytes on every run.
// velk-artmaker --icons DIR writes the program's icon instead (paint_icon.cpp), --web-icons DIR
// the web page's icons at 192 and 512 pixels; --ico FILE
// writes it as a Windows icon file, --window-icon FILE as the raw pixels of the window's icon.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/artmaker/art_icon_files.h"
#include "tools/artmaker/art_jobs.h"
#include "tools/artmaker/art_pictures.h"
#include "tools/artmaker/carried_pictures_asm.h"

// --icons DIR: the icon at every installed size, as DIR/velkaroshin-SIZE.png; --web-icons DIR
// the web page's (its manifest's two sizes).
static int WriteIcons(const std::string &dir, std::initializer_list<int> sizes) {
    IconArt icon = PaintIcon();
    for (int size : sizes) {
        Canvas picture;
        Mask coverage;
        ShrinkWithAlpha(icon.picture, icon.coverage, size, &picture, &coverage);
        if (!WritePngRgba(dir + "/velkaroshin-" + std::to_string(size) + ".png", picture, coverage))
            return 1;
    }
    return 0;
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
    const bool icons =
        mode == "--icons" || mode == "--web-icons" || mode == "--ico" || mode == "--window-icon";
    if (argc != 2 && !icons) {
        std::fprintf(stderr,
                     "usage: velk-artmaker DIR | velk-artmaker --icons DIR | velk-artmaker "
                     "--web-icons DIR | "
                     "velk-artmaker --ico FILE | velk-artmaker --window-icon FILE\n");
        return 2;
    }
    OpenArtFonts();
    if (mode == "--icons") return WriteIcons(argv[2], {48, 64, 128, 256});
    if (mode == "--web-icons") return WriteIcons(argv[2], {192, 512});
    if (mode == "--ico") return WriteWindowsIcon(argv[2]);
    if (mode == "--window-icon") return WriteWindowIcon(argv[2]);
    const std::string dir = argv[1];
    for (int i = 0; i < PictureJobCount; ++i) {
        const PictureJob &job = PictureJobs[i];
        if (!MakePictureFile(job, dir + "/" + PictureFileName(job.slot))) return 1;
    }
    // Last, so that the assembler file is newer than every picture it carries.
    return WriteCarriedPicturesAsm(dir) ? 0 : 1;
}
