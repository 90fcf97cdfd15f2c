// raster_plain.cpp - the plain tier of the rasteriser: one pixel at a time, the reference the wide tiers match bit for bit.
//
// This is the rasteriser written to be read. The SSE2 and AVX2 tiers (raster_sse2.cpp,
// raster_avx2.cpp) do the very same float and integer operations, in the same order, on
// four or eight pixels at a time; tests/engine/raster_tiers_test.cpp holds them to this
// file's pixels and depths.
//
// A span is the run of pixels of one row that a triangle covers. Drawing it takes four
// steps per pixel: the depth test, the texture position, the texel, and the light.
#include "engine/raster_tiers.h"

namespace {

// The larger of value and floor, where a NaN value gives the floor: the wide tiers' max
// (maxps) keeps its second operand unless the first is greater, and so does this.
float AtLeast(float value, float floor) { return value > floor ? value : floor; }

// value held to 0..limit and truncated to an integer; a NaN gives 0 (as the wide tiers'
// max with 0 does), so the conversion is always defined.
int32_t FixedInRange(float value, float limit) {
    const float held = value > 0.0f ? (limit < value ? limit : value) : 0.0f;
    return static_cast<int32_t>(held);
}

// A 16.16 texel position kept inside the texture.
int32_t TexelFixed(float position, float limit) { return FixedInRange(position, limit); }

// Texel * light for one channel: ((channel * 257) * light) >> 24. channel * 257 is the
// channel in 8.8 form (255 -> 65535), so a full light (65535) keeps the channel as it is.
// The light is a 16-bit value that wraps, as the wide tiers' 16-bit lanes do.
uint32_t LitChannel(uint32_t channel, uint16_t light) { return ((channel * 257u) * light) >> 24; }

// One span of a solid triangle: n pixels of a row, from the pixel whose centre is (fx, fy)
// from the top vertex; row and depthRow point at that first pixel.
void DrawSpanPlain(const PreparedTriangle &t, uint32_t *row, float *depthRow, int n, float fx,
                   float fy) {
    // --- 1. The planes at the first pixel centre --------------------------------------
    // 1/z, u/z and v/z are linear on the screen (u/z and v/z in 16.16 texels).
    const float iw = PlaneAt(t, DepthPlane, AttrW, fx, fy);
    float uw = PlaneAt(t, DepthPlane, AttrU, fx, fy);
    float vw = PlaneAt(t, DepthPlane, AttrV, fx, fy);
    // Their change from one pixel to the next along the row.
    const float diw = t.dx[DepthPlane][AttrW];
    const float duw = t.dx[DepthPlane][AttrU];
    const float dvw = t.dx[DepthPlane][AttrV];

    // The light, blue, green and red in 16-bit units (65535 = full), truncated once here
    // and then stepped per pixel by the triangle's 16-bit light steps.
    uint16_t light[3];
    for (int c = 0; c < 3; ++c)
        light[c] = static_cast<uint16_t>(
            FixedInRange(PlaneAt(t, LightPlane, AttrBlue + c, fx, fy), LightOne));

    // --- 2. 1/z of every pixel ------------------------------------------------------
    // The pixels are taken in groups of four from the span's first, as the wide tiers
    // take them: pixel 4g + j has 1/z = (start + j * step) + g sums of (4 * step).
    // depth[j] holds the value for the next pixel of lane j.
    float depth[4];
    for (int j = 0; j < 4; ++j) depth[j] = iw + diw * static_cast<float>(j);
    const float depthGroupStep = diw * 4.0f;

    // --- 3. The span in pieces of 16 pixels --------------------------------------------
    // u = (u/z) / (1/z) costs a division, so it is exact only at both ends of a piece,
    // and stepped linearly in 16.16 fixed point between them (the error is far below a
    // texel for the views drawn). pieceW, uw and vw hold 1/z, u/z and v/z at the piece's
    // first pixel, each stepped by a whole piece's worth at a time.
    float pieceW = iw;
    // u and v at the first pixel of the span, exact.
    int32_t u = TexelFixed(uw * (1.0f / AtLeast(pieceW, 1e-12f)), t.uLimit);
    int32_t v = TexelFixed(vw * (1.0f / AtLeast(pieceW, 1e-12f)), t.vLimit);
    int x = 0;
    for (;;) {
        // The piece ends 16 pixels on, or at the span's last pixel, which it then draws too.
        const int left = n - 1 - x;
        const bool last = left <= SubSpan;
        const int steps = last ? left : SubSpan;
        const float s = static_cast<float>(steps);

        // The planes at the piece's end, and u and v there, exact.
        const float wEnd = pieceW + diw * s;
        const float uwEnd = uw + duw * s;
        const float vwEnd = vw + dvw * s;
        const float zEnd = 1.0f / AtLeast(wEnd, 1e-12f);  // 1/z held above 1e-12: z stays finite
        const int32_t uEnd = TexelFixed(uwEnd * zEnd, t.uLimit);
        const int32_t vEnd = TexelFixed(vwEnd * zEnd, t.vLimit);

        // The step per pixel: (end - start) / steps, truncated toward zero, with 1/steps
        // made a little smaller so that steps steps never pass the end (Reciprocal).
        const int32_t du =
            static_cast<int32_t>(static_cast<float>(uEnd - u) * Reciprocal.value[steps]);
        const int32_t dv =
            static_cast<int32_t>(static_cast<float>(vEnd - v) * Reciprocal.value[steps]);

        // --- 4. Each pixel of the piece ------------------------------------------------
        const int end = last ? n : x + SubSpan;
        for (; x < end; ++x) {
            float &pixelDepth = depth[x & 3];
            // The depth test: drawn only where nearer (a larger 1/z) than what is there.
            if (pixelDepth > depthRow[x]) {
                depthRow[x] = pixelDepth;
                // The texel under the pixel: the whole parts of u and v.
                const uint32_t texel = t.texels[(v >> 16) * t.texPitch + (u >> 16)];
                // Each channel lit by its own light; the fourth byte stays 0.
                const uint32_t blue = LitChannel(texel & 255u, light[0]);
                const uint32_t green = LitChannel((texel >> 8) & 255u, light[1]);
                const uint32_t red = LitChannel((texel >> 16) & 255u, light[2]);
                row[x] = red << 16 | green << 8 | blue;
            }
            // On to the next pixel: its lane's 1/z a group further, u, v and the light a pixel.
            pixelDepth += depthGroupStep;
            u += du;
            v += dv;
            for (int c = 0; c < 3; ++c) light[c] = static_cast<uint16_t>(light[c] + t.lightStep[c]);
        }
        if (last) return;

        // The next piece starts from the exact values (the stepped ones fall short by the
        // truncation).
        pieceW = wEnd;
        uw = uwEnd;
        vw = vwEnd;
        u = uEnd;
        v = vEnd;
    }
}

// The plain span in the shape DrawRows takes.
struct PlainSpan {
    const PreparedTriangle &t;
    void Draw(uint32_t *row, float *depthRow, int n, int, float fx, float fy) const {
        DrawSpanPlain(t, row, depthRow, n, fx, fy);
    }
};

}  // namespace

