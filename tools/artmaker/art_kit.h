// art_kit.h - the art maker's drawing kit: its six headers, one per job, for the painters to
// include at once.
//
// Everything in the kit is deterministic: the same calls give the same bytes on every run,
// so the build can paint the pictures afresh whenever the maker changes.
//   art_colour   colours, ramps, bytes          art_mask      soft-edged shapes, blur, growth
//   art_noise    hashed noise, random series    art_lighting  raised, lit, styled shapes
//   art_canvas   canvases, masks, painting      art_text      fonts and glyphs into masks
// Not in the kit: the three that write the maker's files, which the maker's entry includes
// itself: art_bmp (the carried pictures' BMP files), art_icon_files (the icons) and
// carried_pictures_asm (the assembler file that carries them); art_files is the bytes and
// file writing the first two share.
#pragma once

#include "tools/artmaker/art_canvas.h"
#include "tools/artmaker/art_colour.h"
#include "tools/artmaker/art_lighting.h"
#include "tools/artmaker/art_mask.h"
#include "tools/artmaker/art_noise.h"
#include "tools/artmaker/art_text.h"
