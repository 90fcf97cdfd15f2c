// artmaker_main.cpp - paints every carried picture as DIR/picture-NN.bmp with the assembler file that carries them, or the icons.
//
// Usage: velk-artmaker DIR. Run by the build; the output is the same bytes on every run.
// velk-artmaker --icons DIR writes the program's icon instead (paint_icon.cpp), --web-icons DIR
// the web page's icons (its manifest's and Apple's touch icon); --ico FILE
// writes it as a Windows icon file, --window-icon FILE as the raw pixels of the window's icon;
// --share-picture FILE the picture a shared link of the web page shows.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/artmaker/art_icon_files.h"
#include "tools/artmaker/art_jobs.h"
#include "tools/artmaker/art_pictures.h"
#include "tools/artmaker/carried_pictures_asm.h"

// --icons DIR: the icon at every installed size, as DIR/velkaroshin-SIZE.png.
static int WriteIcons(const std::string &dir, std::initializer_list<int> sizes) {
    IconArt icon = PaintIcon(IconShape::Badge);
    for (int size : sizes) {
        Canvas picture;
        Mask coverage;
        ShrinkWithAlpha(icon.picture, icon.coverage, size, &picture, &coverage);
        if (!WritePngRgba(dir + "/velkaroshin-" + std::to_string(size) + ".png", picture, coverage))
            return 1;
    }
    return 0;
}

// --web-icons DIR: the web page's icons as palette PNGs (the service worker fetches them on
// every first visit): the manifest's badge at 192 and 512 pixels, and the icon on the whole
// square at 180, Apple's touch icon and the manifest's maskable one (a launcher cuts its
// shape; one file serves both, the two sizes being so near).
static int WriteWebIcons(const std::string &dir) {
    const IconArt badge = PaintIcon(IconShape::Badge), square = PaintIcon(IconShape::WholeSquare);
    const struct {
        const IconArt &icon;
        int size;
        const char *name;
    } files[] = {{badge, 192, "velkaroshin-192.png"},
                 {badge, 512, "velkaroshin-512.png"},
                 {square, 180, "velkaroshin-square-180.png"}};
    for (const auto &file : files) {
        Canvas picture;
        Mask coverage;
        ShrinkWithAlpha(file.icon.picture, file.icon.coverage, file.size, &picture, &coverage);
        if (!WritePngPalette(dir + "/" + file.name, picture, coverage)) return 1;
    }
    return 0;
}

// --share-picture FILE: the opening logo at Open Graph's 1200 x 630, opaque.
static int WriteSharePicture(const std::string &path) {
    const Canvas picture = PaintLogoAt(SharePictureWidth, SharePictureHeight);
    Mask opaque = MakeMask(picture.width, picture.height);
    for (float &v : opaque.values) v = 1;
    return WritePngPalette(path, picture, opaque) ? 0 : 1;
}

// --ico FILE: the icon of the Windows executables, at 16, 32, 48 and 256 pixels.
static int WriteWindowsIcon(const std::string &path) {
    IconArt icon = PaintIcon(IconShape::Badge);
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
    IconArt icon = PaintIcon(IconShape::Badge);
    Canvas picture;
    Mask coverage;
    ShrinkWithAlpha(icon.picture, icon.coverage, 64, &picture, &coverage);
    return WriteRawBgra(path, picture, coverage) ? 0 : 1;
}

int main(int argc, char **argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    const bool icons = mode == "--icons" || mode == "--web-icons" || mode == "--ico" ||
                       mode == "--window-icon" || mode == "--share-picture";
    if (argc != 2 && !icons) {
        std::fprintf(stderr,
                     "usage: velk-artmaker DIR | velk-artmaker --icons DIR | velk-artmaker "
                     "--web-icons DIR | "
                     "velk-artmaker --ico FILE | velk-artmaker --window-icon FILE | "
                     "velk-artmaker --share-picture FILE\n");
        return 2;
    }
    OpenArtFonts();
    if (mode == "--icons") return WriteIcons(argv[2], {48, 64, 128, 256});
    if (mode == "--web-icons") return WriteWebIcons(argv[2]);
    if (mode == "--share-picture") return WriteSharePicture(argv[2]);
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
