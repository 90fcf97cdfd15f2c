// png_writer.h - PNG files written through libpng, for the tools: the headless runner's frames and the art maker's icons.
//
// Each call writes one whole file. False when the arguments describe no picture or the
// file cannot be written; nothing is printed, the caller says what failed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 8-bit pixels, rows top first and packed (width * channels bytes a row): channels 1 for
// grey (or any bytes kept as they are), 3 for red, green, blue; 4 for red, green, blue,
// alpha (0 transparent, 255 opaque).
bool WritePngFile(const std::string &path, const uint8_t *bytes, int width, int height,
                  int channels);
// The same PNG file's bytes in memory (for files that hold PNG images, such as icons).
bool EncodePng(const uint8_t *bytes, int width, int height, int channels,
               std::vector<uint8_t> *png);

// A palette picture: one byte a pixel, rows top first and packed, each an index into the
// palette of count entries (1 to 256), given as red, green, blue, alpha bytes; the alpha goes
// into the file only when some entry is not opaque. False also when an index lies past the
// palette.
bool WritePngPaletteFile(const std::string &path, const uint8_t *indices, int width, int height,
                         const uint8_t *paletteRgba, int count);

// Pixels as the display keeps them (in memory blue, green, red, fourth byte), pitch pixels
// from one row to the next, written as an RGB PNG; the fourth byte is left out.
bool WritePngPixels(const std::string &path, const uint32_t *pixels, int width, int height,
                    int pitch);
