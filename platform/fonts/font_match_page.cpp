// font_match_page.cpp - the web page's stand-in for the fontconfig lookup: the few names the art maker asks for, as the font files of the page's data.
//
// The page has no fontconfig. The art maker asks for two faces, which fontconfig finds on
// Linux as DejaVu's bold files; the page's data carries those files (cut down to the glyphs
// the painters draw, web/CMakeLists.txt) under /fonts. Any other name finds nothing.
#include <cstring>

#include "platform/fonts/font_face.h"
#include "platform/fonts/font_match.h"

namespace {

struct PageFont {
    const char *name;    // as the art maker asks for it
    const char *family;  // what fontconfig answers for it
    const char *file;    // in the page's data
};

const PageFont PageFonts[] = {
    {"DejaVu Sans:bold", "DejaVu Sans", "/fonts/DejaVuSans-Bold.ttf"},
    {"DejaVu Serif:bold", "DejaVu Serif", "/fonts/DejaVuSerif-Bold.ttf"},
};

}  // namespace

bool OpenMatchedFace(FT_Library library, const char *name, FT_Face *face, std::string *family) {
    if (!library || !name) return false;
    for (const PageFont &font : PageFonts) {
        if (std::strcmp(font.name, name) != 0) continue;
        if (family) *family = font.family;
        return OpenFontFile(library, font.file, 0, face, nullptr);
    }
    return false;
}

void EndFontMatching() {}
