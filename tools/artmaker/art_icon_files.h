// art_icon_files.h - the art maker's icon files: a canvas and its coverage averaged down to an installed size and written as an RGBA PNG.
#pragma once

#include <string>

#include "tools/artmaker/art_canvas.h"

// A picture with an alpha channel, as an RGBA PNG file; alpha is the coverage mask of the
// same size (0 transparent, 1 opaque).
bool WritePngRgba(const std::string &path, const Canvas &canvas, const Mask &alpha);
// The canvas and its alpha averaged down to size x size (the source square and larger):
// every output pixel is the area-weighted mean of the source pixels it covers, colours
// weighted by their alpha so that transparent pixels lend no colour to the edges.
void ShrinkWithAlpha(const Canvas &canvas, const Mask &alpha, int size, Canvas *out, Mask *outAlpha);
