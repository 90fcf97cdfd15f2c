// art_jobs.h - the art maker's jobs: every picture of assets/picture_list.h with its painter, painted and written as its BMP file.
//
// Shared by the maker's command (artmaker_main.cpp) and the web page's program, which paints
// the same pictures in the browser (web/content_maker.cpp).
#pragma once

#include <string>

#include "tools/artmaker/art_canvas.h"

struct PictureJob {
    int slot;
    const char *name;
    int width;
    int height;
    int bits;
    Canvas (*paint)();
};

// Every picture of the list, in the order the pictures are stored in the program.
extern const PictureJob PictureJobs[];
extern const int PictureJobCount;

// Paints one picture and writes its BMP file at path, at the bits the list gives; false (with
// a message) if the painter's size is not the list's or the file cannot be written. The
// fonts must be open (OpenArtFonts).
bool MakePictureFile(const PictureJob &job, const std::string &path);
