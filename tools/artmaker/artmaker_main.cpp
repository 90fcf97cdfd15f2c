// artmaker_main.cpp - paints every carried picture and writes it as DIR/picture-NN.bmp, or the icons.
//
// Usage: velk-artmaker DIR. Run by the build; the output is the same bytes on every run.
// velk-artmaker --icons DIR writes the program's icon instead (paint_icon.cpp); --ico FILE
// writes it as a Windows icon file, --window-icon FILE as the raw pixels of the window's icon.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/artmaker/art_pictures.h"

struct PictureJob {
    int slot;
    int bits;
    Canvas (*paint)();
};

// In the order the pictures are stored in the program.
static const PictureJob PictureJobs[] = {
    {1, 24, PaintLogo},          {2, 24, PaintBand},
    {4, 24, PaintCover},         {3, 24, PaintCurtain},
    {11, 8, PaintTilesA},        {12, 8, PaintTilesB},
    {13, 8, PaintTilesC},        {14, 8, PaintTilesD},
    {16, 24, PaintSpinOverlay},  {17, 24, PaintFrame},
    {18, 24, PaintCubeFace},     {19, 24, PaintWaveSurface},
    {35, 8, PaintDotSource},     {36, 8, PaintDotLogo},
    {42, 24, PaintFontStrip},    {44, 24, PaintCreditsBackground},
    {45, 24, PaintCreditsPortrait}, {47, 32, PaintTitleDot},
    {48, 24, PaintGreetDot},     {49, 24, PaintGreetPicture},
    {50, 24, PaintClosing},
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
        if (!WritePngRgba(dir + "/velkaroshin-" + std::to_string(size) + ".png", picture, coverage)) return 1;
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
    const bool icons = mode == "--icons" || mode == "--ico" || mode == "--window-icon";
    if (argc != 2 && !icons) {
        std::fprintf(stderr, "usage: velk-artmaker DIR | velk-artmaker --icons DIR | velk-artmaker --ico FILE | "
                             "velk-artmaker --window-icon FILE\n");
        return 2;
    }
    OpenArtFonts();
    if (mode == "--icons") return WriteIcons(argv[2]);
    if (mode == "--ico") return WriteWindowsIcon(argv[2]);
    if (mode == "--window-icon") return WriteWindowIcon(argv[2]);
    std::string dir = argv[1];
    for (const PictureJob &job : PictureJobs) {
        Canvas canvas = job.paint();
        char name[32];
        std::snprintf(name, sizeof name, "/picture-%02d.bmp", job.slot);
        std::string path = dir + name;
        bool ok = false;
        if (job.bits == 24) {
            ok = WriteBmp24(path, canvas);
        } else if (job.bits == 32) {
            ok = WriteBmp32(path, canvas);
        } else {
            // Tile strip A keeps its pure black and strips B to D their dark violet exactly.
            Rgb black = {0, 0, 0};
            Rgb violet = TileBackgroundColour();
            const Rgb *fixed = nullptr;
            if (job.slot == 11) fixed = &black;
            if (job.slot >= 12 && job.slot <= 14) fixed = &violet;
            ok = WriteBmp8(path, canvas, fixed);
        }
        if (!ok) return 1;
    }
    return 0;
}
