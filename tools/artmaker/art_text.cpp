// art_text.cpp - the art maker's text: fonts opened by fontconfig name, glyphs rendered by FreeType into masks.
#include "tools/artmaker/art_text.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/fonts/font_match.h"

// Text is measured and drawn through faces that stay open until the program exits. OpenFont starts
// FreeType on its first call and hands out positions in FontFaces as font numbers, so faces are
// only ever appended while the maker runs. The other calls go through FaceAt, which sets the size
// anew because one face serves every size. Each character is then loaded into the face's single
// glyph slot, where it is measured or stamped before the next load replaces it.
static FT_Library FontLibrary = nullptr;
static std::vector<FT_Face> FontFaces;

// At exit, however the maker ends: the faces, FreeType and fontconfig's caches.
static void CloseFonts() {
    // FT_Done_FreeType also destroys any face still open, so the faces are released before the
    // library.
    for (FT_Face face : FontFaces) FT_Done_Face(face);
    FontFaces.clear();
    FT_Done_FreeType(FontLibrary);
    FontLibrary = nullptr;
    EndFontMatching();
}

int OpenFont(const char *pattern) {
    if (FontLibrary == nullptr) {
        if (FT_Init_FreeType(&FontLibrary) != 0) {
            std::fprintf(stderr, "artmaker: FreeType could not start\n");
            std::exit(1);
        }
        // Registered once, only after FreeType has started; the exit for a missing font below runs
        // it too.
        std::atexit(CloseFonts);
    }
    // Only the family asked for will do: a substitute would change every picture.
    std::string wanted(pattern);
    // "DejaVu Sans:bold" becomes "DejaVu Sans"; a pattern without a colon is kept whole.
    wanted = wanted.substr(0, wanted.find(':'));
    std::string family;
    FT_Face face = nullptr;
    bool opened = OpenMatchedFace(FontLibrary, pattern, &face, &family);
    if (!opened || family != wanted) {
        // This face is not yet in FontFaces, so CloseFonts would not release it.
        if (opened) FT_Done_Face(face);
        std::fprintf(stderr, "artmaker: no font for \"%s\" (install fonts-dejavu-core)\n", pattern);
        std::exit(1);
    }
    FontFaces.push_back(face);
    return static_cast<int>(FontFaces.size()) - 1;
}

static FT_Face FaceAt(int font, int pixelSize) {
    FT_Face face = FontFaces.at(static_cast<size_t>(font));
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    return face;
}

int TextWidth(int font, int pixelSize, const char *text, int tracking) {
    FT_Face face = FaceAt(font, pixelSize);
    int width = 0;
    for (const char *p = text; *p; p++) {
        if (FT_Load_Char(face, static_cast<unsigned char>(*p), FT_LOAD_DEFAULT) != 0) continue;
        // Advances are in 64ths of a pixel. Tracking goes between characters, not after the last:
        // three advances of 10 with tracking 2 give 34.
        width += static_cast<int>(face->glyph->advance.x >> 6) + (p[1] ? tracking : 0);
    }
    return width;
}

int CapHeight(int font, int pixelSize) {
    FT_Face face = FaceAt(font, pixelSize);
    if (FT_Load_Char(face, 'H', FT_LOAD_DEFAULT) != 0) return pixelSize * 7 / 10;
    return static_cast<int>(face->glyph->metrics.horiBearingY >> 6);
}

// Renders one loaded glyph's coverage into the mask with its origin at (penX, baseline).
static void StampGlyph(Mask &mask, FT_Face face, int penX, int baseline) {
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap &bm = face->glyph->bitmap;
    int left = penX + face->glyph->bitmap_left;
    // bitmap_top counts upward from the baseline while mask rows count downward, hence the
    // subtraction: baseline 64 and bitmap_top 40 start at row 24.
    int top = baseline - face->glyph->bitmap_top;
    for (unsigned int row = 0; row < bm.rows; row++)
        for (unsigned int col = 0; col < bm.width; col++) {
            int x = left + static_cast<int>(col), y = top + static_cast<int>(row);
            if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) continue;
            // Rows are pitch bytes apart, which can be more than the width.
            float v = bm.buffer[row * static_cast<unsigned int>(bm.pitch) + col] / 255.0f;
            float &m = ValueAt(mask, x, y);
            if (v > m) m = v;
        }
}

void DrawText(Mask &mask, int font, int pixelSize, int x, int baseline, const char *text,
              int tracking) {
    FT_Face face = FaceAt(font, pixelSize);
    int pen = x;
    for (const char *p = text; *p; p++) {
        if (FT_Load_Char(face, static_cast<unsigned char>(*p), FT_LOAD_DEFAULT) != 0) continue;
        StampGlyph(mask, face, pen, baseline);
        // The same whole-pixel advance as in TextWidth, so text placed by its measured width ends
        // where expected.
        pen += static_cast<int>(face->glyph->advance.x >> 6) + tracking;
    }
}

void DrawGlyphCentred(Mask &mask, int font, int pixelSize, int x0, int x1, int baseline,
                      unsigned int code) {
    FT_Face face = FaceAt(font, pixelSize);
    if (FT_Load_Char(face, code, FT_LOAD_DEFAULT) != 0) return;
    // Centre the inked part of the glyph, not its advance box.
    int inkLeft = static_cast<int>(face->glyph->metrics.horiBearingX >> 6);
    int inkWidth = static_cast<int>(face->glyph->metrics.width >> 6);
    // For a box from 48 to 96, ink 20 wide and a left bearing of 2, the pen is 48 + 14 - 2 = 60;
    // the ink then covers 62 to 82, with 14 pixels free on each side.
    int pen = x0 + ((x1 - x0) - inkWidth) / 2 - inkLeft;
    StampGlyph(mask, face, pen, baseline);
}
