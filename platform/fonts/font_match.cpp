// font_match.cpp - a FreeType face opened for a fontconfig name.
#include "platform/fonts/font_match.h"

#include <fontconfig/fontconfig.h>

#include "platform/fonts/font_face.h"

// Resolves a name through fontconfig to a file, face index and family, then passes file and index
// to OpenFontFile to make the FreeType face. The first lookup starts fontconfig, which stays up
// between lookups until EndFontMatching; this flag lets that call do nothing when no lookup came
// before it.
static bool FontconfigStarted = false;  // FcInit was called; EndFontMatching ends it

// The file, face index within it and family that fontconfig picks for a name; false if none.
static bool MatchFontFile(const char *name, std::string *file, int *index, std::string *family) {
    if (!FcInit()) return false;
    FontconfigStarted = true;
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(name));
    if (!pattern) return false;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8 *path = nullptr;
    FcChar8 *matchedFamily = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    // Both strings point into match, so they are copied out before it is destroyed.
    if (found) {
        *file = reinterpret_cast<const char *>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
        family->clear();
        if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
            matchedFamily)
            *family = reinterpret_cast<const char *>(matchedFamily);
    }
    FcPatternDestroy(match);
    return found;
}

bool OpenMatchedFace(FT_Library library, const char *name, FT_Face *face, std::string *family) {
    std::string file, matchedFamily;
    int index = 0;
    if (!library || !name || !MatchFontFile(name, &file, &index, &matchedFamily)) return false;
    // Set before the file is opened, so family can be filled even when the call returns false.
    if (family) *family = matchedFamily;
    // Null bytes suit the build where FreeType reads the file itself; the Windows OpenFontFile
    // returns false for them.
    return OpenFontFile(library, file, index, face, nullptr);
}

void EndFontMatching() {
    if (!FontconfigStarted) return;
    FcFini();
    FontconfigStarted = false;
}
