// art_noise.h - the art maker's noise: hashed lattice values and a small random series, with no state kept between calls.
//
// Nothing here depends on the run, so the pictures are the same on every run.
#pragma once

#include <cstdint>

// 0..1 for a lattice point.
float HashNoise(int x, int y, int seed);
// Smooth value noise, 0..1.
float ValueNoise(float x, float y, int seed);
// Fractal sum of value noise, 0..1; octaves halve in size and weight.
float FractalNoise(float x, float y, int octaves, int seed);
// A small deterministic random sequence (for stars, sparks and the like).
struct RandomSeries {
    uint32_t state;
};
float NextRandom(RandomSeries &series);  // 0..1
