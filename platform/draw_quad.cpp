// draw_quad.cpp - textured quads: stretched, colour-keyed, blended into the drawing buffer.
//
// A quad is a screen-aligned rectangle over a whole texture sprite. Each destination
// pixel takes a source colour from the texture (nearest texel, or a bilinear mix of four
// texels with black texels left out), then blends with the buffer:
//     out = min(255, source * sourceFactor + destination * destinationFactor)
// per channel, factors in 0..255 standing for 0..1. The source alpha is the alpha given
// to DrawQuad; the drawing buffer has no alpha, so destination alpha reads as 255.
#include <algorithm>
#include <vector>

#include "platform/platform_internal.h"

struct QuadSlot {
    PixelBufferRef texture;   // the sprite's buffer itself, not a copy
    int width = 0, height = 0;
};

static QuadSlot Quads[SlotCount];
static int QuadBatchOpen = 0;
static int QuadSourceFactor = BlendSourceAlpha;
static int QuadDestinationFactor = BlendInverseSourceAlpha;
static int QuadFiltering = 1;

// A sampled source pixel whose fourth byte is this marks "draw nothing here" (all taps keyed).
static constexpr uint32_t SkipMark = 0xFF000000u;

int MakeQuad(int quad, int sprite)
{
    if (!SlotInRange(quad)) return 0;
    ReleaseQuad(quad);
    SpriteSlot *from = SpriteAt(sprite);
    if (!from || from->mode != TextureMode) return 0;
    Quads[quad].texture = from->buffer;
    Quads[quad].width = from->buffer->width;
    Quads[quad].height = from->buffer->height;
    return 1;
}

void ReleaseQuad(int quad)
{
    if (!SlotInRange(quad)) return;
    Quads[quad].texture.reset();
    Quads[quad].width = Quads[quad].height = 0;
}

void ReleaseAllQuads()
{
    for (int quad = 0; quad < SlotCount; ++quad) ReleaseQuad(quad);
    QuadBatchOpen = 0;
}

void ResizeQuad(int quad, int width, int height)
{
    if (!SlotInRange(quad) || !Quads[quad].texture) return;
    Quads[quad].width = std::clamp(width, 0, MaxSurfaceSide * 4);
    Quads[quad].height = std::clamp(height, 0, MaxSurfaceSide * 4);
}

int BeginQuads()
{
    QuadBatchOpen = 1;
    QuadSourceFactor = BlendSourceAlpha;
    QuadDestinationFactor = BlendInverseSourceAlpha;
    return 1;
}

void EndQuads() { QuadBatchOpen = 0; }

void SetQuadBlend(int source, int destination)
{
    // Factors outside 1..10 leave the blend as it was.
    if (source >= BlendZero && source <= BlendInverseDestinationColour) QuadSourceFactor = source;
    if (destination >= BlendZero && destination <= BlendInverseDestinationColour)
        QuadDestinationFactor = destination;
}

void SetQuadFiltering(int on) { QuadFiltering = on ? 1 : 0; }

// ---------------------------------------------------------------------------------------
// Blending one row of sampled source pixels into the buffer
// ---------------------------------------------------------------------------------------

// Factors that are a plain 0 or 1 whatever the pixels are (destination alpha is always 255).
static constexpr bool FactorIsOne(int f) { return f == BlendOne || f == BlendDestinationAlpha; }
static constexpr bool FactorIsZero(int f) { return f == BlendZero || f == BlendInverseDestinationAlpha; }
static constexpr bool FactorIsFixed(int f) { return FactorIsOne(f) || FactorIsZero(f); }

// The factor (0..255) for one channel, given that channel of source and destination.
template <int F>
static inline int FactorValue(int source, int destination, int alpha)
{
    if constexpr (F == BlendSourceColour) return source;
    if constexpr (F == BlendInverseSourceColour) return 255 - source;
    if constexpr (F == BlendSourceAlpha) return alpha;
    if constexpr (F == BlendInverseSourceAlpha) return 255 - alpha;
    if constexpr (F == BlendDestinationColour) return destination;
    if constexpr (F == BlendInverseDestinationColour) return 255 - destination;
    if constexpr (FactorIsOne(F)) return 255;
    return 0;
}

template <int SF, int DF>
static inline int BlendChannel(int s, int d, int alpha)
{
    if constexpr (FactorIsFixed(SF) && FactorIsFixed(DF)) {
        int v = (FactorIsOne(SF) ? s : 0) + (FactorIsOne(DF) ? d : 0);
        return v > 255 ? 255 : v;
    } else {
        // Rounded to nearest: s * sf / 255 + d * df / 255.
        int v = (s * FactorValue<SF>(s, d, alpha) + d * FactorValue<DF>(s, d, alpha) + 127) / 255;
        return v > 255 ? 255 : v;
    }
}

