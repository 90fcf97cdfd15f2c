// art_bmp.h - the art maker's BMP files: canvases written as complete 24-, 32- or 8-bit BMP files, the 8-bit ones with a median-cut palette.
#pragma once

#include <string>

#include "tools/artmaker/art_canvas.h"

// Writes a complete BMP file: 24 or 32 bits (fourth byte 0), bottom row first.
bool WriteBmp24(const std::string &path, const Canvas &canvas);
bool WriteBmp32(const std::string &path, const Canvas &canvas);
// An 8-bit picture with a palette of up to 256 colours made by median cut. When fixed is
// given, palette entry 0 is that exact colour and every pixel that has exactly that colour
// (after rounding to bytes) uses it.
bool WriteBmp8(const std::string &path, const Canvas &canvas, const Rgb *fixed);
