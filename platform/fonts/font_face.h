// font_face.h - a FreeType face opened from a font file: the one place a font face is opened,
// for the display service's fonts, the fontconfig lookup and so the art maker.
//
// Its own small library (velk_font_face, FreeType only). On Windows the file is read whole
// through its wide name (FreeType's own file access takes only the narrow code page) and the
// face reads from those bytes; elsewhere FreeType reads the file itself.
#pragma once

#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

// Opens face number index of the font file at path (UTF-8) in the given FreeType library;
// false when the file cannot be read or holds no such face. Where the face reads from
// memory, bytes receive the file and must outlive the face (moving the vector keeps its
// bytes where they are); elsewhere bytes stay empty.
bool OpenFontFile(FT_Library library, const std::string &path, int index, FT_Face *face,
                  std::vector<unsigned char> *bytes);
#if defined(_WIN32)
// The same for a path in Windows' wide characters.
bool OpenFontFile(FT_Library library, const std::wstring &path, int index, FT_Face *face,
                  std::vector<unsigned char> *bytes);
#endif
