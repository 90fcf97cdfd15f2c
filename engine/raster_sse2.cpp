// raster_sse2.cpp - the SSE2 tier of the rasteriser: spans four pixels at a time (raster_sse2.h), planes four attributes at a time.
#include "engine/raster_sse2.h"

#if VELK_X86_TIERS

void DrawRowsSse2(const PreparedTriangle &t, const RasterTarget &target) { DrawRows(t, target, WideSpan(t)); }

// SolvePlanesPlain four attributes at a time, each lane with the plain tier's operations.
void SolvePlanesSse2(const PlaneCorners &c, PreparedTriangle &t) {
    // (Built in registers: vectors loaded from just-stored floats would wait for them.)
    auto depthPlane = [&c](const ScreenVertex &s) {
        return _mm_setr_ps(s.iw, s.uw * c.uScale, s.vw * c.vScale, 0.0f);
    };
    auto lightPlane = [](const ScreenVertex &s) {
        return _mm_setr_ps(s.b * LightOne, s.g * LightOne, s.r * LightOne, 0.0f);
    };
    const __m128 corners[2][3] = {{depthPlane(*c.corner[0]), depthPlane(*c.corner[1]), depthPlane(*c.corner[2])},
                                  {lightPlane(*c.corner[0]), lightPlane(*c.corner[1]), lightPlane(*c.corner[2])}};
    for (int g = 0; g < 2; ++g) {
        const __m128 a0 = corners[g][0];
        const __m128 d1 = _mm_sub_ps(corners[g][1], a0), d2 = _mm_sub_ps(corners[g][2], a0);
        const __m128 inverse = _mm_set1_ps(c.inverseArea);
        _mm_store_ps(t.atTop[g], a0);
        _mm_store_ps(t.dx[g], _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(d1, _mm_set1_ps(c.ey2)), _mm_mul_ps(d2, _mm_set1_ps(c.ey1))),
                                         inverse));
        _mm_store_ps(t.dy[g], _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(d2, _mm_set1_ps(c.ex1)), _mm_mul_ps(d1, _mm_set1_ps(c.ex2))),
                                         inverse));
    }
}

#endif
