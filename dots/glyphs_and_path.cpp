// glyphs_and_path.cpp - the glyph cells and the scroll paths of the dot scrollers.
#include "dots/dots.h"

void RasteriseGlyphs() {}
void BuildScrollPath(int) {}