template <int SF, int DF>
static void BlendRow(uint32_t *to, const uint32_t *from, int count, int alpha)
{
    for (int i = 0; i < count; ++i) {
        uint32_t s = from[i];
        if (s & SkipMark) continue;
        uint32_t d = to[i];
        int b = BlendChannel<SF, DF>(int(s & 255), int(d & 255), alpha);
        int g = BlendChannel<SF, DF>(int(s >> 8 & 255), int(d >> 8 & 255), alpha);
        int r = BlendChannel<SF, DF>(int(s >> 16 & 255), int(d >> 16 & 255), alpha);
        to[i] = uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16;
    }
}

// The common blends, two channels at a time: red and blue (or green and the empty fourth
// byte) sit in the two 16-bit lanes of a 32-bit word, so one multiply serves both.

// Rounded x / 255 in each 16-bit lane (exact for lanes up to 255 * 255).
static inline uint32_t Div255Lanes(uint32_t x)
{
    uint32_t t = x + 0x00800080u;
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Lanes of up to 9 bits cut to 255.
static inline uint32_t SaturateLanes(uint32_t x)
{
    uint32_t over = (x >> 8) & 0x00010001u;
    return (x | (over * 0xFFu)) & 0x00FF00FFu;
}

static inline uint32_t AddSaturated(uint32_t s, uint32_t d)
{
    uint32_t rb = SaturateLanes((s & 0x00FF00FFu) + (d & 0x00FF00FFu));
    uint32_t g = SaturateLanes(((s >> 8) & 0x00FF00FFu) + ((d >> 8) & 0x00FF00FFu));
    return rb | (g & 0xFFu) << 8;
}

// (one, one) and (one, destination alpha): a saturating add.
static void BlendRowAdd(uint32_t *to, const uint32_t *from, int count, int)
{
    for (int i = 0; i < count; ++i)
        if (!(from[i] & SkipMark)) to[i] = AddSaturated(from[i], to[i]);
}

// (source alpha, inverse source alpha): s * a / 255 + d * (255 - a) / 255, rounded once.
static void BlendRowAlpha(uint32_t *to, const uint32_t *from, int count, int alpha)
{
    uint32_t a = uint32_t(alpha), inverse = 255u - a;
    for (int i = 0; i < count; ++i) {
        uint32_t s = from[i];
        if (s & SkipMark) continue;
        uint32_t d = to[i];
        uint32_t rb = Div255Lanes((s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * inverse);
        uint32_t g = Div255Lanes(((s >> 8) & 0xFFu) * a + ((d >> 8) & 0xFFu) * inverse);
        to[i] = rb | g << 8;
    }
}

// (source alpha, one): s * a / 255 added to d, saturating.
static void BlendRowAlphaAdd(uint32_t *to, const uint32_t *from, int count, int alpha)
{
    uint32_t a = uint32_t(alpha);
    for (int i = 0; i < count; ++i) {
        uint32_t s = from[i];
        if (s & SkipMark) continue;
        uint32_t scaled = Div255Lanes((s & 0x00FF00FFu) * a) | Div255Lanes(((s >> 8) & 0xFFu) * a) << 8;
        to[i] = AddSaturated(scaled, to[i]);
    }
}

using BlendRowProc = void (*)(uint32_t *, const uint32_t *, int, int);

template <int SF>
static BlendRowProc PickBlendRow(int destination)
{
    switch (destination) {
    case 1: return BlendRow<SF, 1>;
    case 2: return BlendRow<SF, 2>;
    case 3: return BlendRow<SF, 3>;
    case 4: return BlendRow<SF, 4>;
    case 5: return BlendRow<SF, 5>;
    case 6: return BlendRow<SF, 6>;
    case 7: return BlendRow<SF, 7>;
    case 8: return BlendRow<SF, 8>;
    case 9: return BlendRow<SF, 9>;
    default: return BlendRow<SF, 10>;
    }
}

static BlendRowProc PickBlendRow(int source, int destination)
{
    if (source == BlendOne && FactorIsOne(destination)) return BlendRowAdd;
    if (source == BlendSourceAlpha && destination == BlendInverseSourceAlpha) return BlendRowAlpha;
    if (source == BlendSourceAlpha && FactorIsOne(destination)) return BlendRowAlphaAdd;
    switch (source) {
    case 1: return PickBlendRow<1>(destination);
    case 2: return PickBlendRow<2>(destination);
    case 3: return PickBlendRow<3>(destination);
    case 4: return PickBlendRow<4>(destination);
    case 5: return PickBlendRow<5>(destination);
    case 6: return PickBlendRow<6>(destination);
    case 7: return PickBlendRow<7>(destination);
    case 8: return PickBlendRow<8>(destination);
    case 9: return PickBlendRow<9>(destination);
    default: return PickBlendRow<10>(destination);
    }
}

// ---------------------------------------------------------------------------------------
// Sampling
// ---------------------------------------------------------------------------------------

// One bilinear tap pair along an axis: the two texels and the weight (0..256) of the second.
struct Tap {
    int first, second, weight;
};

// Destination pixel i of a quad n pixels long over a texture of t texels: its centre
// (i + 0.5) maps to texel coordinate u = (i + 0.5) * t / n - 0.5, so texel centres line up
// with pixel centres and a quad at the texture's own size samples each texel exactly.
// u is kept with 8 fraction bits; taps beyond the texture's edges are clamped to it.
static Tap BilinearTap(int i, int n, int t)
{
    int64_t numerator = (int64_t(2 * int64_t(i) + 1) * t - n) * 256;
    int64_t denominator = 2 * int64_t(n);
    int64_t u = numerator >= 0 ? numerator / denominator : -((-numerator + denominator - 1) / denominator);
    int64_t whole = u >> 8;   // floor, also for negative u
    Tap tap;
    tap.weight = int(u & 255);
    tap.first = int(std::clamp<int64_t>(whole, 0, t - 1));
    tap.second = int(std::clamp<int64_t>(whole + 1, 0, t - 1));
    return tap;
}

// Nearest texel: the one whose span holds the pixel centre, floor((i + 0.5) * t / n).
static int NearestTexel(int i, int n, int t)
{
    int64_t texel = (2 * int64_t(i) + 1) * t / (2 * int64_t(n));
    return int(std::min<int64_t>(texel, t - 1));
}

static inline uint32_t KeyedOrSkip(uint32_t texel)
{
    texel &= 0x00FFFFFFu;
    return texel ? texel : SkipMark;
}

// Bilinear sampling with black texels left out. The weight of tap (i, j) is
// wx(i) * wy(j), or 0 for a black texel, and the mix is divided by the weight that is
// left, so keyed edges keep their colour and get no dark fringe. That splits into two
// passes: down each texel column (a colour and the vertical weight left, 0..256), then
// across, weighting each column by wx times its weight left.

// a + (b - a) * f / 256 for f in 0..256, rounded, two lanes at once.
static inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f)
{
    uint32_t rb = ((a & 0x00FF00FFu) * (256 - f) + (b & 0x00FF00FFu) * f + 0x00800080u) >> 8;
    uint32_t g = ((a & 0xFF00u) * (256 - f) + (b & 0xFF00u) * f + 0x8000u) >> 8;
    return (rb & 0x00FF00FFu) | (g & 0xFF00u);
}

// (a * wa + b * wb) / (wa + wb) per channel, wa + wb > 0.
static inline uint32_t WeightedMix(uint32_t a, uint32_t wa, uint32_t b, uint32_t wb)
{
    float scale = 1.0f / float(wa + wb);
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t c = wa * (a >> shift & 255) + wb * (b >> shift & 255);
        uint32_t v = uint32_t(float(c) * scale + 0.5f);
        out |= (v > 255 ? 255 : v) << shift;
    }
    return out;
}

