// carried_data.cpp - the cube mesh block and the colour bar table.
#include <cstdint>

#include "assets/pictures.h"
#include "platform/base/bit_cast.h"

// ---------------------------------------------------------------------------------------
// CubeMeshBlock: 24 vertices of 36 little-endian bytes (x y z nx ny nz as float32, the
// colour as a 32-bit 0, u v as float32), then 12 triangles of three 16-bit indices.
// Each face covers one cell of a 3 x 3 division of the texture laid out as a cross.
// ---------------------------------------------------------------------------------------

// clang-format off
// The float32 values the block uses, as their four little-endian bytes.
#define Z0 0x00, 0x00, 0x00, 0x00 // 0.0
#define PH 0x00, 0x00, 0x00, 0x3f // +0.5
#define MH 0x00, 0x00, 0x00, 0xbf // -0.5
#define P1 0x00, 0x00, 0x80, 0x3f // +1.0
#define M1 0x00, 0x00, 0x80, 0xbf // -1.0
#define T1 0xab, 0xaa, 0xaa, 0x3e // 1/3 as float32: 0.333333343
#define T2 0xab, 0xaa, 0x2a, 0x3f // 2/3 as float32: 0.666666687
#define C0 0x00, 0x00, 0x00, 0x00 // vertex colour 0
// One triangle of three 16-bit indices (all below 256).
#define TRI(a, b, c) a, 0x00, b, 0x00, c, 0x00

// The byte macros must spell exactly these floats.
static_assert(BitCast<uint32_t>(0.5f) == 0x3f000000u);
static_assert(BitCast<uint32_t>(-0.5f) == 0xbf000000u);
static_assert(BitCast<uint32_t>(1.0f) == 0x3f800000u);
static_assert(BitCast<uint32_t>(-1.0f) == 0xbf800000u);
static_assert(BitCast<uint32_t>(1.0f / 3.0f) == 0x3eaaaaabu);
static_assert(BitCast<uint32_t>(2.0f / 3.0f) == 0x3f2aaaabu);

alignas(4) const uint8_t CubeMeshBlock[CubeMeshBlockSize] = {
    //  x   y   z     nx  ny  nz   colour u   v
    // +y face: top-left texture cell
    MH, PH, MH,   Z0, P1, Z0,  C0,  Z0, Z0, // 0
    PH, PH, MH,   Z0, P1, Z0,  C0,  T1, Z0, // 1
    PH, PH, PH,   Z0, P1, Z0,  C0,  T1, T1, // 2
    MH, PH, PH,   Z0, P1, Z0,  C0,  Z0, T1, // 3
    // -y face: centre cell
    MH, MH, PH,   Z0, M1, Z0,  C0,  T1, T1, // 4
    PH, MH, PH,   Z0, M1, Z0,  C0,  T2, T1, // 5
    PH, MH, MH,   Z0, M1, Z0,  C0,  T2, T2, // 6
    MH, MH, MH,   Z0, M1, Z0,  C0,  T1, T2, // 7
    // +z face: top-middle cell
    MH, PH, PH,   Z0, Z0, P1,  C0,  T1, Z0, // 8
    PH, PH, PH,   Z0, Z0, P1,  C0,  T2, Z0, // 9
    PH, MH, PH,   Z0, Z0, P1,  C0,  T2, T1, // 10
    MH, MH, PH,   Z0, Z0, P1,  C0,  T1, T1, // 11
    // -z face: bottom-middle cell
    PH, PH, MH,   Z0, Z0, M1,  C0,  T1, T2, // 12
    MH, PH, MH,   Z0, Z0, M1,  C0,  T2, T2, // 13
    MH, MH, MH,   Z0, Z0, M1,  C0,  T2, P1, // 14
    PH, MH, MH,   Z0, Z0, M1,  C0,  T1, P1, // 15
    // -x face: middle-left cell
    MH, PH, MH,   M1, Z0, Z0,  C0,  Z0, T1, // 16
    MH, PH, PH,   M1, Z0, Z0,  C0,  T1, T1, // 17
    MH, MH, PH,   M1, Z0, Z0,  C0,  T1, T2, // 18
    MH, MH, MH,   M1, Z0, Z0,  C0,  Z0, T2, // 19
    // +x face: middle-right cell
    PH, PH, PH,   P1, Z0, Z0,  C0,  T2, T1, // 20
    PH, PH, MH,   P1, Z0, Z0,  C0,  P1, T1, // 21
    PH, MH, MH,   P1, Z0, Z0,  C0,  P1, T2, // 22
    PH, MH, PH,   P1, Z0, Z0,  C0,  T2, T2, // 23
    // Two triangles per face f: (4f + 2, 4f + 1, 4f) and (4f, 4f + 3, 4f + 2).
    TRI(2, 1, 0),    TRI(0, 3, 2),
    TRI(6, 5, 4),    TRI(4, 7, 6),
    TRI(10, 9, 8),   TRI(8, 11, 10),
    TRI(14, 13, 12), TRI(12, 15, 14),
    TRI(18, 17, 16), TRI(16, 19, 18),
    TRI(22, 21, 20), TRI(20, 23, 22),
};
// clang-format on