void DrawRowsPlain(const PreparedTriangle &t, const RasterTarget &target) {
    DrawRows(t, target, PlainSpan{t});
}

void SolvePlanesPlain(const PlaneCorners &c, PreparedTriangle &t) {
    // Each corner's attributes: the depth group (1/z, u/z, v/z in 16.16 texels, 0) and the
    // light group (blue, green, red in 16-bit units, 0).
    float value[3][8];
    for (int k = 0; k < 3; ++k) {
        const ScreenVertex &s = *c.corner[k];
        const float values[8] = {s.iw,           s.uw * c.uScale, s.vw * c.vScale, 0.0f,
                                 s.b * LightOne, s.g * LightOne,  s.r * LightOne,  0.0f};
        std::copy(values, values + 8, value[k]);
    }
    for (int i = 0; i < 8; ++i) {
        // The changes from the top corner to the other two.
        const float d1 = value[1][i] - value[0][i], d2 = value[2][i] - value[0][i];
        t.atTop[i / 4][i % 4] = value[0][i];
        // Cramer's rule for dA/dx and dA/dy (see PrepareTriangle).
        t.dx[i / 4][i % 4] = (d1 * c.ey2 - d2 * c.ey1) * c.inverseArea;
        t.dy[i / 4][i % 4] = (d2 * c.ex1 - d1 * c.ex2) * c.inverseArea;
    }
}
