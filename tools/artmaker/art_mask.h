// art_mask.h - the art maker's shapes drawn into masks with soft edges, and the masks' arithmetic, blur and growth.
#pragma once

#include <vector>

#include "tools/artmaker/art_canvas.h"

// Anti-aliased shapes drawn into masks (the larger coverage wins).
void MaskDisc(Mask &mask, float cx, float cy, float radius);
void MaskRoundRect(Mask &mask, float x0, float y0, float x1, float y1, float radius);
void MaskRing(Mask &mask, float cx, float cy, float innerRadius, float outerRadius);
// Convex polygon, points in order.
void MaskPolygon(Mask &mask, const std::vector<float> &xy);
// a * (1 - b), clamped.
Mask SubtractMask(const Mask &a, const Mask &b);
// Box blur repeated three times, close to a gaussian of that radius.
Mask BlurMask(const Mask &mask, int radius);
// Grows the shape by radius pixels (round pen).
Mask GrowMask(const Mask &mask, int radius);
