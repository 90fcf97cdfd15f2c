// fonts.cpp - the display service's font slots: system fonts found through fontconfig
// (platform/fonts/font_match.h; on Windows in its fonts folder, else the DejaVu Sans file
// beside the program; in the web page that file in its data), opened by
// platform/fonts/font_face.h, rendered by FreeType, glyphs cached.
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/display/display_internal.h"
#include "platform/fonts/font_face.h"
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include "platform/fonts/font_match.h"
#else
#include "platform/base/text.h"
#include "platform/system/libraries.h"
#endif

struct CachedGlyph {
    bool rendered = false;
    std::vector<uint8_t> coverage;
    GlyphImage image = {nullptr, 0, 0, 0, 0, 0};
};

struct FontSlot {
    FT_Face face = nullptr;
    std::vector<unsigned char> file;  // the font file's bytes when the face reads from memory
    int ascender = 0;
    int descender = 0;
    CachedGlyph glyphs[256];
};

static FT_Library FreeTypeLibrary = nullptr;
static FontSlot *Fonts[SlotCount];

#if defined(_WIN32)

static bool FileExists(const std::wstring &path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The face's file as Windows lists its installed fonts ("Verdana (TrueType)" ->
// "verdana.ttf", a bare name lying in the fonts folder); else "<face>.ttf" in that folder.
// Where Windows lacks the face (as under Wine), the DejaVu Sans file beside the executable:
// the face fontconfig picks for it on Linux, so both builds draw the same glyphs.
static bool FindFontFile(const char *face, std::wstring *file) {
    wchar_t windows[MAX_PATH];
    UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    std::wstring fonts =
        length > 0 && length < MAX_PATH ? std::wstring(windows, length) + L"\\Fonts\\" : L"";
    std::wstring name = WideFromUtf8(face);
    wchar_t listed[MAX_PATH];
    DWORD size = sizeof listed;
    std::wstring value = name + L" (TrueType)";
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
                     value.c_str(), RRF_RT_REG_SZ, nullptr, listed, &size) == ERROR_SUCCESS) {
        std::wstring path = listed;
        bool bare = path.find_first_of(L"\\/:") == std::wstring::npos;
        if (bare) path = fonts + path;
        if ((!bare || !fonts.empty()) && FileExists(path)) {
            *file = path;
            return true;
        }
    }
    if (!fonts.empty() && FileExists(fonts + name + L".ttf")) {
        *file = fonts + name + L".ttf";
        return true;
    }
    std::wstring shipped = WideFromUtf8(ProgramFolder()) + L"DejaVuSans.ttf";
    if (!FileExists(shipped)) return false;
    *file = shipped;
    return true;
}

// The face for a face name, with the file's bytes it reads from; false if none.
static bool OpenFontFace(const char *face, FT_Face *ftFace, std::vector<unsigned char> *bytes) {
    std::wstring file;
    if (!FindFontFile(face, &file)) return false;
    return OpenFontFile(FreeTypeLibrary, file, 0, ftFace, bytes);
}

#elif defined(__EMSCRIPTEN__)

// The web page has no system fonts: every face is the DejaVu Sans file in the page's data,
// in the program's folder, the face fontconfig picks on Linux for the demo's faces.
static bool OpenFontFace(const char *, FT_Face *ftFace, std::vector<unsigned char> *bytes) {
    return OpenFontFile(FreeTypeLibrary, ProgramFolder() + "DejaVuSans.ttf", 0, ftFace, bytes);
}

#else

// The face fontconfig picks for a face name (a stand-in when the family is missing); false
// if none.
static bool OpenFontFace(const char *face, FT_Face *ftFace, std::vector<unsigned char> *) {
    return OpenMatchedFace(FreeTypeLibrary, face, ftFace, nullptr);
}

#endif

int LoadSystemFont(int slot, const char *face, int points) {
    if (!SlotInRange(slot)) return 0;
    ReleaseFont(slot);
    if (!face || !*face || points <= 0 || points > 1000) return 0;
    if (!FreeTypeLibrary && FT_Init_FreeType(&FreeTypeLibrary) != 0) {
        FreeTypeLibrary = nullptr;
        return 0;
    }
    FT_Face ftFace = nullptr;
    std::vector<unsigned char> bytes;
    if (!OpenFontFace(face, &ftFace, &bytes)) return 0;
    // Points at 96 dots per inch, rounded: 22 pt -> 29 px. As with a font asked for by
    // character height, that many pixels make the em square.
    int pixels = int(std::lround(points * 96.0 / 72.0));
    if (FT_Set_Pixel_Sizes(ftFace, 0, FT_UInt(pixels)) != 0) {
        FT_Done_Face(ftFace);
        return 0;
    }
    FontSlot *font = new FontSlot;
    font->face = ftFace;
    font->file = std::move(bytes);  // the same bytes, moved: the face keeps reading them
    // Size metrics are 26.6 fixed point; the cell top lies one ascender above the baseline.
    font->ascender = int((ftFace->size->metrics.ascender + 32) >> 6);
    font->descender = int((-ftFace->size->metrics.descender + 32) >> 6);
    Fonts[slot] = font;
    return 1;
}

void ReleaseFont(int slot) {
    if (!SlotInRange(slot) || !Fonts[slot]) return;
    FT_Done_Face(Fonts[slot]->face);
    delete Fonts[slot];
    Fonts[slot] = nullptr;
}

void ReleaseAllFonts() {
    for (int slot = 0; slot < SlotCount; ++slot) ReleaseFont(slot);
    if (FreeTypeLibrary) {
        FT_Done_FreeType(FreeTypeLibrary);
        FreeTypeLibrary = nullptr;
    }
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    EndFontMatching();  // fontconfig's configuration and caches, kept since the first lookup
#endif
}

int FontAscender(int font) {
    if (!SlotInRange(font) || !Fonts[font]) return -1;
    return Fonts[font]->ascender;
}

int FontCellHeight(int font) {
    if (!SlotInRange(font) || !Fonts[font]) return 0;
    return Fonts[font]->ascender + Fonts[font]->descender;
}

const GlyphImage *FontGlyph(int font, unsigned char code) {
    if (!SlotInRange(font) || !Fonts[font]) return nullptr;
    FontSlot &slot = *Fonts[font];
    CachedGlyph &glyph = slot.glyphs[code];
    if (glyph.rendered) return &glyph.image;
    glyph.rendered = true;
    // Text bytes are Latin-1, so a byte is its own Unicode code point. An antialiased
    // 8-bit coverage bitmap is rendered; a character the font lacks draws nothing but
    // still advances.
    FT_Face face = slot.face;
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) == 0 &&
        face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY &&
        face->glyph->bitmap.pitch >= int(face->glyph->bitmap.width)) {
        const FT_Bitmap &bitmap = face->glyph->bitmap;
        int width = int(bitmap.width), height = int(bitmap.rows);
        glyph.coverage.resize(size_t(width) * height);
        for (int row = 0; row < height; ++row)
            std::memcpy(glyph.coverage.data() + size_t(row) * width,
                        bitmap.buffer + int64_t(row) * bitmap.pitch, size_t(width));
        glyph.image.width = width;
        glyph.image.height = height;
        glyph.image.left = face->glyph->bitmap_left;
        glyph.image.top = face->glyph->bitmap_top;
        glyph.image.advance = int((face->glyph->advance.x + 32) >> 6);
    } else if (FT_Load_Char(face, code, FT_LOAD_DEFAULT) == 0) {
        glyph.image.advance = int((face->glyph->advance.x + 32) >> 6);
    }
    glyph.image.coverage = glyph.coverage.data();
    return &glyph.image;
}
