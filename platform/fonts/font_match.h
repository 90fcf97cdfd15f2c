// font_match.h - a FreeType face opened for a fontconfig name: the one font lookup of the display service's fonts and the art maker.
//
// Its own small library (velk_font_match, fontconfig and FreeType only), so the art maker
// shares it without the display service. Not on Windows: there the display service finds
// its fonts in the system's fonts folder.
#pragma once

#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

// Opens, in the given FreeType library, the face that fontconfig picks for a name such as
// "Verdana" or "DejaVu Sans:bold"; false if it picks none or the face does not open.
// fontconfig picks a stand-in when the named family is missing; family, when given,
// receives the family of the face picked, so a caller that must have the named family
// can tell.
bool OpenMatchedFace(FT_Library library, const char *name, FT_Face *face, std::string *family);

// Ends fontconfig's configuration and caches, kept since the first lookup; nothing if
// there was none. A later lookup starts them again.
void EndFontMatching();
