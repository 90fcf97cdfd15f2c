// art_icon_files.h - the art maker's icon files: a canvas and its coverage averaged down to an installed size, written as an RGBA or palette PNG, a Windows icon file or raw pixels.
#pragma once

#include <string>
#include <vector>

#include "tools/artmaker/art_canvas.h"

// A picture with an alpha channel, as an RGBA PNG file; alpha is the coverage mask of the
// same size (0 transparent, 1 opaque).
bool WritePngRgba(const std::string &path, const Canvas &canvas, const Mask &alpha);
// The same picture as a palette PNG of up to 256 colours (median cut, refined), each with its
// alpha: for the web page's pictures, whose bytes every visit downloads. No dithering, which
// would cost more bytes than the colours it saves; the refinement keeps the steps between
// neighbouring colours below what the eye picks out at the picture's size.
bool WritePngPalette(const std::string &path, const Canvas &canvas, const Mask &alpha);
// The canvas and its alpha averaged down to size x size (the source square and larger):
// every output pixel is the area-weighted mean of the source pixels it covers, colours
// weighted by their alpha so that transparent pixels lend no colour to the edges.
void ShrinkWithAlpha(const Canvas &canvas, const Mask &alpha, int size, Canvas *out,
                     Mask *outAlpha);
// A Windows icon file holding square pictures with their alpha, smallest first: 32-bit
// images with a transparency mask up to 48 pixels, PNG images above.
bool WriteIco(const std::string &path, const std::vector<Canvas> &pictures,
              const std::vector<Mask> &alphas);
// The picture and its alpha as raw bytes: blue, green, red, alpha for each pixel, row by
// row from the top.
bool WriteRawBgra(const std::string &path, const Canvas &canvas, const Mask &alpha);
