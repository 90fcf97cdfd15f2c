// noise_hash.h - the tests' noise: a 32-bit integer hash, the same bits on every system, for
// screens and textures that differ from pixel to pixel and channel to channel.
#pragma once

#include <cstdint>

inline uint32_t Noise(uint32_t n) {
    n ^= n >> 15;
    n *= 0x2C1B3C6Du;
    n ^= n >> 12;
    n *= 0x297A2D39u;
    return n ^ (n >> 15);
}