#undef Z0
#undef PH
#undef MH
#undef P1
#undef M1
#undef T1
#undef T2
#undef C0
#undef TRI

// ---------------------------------------------------------------------------------------
// ColourBarTable: 30 bars of 16 colours (red + green * 256 + blue * 65536), each a ramp
// from dark to a peak at entry 7 or 8 and back. The sine bars take bars 1, 4 and 9; the
// other bars never reach the screen and are ramps of the same form over a peak colour.
// ---------------------------------------------------------------------------------------

// Brightness of entry i out of 255, for a peak at entry 8; a peak at entry 7 reads it
// backwards.
static constexpr int BarProfile[16] = {0,   22,  54,  91,  125, 159, 196, 227,
                                       255, 227, 195, 159, 125, 91,  54,  23};

static constexpr uint32_t BarEntry(uint32_t peak, int peakEntry, int entry) {
    int weight = peakEntry == 8 ? BarProfile[entry] : BarProfile[15 - entry];
    uint32_t colour = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t channel = (peak >> shift) & 0xff;
        colour |= ((channel * static_cast<uint32_t>(weight) + 127) / 255) << shift;
    }
    return colour;
}

// clang-format off
// A whole bar of 16 entries peaking at `peak` (0xBBGGRR) in entry `at`.
#define RAMP(peak, at)                                                                     \
    BarEntry(peak, at, 0), BarEntry(peak, at, 1), BarEntry(peak, at, 2),                   \
        BarEntry(peak, at, 3), BarEntry(peak, at, 4), BarEntry(peak, at, 5),               \
        BarEntry(peak, at, 6), BarEntry(peak, at, 7), BarEntry(peak, at, 8),               \
        BarEntry(peak, at, 9), BarEntry(peak, at, 10), BarEntry(peak, at, 11),             \
        BarEntry(peak, at, 12), BarEntry(peak, at, 13), BarEntry(peak, at, 14),            \
        BarEntry(peak, at, 15)

const uint32_t ColourBarTable[480] = {
    RAMP(0x2040f0, 8), // 0: red
    // 1: gold (bar A of the sine bars)
    0x000000, 0x030914, 0x061632, 0x092454, 0x0d3373, 0x104193, 0x144fb5, 0x185cd2,
    0x1a65e7, 0x185cd2, 0x144fb4, 0x114193, 0x0d3373, 0x0a2554, 0x051632, 0x030a15,
    RAMP(0x10a0ff, 7), // 2: orange
    RAMP(0x30f0f0, 8), // 3: yellow
    // 4: green (bar B of the sine bars)
    0x152516, 0x233e25, 0x315735, 0x3f6d43, 0x4d8652, 0x5b9f62, 0x67b56f, 0x70c478,
    0x67b56e, 0x5ba062, 0x4d8752, 0x3e6d43, 0x325635, 0x243e26, 0x152417, 0x080f0a,
    RAMP(0x40ffa0, 8),  // 5: lime
    RAMP(0x80f040, 7),  // 6: green
    RAMP(0xc0ff40, 8),  // 7: sea green
    RAMP(0xffe040, 7),  // 8: cyan
    // 9: lilac (bar C of the sine bars)
    0x211513, 0x372321, 0x4e302d, 0x633d39, 0x784c46, 0x8f5953, 0xa3665f, 0xb06e66,
    0xa3655e, 0x8f5a53, 0x794b46, 0x623d39, 0x4e312d, 0x372220, 0x211514, 0x0d0808,
    RAMP(0xffa030, 8),  // 10: sky blue
    RAMP(0xff6020, 7),  // 11: blue
    RAMP(0xff4060, 8),  // 12: royal blue
    RAMP(0xff40a0, 7),  // 13: violet
    RAMP(0xf040e0, 8),  // 14: purple
    RAMP(0xc040ff, 7),  // 15: magenta
    RAMP(0x8040ff, 8),  // 16: pink
    RAMP(0x6060ff, 7),  // 17: rose
    RAMP(0xe0e0ff, 8),  // 18: white
    RAMP(0x80c0ff, 7),  // 19: peach
    RAMP(0x3070e0, 8),  // 20: copper
    RAMP(0x60d0ff, 7),  // 21: sand
    RAMP(0xa0ffc0, 8),  // 22: mint
    RAMP(0xffc080, 7),  // 23: ice
    RAMP(0xff80c0, 8),  // 24: lavender
    RAMP(0xa060ff, 7),  // 25: salmon
    RAMP(0x2020e0, 8),  // 26: deep red
    RAMP(0x20c0e0, 7),  // 27: amber
    RAMP(0xe0c020, 8),  // 28: teal
    RAMP(0xc0c0c0, 7),  // 29: silver
};
// clang-format on

#undef RAMP
