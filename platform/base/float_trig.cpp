// float_trig.cpp - sine and cosine of floats, computed in double the way glibc does (its
// code comes from Arm's optimized-routines, MIT licence): the argument is reduced to
// [-pi/4, pi/4] around a multiple n of pi/2 (through the bits of 2/pi above 120), and a
// short sine or cosine polynomial in double gives the result, rounded once to float.
#include "platform/base/float_trig.h"

#include <cstdint>
#include <cstring>

#include "platform/base/cpu_tier.h"

// Every step below is inlined into its caller, so the fused form is compiled with FMA
// instructions and never calls a C library's fma.
#define TRIG_STEP __attribute__((always_inline)) inline

namespace {

// One table per pair of quadrants: the cosine coefficients change sign for n & 2.
struct TrigTable {
    double sign[4];     // the sine's sign in quadrants 0..3
    double hpiInverse;  // 2 / pi * 2^24
    double hpi;         // pi / 2
    double c0, c1, s1, c2, s2, c3, s3, c4;
};

const TrigTable Tables[2] = {
    {{1.0, -1.0, -1.0, 1.0},
     0x1.45f306dc9c883p+23,
     0x1.921fb54442d18p+0,
     0x1p+0,
     -0x1.ffffffd0c621cp-2,
     -0x1.555545995a603p-3,
     0x1.55553e1068f19p-5,
     0x1.1107605230bc4p-7,
     -0x1.6c087e89a359dp-10,
     -0x1.994eb3774cf24p-13,
     0x1.99343027bf8c3p-16},
    {{1.0, -1.0, -1.0, 1.0},
     0x1.45f306dc9c883p+23,
     0x1.921fb54442d18p+0,
     -0x1p+0,
     0x1.ffffffd0c621cp-2,
     -0x1.555545995a603p-3,
     -0x1.55553e1068f19p-5,
     0x1.1107605230bc4p-7,
     0x1.6c087e89a359dp-10,
     -0x1.994eb3774cf24p-13,
     -0x1.99343027bf8c3p-16},
};

// The bits of 2/pi, overlapping by a byte, for arguments of 120 and above.
const uint32_t InversePio4[24] = {
    0xa2,       0xa2f9,     0xa2f983,   0xa2f9836e, 0xf9836e4e, 0x836e4e44, 0x6e4e4415, 0x4e441529,
    0x441529fc, 0x1529fc27, 0x29fc2757, 0xfc2757d1, 0x2757d1f5, 0x57d1f534, 0xd1f534dd, 0xf534ddc0,
    0x34ddc0db, 0xddc0db62, 0xc0db6295, 0xdb629599, 0x6295993c, 0x95993c43, 0x993c4390, 0x3c439041,
};
constexpr double Pi63 = 0x1.921fb54442d18p-62;  // pi / 2^62

uint32_t BitsOf(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// The top 12 bits of |x| without the sign: enough to place it among the ranges below.
uint32_t AbsTop12(float x) { return (BitsOf(x) >> 20) & 0x7ff; }

// x - n * pi/2 for |x| < 120, with n the nearest multiple.
template <bool Fused>
TRIG_STEP double ReduceFast(double x, const TrigTable &t, int *n) {
    double r = x * t.hpiInverse;
    *n = (static_cast<int32_t>(r) + 0x800000) >> 24;
    if constexpr (Fused) return __builtin_fma(-static_cast<double>(*n), t.hpi, x);
    return x - *n * t.hpi;
}

// The same for large arguments, in integers over 2/pi; exact enough for any float.
TRIG_STEP double ReduceLarge(uint32_t xi, int *np) {
    const uint32_t *arr = &InversePio4[(xi >> 26) & 15];
    int shift = (xi >> 23) & 7;
    xi = (xi & 0xffffff) | 0x800000;
    xi <<= shift;
    uint64_t res0 = xi * arr[0];
    uint64_t res1 = static_cast<uint64_t>(xi) * arr[4];
    uint64_t res2 = static_cast<uint64_t>(xi) * arr[8];
    res0 = (res2 >> 32) | (res0 << 32);
    res0 += res1;
    uint64_t n = (res0 + (uint64_t(1) << 61)) >> 62;
    res0 -= n << 62;
    *np = static_cast<int>(n);
    return static_cast<double>(static_cast<int64_t>(res0)) * Pi63;
}

// The sine polynomial (n even) or the cosine polynomial (n odd) at the reduced x.
template <bool Fused>
TRIG_STEP float Polynomial(double x, double x2, const TrigTable &t, int n) {
    if ((n & 1) == 0) {
        double x3 = x * x2;
        double x5 = x3 * x2;
        if constexpr (Fused) {
            double s1 = __builtin_fma(x2, t.s3, t.s2);
            double s = __builtin_fma(x3, t.s1, x);
            return static_cast<float>(__builtin_fma(x5, s1, s));
        }
        double s1 = t.s2 + x2 * t.s3;
        double s = x + x3 * t.s1;
        return static_cast<float>(s + x5 * s1);
    }
    double x4 = x2 * x2;
    double x6 = x4 * x2;
    if constexpr (Fused) {
        double c2 = __builtin_fma(x2, t.c4, t.c3);
        double c1 = __builtin_fma(x2, t.c1, t.c0);
        double c = __builtin_fma(x4, t.c2, c1);
        return static_cast<float>(__builtin_fma(x6, c2, c));
    }
    double c2 = t.c3 + x2 * t.c4;
    double c1 = t.c0 + x2 * t.c1;
    double c = c1 + x4 * t.c2;
    return static_cast<float>(c + x6 * c2);
}

// cosine: false for the sine. n ^ 1 turns the sine's quadrant into the cosine's.
template <bool Fused>
TRIG_STEP float SineOrCosine(float y, bool cosine) {
    double x = y;
    uint32_t top = AbsTop12(y);
    if (top < AbsTop12(0x1.921fb6p-1f)) {  // |y| < pi/4: no reduction
        if (top < AbsTop12(0x1p-12f)) return cosine ? 1.0f : y;
        return Polynomial<Fused>(x, x * x, Tables[0], cosine ? 1 : 0);
    }
    int n = 0;
    int quadrant = 0;
    if (top < AbsTop12(120.0f)) {
        x = ReduceFast<Fused>(x, Tables[0], &n);
        quadrant = n;
    } else if (top < AbsTop12(__builtin_inff())) {
        uint32_t xi = BitsOf(y);
        x = ReduceLarge(xi, &n);
        quadrant = n + static_cast<int>(xi >> 31);  // the large reduction works on |y|
    } else {
        return y - y;  // infinity or NaN
    }
    const TrigTable &t = Tables[(quadrant & 2) != 0 ? 1 : 0];
    if (cosine) return Polynomial<Fused>(x * t.sign[quadrant & 3], x * x, t, n ^ 1);
    return Polynomial<Fused>(x * t.sign[quadrant & 3], x * x, t, n);
}

#if VELK_X86_TIERS
__attribute__((target("fma,avx2"))) float FusedSineOrCosine(float y, bool cosine) {
    return SineOrCosine<true>(y, cosine);
}
#endif

// glibc takes the fused form where the CPU has both FMA and AVX2. That follows the CPU
// alone, never VELK_SIMD: it decides the bits of the results, not how fast they come.
// WebAssembly has no fused instruction, but its C library's fma is exactly rounded, the
// same bits: the web page takes the fused form, so it draws what Linux on any x86-64 with
// FMA and AVX2 draws. Other systems without x86: plain products and sums.
float SineOrCosineAsGlibc(float y, bool cosine) {
#if VELK_X86_TIERS
    static const bool fused = CpuHasFmaAndAvx2();
    if (fused) return FusedSineOrCosine(y, cosine);
    return SineOrCosine<false>(y, cosine);
#elif defined(__wasm__)
    return SineOrCosine<true>(y, cosine);
#else
    return SineOrCosine<false>(y, cosine);
#endif
}

}  // namespace

float FloatSine(float x) { return SineOrCosineAsGlibc(x, false); }

float FloatCosine(float x) { return SineOrCosineAsGlibc(x, true); }
