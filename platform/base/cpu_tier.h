// cpu_tier.h - which tier of the drawing code runs (plain, SSE2, AVX2): what the CPU has, held down by VELK_SIMD.
//
// The one place that asks the CPU what it has. Header only, so the engine library, which
// is loaded on its own and links nothing of the platform, uses the very same choice.
//
// The quad code (platform/draw_quad*.cpp) and the engine's rasteriser (engine/raster*.cpp)
// each have a plain tier, which any compiler builds, and on x86-64 an SSE2 tier (every
// x86-64 has SSE2) and an AVX2 tier, compiled per procedure with VELK_AVX2 and run only
// where the CPU has AVX2. All tiers draw the same pixels, bit for bit.
//
// VELK_SIMD in the environment holds the drawing code to a narrower tier than the CPU
// allows: "plain", "sse2" or "avx2" (unset, or any other value: the widest the CPU has).
// It is read when the program starts (the quad code, draw_quad.cpp) and when the engine
// starts (ChooseSpans); it never changes what is drawn, only how fast. The sine and cosine
// (float_trig.cpp) are not drawing code: their fused form is chosen by the CPU alone,
// because it decides their results.
//
// On a target without x86 (WebAssembly, arm64) every choice below is the plain tier, and
// neither an x86 builtin nor an x86 intrinsic header is left in the build.
#pragma once

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) && defined(__SSE2__)
// The SSE2 and AVX2 tiers are compiled (x86-64 with GCC or clang).
#define VELK_X86_TIERS 1
// A procedure compiled for AVX2, called only where the CPU has it (GCC and clang alike).
#define VELK_AVX2 __attribute__((target("avx2")))
#else
#define VELK_X86_TIERS 0
#endif

// Tiers in order of width: a wider one may run only where the CPU has it.
enum CodeTier { PlainTier = 0, Sse2Tier = 1, Avx2Tier = 2 };

// The widest tier this CPU runs.
inline CodeTier CpuTier() {
#if VELK_X86_TIERS
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? Avx2Tier : Sse2Tier;
#else
    return PlainTier;
#endif
}

// True where the CPU has both FMA and AVX2 (glibc's float sine and cosine fuse there).
inline bool CpuHasFmaAndAvx2() {
#if VELK_X86_TIERS
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// The widest tier VELK_SIMD allows (Avx2Tier when it is unset or says nothing known).
inline CodeTier AllowedTier() {
    const char *value = std::getenv("VELK_SIMD");
    if (value == nullptr) return Avx2Tier;
    if (std::strcmp(value, "plain") == 0) return PlainTier;
    if (std::strcmp(value, "sse2") == 0) return Sse2Tier;
    return Avx2Tier;
}

// The tier the drawing code uses: the CPU's widest, held down by VELK_SIMD.
inline CodeTier ChooseCodeTier() {
    CodeTier cpu = CpuTier(), allowed = AllowedTier();
    return allowed < cpu ? allowed : cpu;
}
