// art_noise.cpp - the art maker's noise: hashed lattice values, fractal sums and a random series.
#include "tools/artmaker/art_noise.h"

#include <cmath>

// An integer hash with good mixing (a variant of the murmur finaliser).
static uint32_t MixBits(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

float HashNoise(int x, int y, int seed) {
    uint32_t h = MixBits(static_cast<uint32_t>(x) * 0x9e3779b1U ^
                         MixBits(static_cast<uint32_t>(y) * 0x85ebca77U ^
                                 static_cast<uint32_t>(seed) * 0xc2b2ae3dU));
    return (h >> 8) / 16777215.0f;
}

float ValueNoise(float x, float y, int seed) {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    // Smooth the lattice weights so the noise has no visible creases.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    float a = HashNoise(ix, iy, seed), b = HashNoise(ix + 1, iy, seed);
    float c = HashNoise(ix, iy + 1, seed), d = HashNoise(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float FractalNoise(float x, float y, int octaves, int seed) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int o = 0; o < octaves; o++) {
        sum += ValueNoise(x, y, seed + o * 101) * weight;
        total += weight;
        x *= 2.0f;
        y *= 2.0f;
        weight *= 0.5f;
    }
    return sum / total;
}

float NextRandom(RandomSeries &series) {
    series.state = series.state * 1664525U + 1013904223U;
    return MixBits(series.state) / 4294967295.0f;
}
