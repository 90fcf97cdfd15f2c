// art_text.h - the art maker's text: fonts found by fontconfig name, glyphs rendered by FreeType into masks.
#pragma once

#include "tools/artmaker/art_canvas.h"

// Opens a font by fontconfig pattern ("DejaVu Sans:bold"); the returned number names it.
// Only the family asked for will do: a font that cannot be found, or whose family
// fontconfig would replace by another, stops the maker with a message.
int OpenFont(const char *pattern);
// Width in pixels of the text at that pixel size (advance widths plus tracking).
int TextWidth(int font, int pixelSize, const char *text, int tracking = 0);
// Ascent above the baseline for the given size, in pixels (of the capital H).
int CapHeight(int font, int pixelSize);
// Draws the text's coverage into the mask, baseline at y, left edge at x.
void DrawText(Mask &mask, int font, int pixelSize, int x, int baseline, const char *text,
              int tracking = 0);
// Draws one character centred in the box (x0, y0)-(x1, y1) horizontally, baseline given.
void DrawGlyphCentred(Mask &mask, int font, int pixelSize, int x0, int x1, int baseline,
                      unsigned int code);
