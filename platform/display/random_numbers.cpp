// random_numbers.cpp - RandomUpTo: PCG32 (a 64-bit linear congruential state, output
// permuted by an xorshift and a data-dependent rotation), seeded once from the backend's ticks.
#include "platform/display/display_internal.h"

static uint64_t RandomState = 0;
static int RandomSeeded = 0;

static uint32_t NextRandom() {
    uint64_t old = RandomState;
    RandomState = old * 6364136223846793005ull + 1442695040888963407ull;
    uint32_t shifted = uint32_t(((old >> 18) ^ old) >> 27);
    uint32_t rotation = uint32_t(old >> 59);
    return (shifted >> rotation) | (shifted << ((32 - rotation) & 31));
}

void SeedRandom(uint32_t seed) {
    RandomState = 0;
    NextRandom();
    RandomState += seed;
    NextRandom();
    RandomSeeded = 1;
}

int RandomUpTo(int n) {
    if (!RandomSeeded) {
        const PlatformBackend *backend = CurrentPlatformBackend();
        SeedRandom(backend->host.Ticks ? backend->host.Ticks() : 0);
    }
    if (n <= 0) {
        NextRandom();  // every call draws once, whatever n is
        return 0;
    }
    // Uniform over 0..n: reject the top values that would make the remainder uneven.
    uint64_t range = uint64_t(n) + 1;
    uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % range);
    uint64_t value;
    do value = NextRandom();
    while (value >= limit);
    return int(value % range);
}
