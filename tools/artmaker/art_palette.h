// art_palette.h - a picture's colours cut down to a palette of up to 256: median cut, and rounds of nearest-entry means that refine it.
//
// Colours are 0xAARRGGBB words (alpha 0 where a picture has none); the distance between two
// is the sum of the squares of their four channels' differences.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Median cut: boxes of colours (one a pixel) are split at the median of their widest channel,
// the widest spread weighted by the box's size first, until there are slots boxes or none
// can be split; each box's mean becomes an entry, in the order the boxes were made.
std::vector<uint32_t> MedianCutPalette(std::vector<uint32_t> colours, int slots);
// The first of the palette's entries from index from on that lies nearest to colour; 0 when
// there is none.
size_t NearestEntry(uint32_t colour, const std::vector<uint32_t> &palette, size_t from);
// Rounds of refinement: every entry moves to the mean of the pixels that have it as their
// nearest (an entry no pixel takes stays), which brings the palette closer to the picture.
void RefinePalette(const std::vector<uint32_t> &pixels, int rounds, std::vector<uint32_t> *palette);