// The vertical pass over texel columns lo..hi of two texel rows at weight fy.
static void MixColumns(const uint32_t *row0, const uint32_t *row1, int fy, int lo, int hi,
                       uint32_t *colour, uint16_t *weight)
{
    for (int t = lo; t <= hi; ++t) {
        uint32_t top = row0[t] & 0x00FFFFFFu, bottom = row1[t] & 0x00FFFFFFu;
        uint32_t wTop = top ? uint32_t(256 - fy) : 0, wBottom = bottom && fy ? uint32_t(fy) : 0;
        uint32_t left = wTop + wBottom;
        weight[t] = uint16_t(left);
        if (left == 256 && wBottom) colour[t] = Lerp(top, bottom, uint32_t(fy));
        else colour[t] = wTop ? top : bottom;   // one tap counts: its colour as it is
    }
}

// The horizontal pass: one destination pixel from the two mixed columns of its tap.
static inline uint32_t MixAcross(const uint32_t *colour, const uint16_t *weight, const Tap &u)
{
    uint32_t fx = uint32_t(u.weight);
    uint32_t wl = weight[u.first], wr = fx ? weight[u.second] : 0;
    if (wl == 256 && wr == 256) return Lerp(colour[u.first], colour[u.second], fx);
    uint32_t a = (256 - fx) * wl, b = fx * wr;
    if (!b) return a ? colour[u.first] : SkipMark;
    if (!a) return colour[u.second];
    return WeightedMix(colour[u.first], a, colour[u.second], b);
}

