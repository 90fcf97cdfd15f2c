// raster_sse2.cpp - the SSE2 tier of the rasteriser: spans four pixels at a time (WideSpan, raster_sse2.h).
#include "engine/raster_sse2.h"

#if VELK_X86_TIERS

void DrawRowsSse2(const PreparedTriangle &t, const RasterTarget &target) {
    DrawRows(t, target, WideSpan(t));
}

#endif