void DrawQuad(int quad, int x, int y, int alpha)
{
    if (!QuadBatchOpen || !SlotInRange(quad)) return;
    const QuadSlot &q = Quads[quad];
    PixelSurface target;
    if (!q.texture || q.width <= 0 || q.height <= 0 || !DrawingBuffer(&target)) return;
    alpha = std::clamp(alpha, 0, 255);

    // The quad's rectangle cut to the buffer, in quad-local pixels i0..i1, j0..j1.
    int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(int64_t(x) + q.width, target.width);
    int64_t bottom = std::min<int64_t>(int64_t(y) + q.height, target.height);
    if (right <= left || bottom <= top) return;
    int i0 = int(left - x), j0 = int(top - y);
    int count = int(right - left), rows = int(bottom - top);

    const PixelBuffer &texture = *q.texture;
    int tw = texture.width, th = texture.height;
    bool exact = q.width == tw && q.height == th;   // both filters copy texels 1:1
    bool bilinear = QuadFiltering && !exact;
    BlendRowProc blend = PickBlendRow(QuadSourceFactor, QuadDestinationFactor);

    // Scratch rows and tap tables reused across calls; the tables are rebuilt only when the
    // quad's size, texture size, cut or filter differ from the previous draw.
    static std::vector<uint32_t> sampled;
    static std::vector<Tap> columns, lines;
    static std::vector<uint32_t> mixedColour;
    static std::vector<uint16_t> mixedWeight;
    static int64_t tableKey[7] = {-1, -1, -1, -1, -1, -1, -1};
    sampled.resize(size_t(count));
    int64_t key[7] = {i0, count, q.width, tw, j0, rows, int64_t(q.height) << 32 | int64_t(th) << 1 | bilinear};
    if (!exact && !std::equal(key, key + 7, tableKey)) {
        std::copy(key, key + 7, tableKey);
        columns.resize(size_t(count));
        lines.resize(size_t(rows));
        for (int i = 0; i < count; ++i) {
            if (bilinear) {
                columns[i] = BilinearTap(i0 + i, q.width, tw);
            } else {
                int texel = NearestTexel(i0 + i, q.width, tw);
                columns[i] = Tap{texel, texel, 0};
            }
        }
        for (int r = 0; r < rows; ++r) {
            if (bilinear) {
                lines[r] = BilinearTap(j0 + r, q.height, th);
            } else {
                int texel = NearestTexel(j0 + r, q.height, th);
                lines[r] = Tap{texel, texel, 0};
            }
        }
    }

    for (int r = 0; r < rows; ++r) {
        int j = j0 + r;
        uint32_t *to = target.pixels + (top + r) * target.pitch + left;
        if (exact) {
            const uint32_t *from = texture.pixels + int64_t(j) * tw + i0;
            for (int i = 0; i < count; ++i) sampled[i] = KeyedOrSkip(from[i]);
        } else if (!bilinear) {
            const uint32_t *from = texture.pixels + int64_t(lines[r].first) * tw;
            for (int i = 0; i < count; ++i) sampled[i] = KeyedOrSkip(from[columns[i].first]);
        } else {
            const Tap &v = lines[r];
            const uint32_t *row0 = texture.pixels + int64_t(v.first) * tw;
            const uint32_t *row1 = texture.pixels + int64_t(v.second) * tw;
            // Texel columns lo..hi hold every tap of this span (taps rise with i).
            int lo = columns[0].first, hi = columns[count - 1].second;
            mixedColour.resize(size_t(tw));
            mixedWeight.resize(size_t(tw));
            MixColumns(row0, row1, v.weight, lo, hi, mixedColour.data(), mixedWeight.data());
            for (int i = 0; i < count; ++i)
                sampled[i] = MixAcross(mixedColour.data(), mixedWeight.data(), columns[i]);
        }
        blend(to, sampled.data(), count, alpha);
    }
}
