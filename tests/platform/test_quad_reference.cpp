// test_quad_reference.cpp - every quad draw matches a plain per-pixel model of sampling and
// blending, bit for bit, over many sizes, cuts, blends and changes of the texture, in every
// tier; and each wide sampling step gives its plain step's bits.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/draw_quad_sample.h"
#include "platform/display/display_internal.h"
#include "tests/platform/platform_fixture.h"
#include "tests/noise_hash.h"

namespace {

// ---------------------------------------------------------------------------------------
// The model: one destination pixel at a time, written as directly as possible.
// ---------------------------------------------------------------------------------------

constexpr uint32_t Skip = 0xFFFFFFFFu;  // "no source here": every tap was keyed

uint32_t ToPixel(uint32_t colour) {
    return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

// A picture in pixel form (blue low), rows top to bottom.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

struct ModelTap {
    int first, second, weight;  // two texels and the weight (0..256) of the second
};

// Pixel centre i + 0.5 of n pixels over t texels sits at texel coordinate
// (i + 0.5) * t / n - 0.5; kept in 1/256 steps (floor), taps clamped to the texture.
ModelTap BilinearModelTap(int i, int n, int t) {
    int64_t u = FloorDiv((int64_t(2 * i + 1) * t - n) * 256, 2 * int64_t(n));
    int64_t whole = FloorDiv(u, 256);
    return ModelTap{int(std::clamp<int64_t>(whole, 0, t - 1)),
                    int(std::clamp<int64_t>(whole + 1, 0, t - 1)), int(u - whole * 256)};
}

int NearestModelTexel(int i, int n, int t) {
    return int(std::min<int64_t>((2 * int64_t(i) + 1) * t / (2 * int64_t(n)), t - 1));
}

int Channel(uint32_t p, int c) { return int(p >> (8 * c) & 255); }

// a + (b - a) * f / 256 per channel, rounded.
uint32_t ModelLerp(uint32_t a, uint32_t b, int f) {
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c)
        out |= uint32_t((Channel(a, c) * (256 - f) + Channel(b, c) * f + 128) >> 8) << (8 * c);
    return out;
}

// (a * wa + b * wb) / (wa + wb) per channel in 32-bit floats, rounded half up.
uint32_t ModelWeighted(uint32_t a, uint32_t wa, uint32_t b, uint32_t wb) {
    float scale = 1.0f / float(wa + wb);
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        uint32_t sum = wa * uint32_t(Channel(a, c)) + wb * uint32_t(Channel(b, c));
        uint32_t v = uint32_t(float(sum) * scale + 0.5f);
        out |= std::min(v, 255u) << (8 * c);
    }
    return out;
}

// One texel column of the bilinear mix: the two texel rows of v mixed, black ones left out.
// Yields the colour and the weight left (0..256).
uint32_t ModelColumn(const Picture &t, int column, const ModelTap &v, int *weightLeft) {
    uint32_t top = t.At(column, v.first) & 0xFFFFFFu, bottom = t.At(column, v.second) & 0xFFFFFFu;
    int wTop = top ? 256 - v.weight : 0;
    int wBottom = bottom && v.weight ? v.weight : 0;
    *weightLeft = wTop + wBottom;
    if (wTop + wBottom == 256 && wBottom) return ModelLerp(top, bottom, v.weight);
    return wTop ? top : bottom;
}

// The source colour of quad pixel (i, j), or Skip.
uint32_t ModelSample(const Picture &t, int w, int h, int i, int j, bool bilinear) {
    if (w == t.width && h == t.height) bilinear = false;  // own size: texel for pixel
    if (!bilinear) {
        uint32_t texel =
            t.At(NearestModelTexel(i, w, t.width), NearestModelTexel(j, h, t.height)) & 0xFFFFFFu;
        return texel ? texel : Skip;
    }
    ModelTap u = BilinearModelTap(i, w, t.width), v = BilinearModelTap(j, h, t.height);
    int wl = 0, wr = 0;
    uint32_t left = ModelColumn(t, u.first, v, &wl);
    uint32_t right = ModelColumn(t, u.second, v, &wr);
    if (!u.weight) wr = 0;
    if (wl == 256 && wr == 256) return ModelLerp(left, right, u.weight);
    uint32_t a = uint32_t((256 - u.weight) * wl), b = uint32_t(u.weight * wr);
    if (!b) return a ? left : Skip;
    if (!a) return right;
    return ModelWeighted(left, a, right, b);
}

// The factor (0..255) for one channel; destination alpha reads 255.
int ModelFactor(int f, int s, int d, int alpha) {
    switch (f) {
        case BlendZero: return 0;
        case BlendOne: return 255;
        case BlendSourceColour: return s;
        case BlendInverseSourceColour: return 255 - s;
        case BlendSourceAlpha: return alpha;
        case BlendInverseSourceAlpha: return 255 - alpha;
        case BlendDestinationAlpha: return 255;
        case BlendInverseDestinationAlpha: return 0;
        case BlendDestinationColour: return d;
        default: return 255 - d;
    }
}

bool FactorFixed(int f) {
    return f == BlendZero || f == BlendOne || f == BlendDestinationAlpha ||
           f == BlendInverseDestinationAlpha;
}

uint32_t ModelBlend(uint32_t s, uint32_t d, int sf, int df, int alpha) {
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        int sc = Channel(s, c), dc = Channel(d, c);
        int fs = ModelFactor(sf, sc, dc, alpha), fd = ModelFactor(df, sc, dc, alpha);
        // Plain 0/1 factors add without rounding; the rest round s*fs/255 + d*fd/255 once.
        int v = FactorFixed(sf) && FactorFixed(df) ? sc * fs / 255 + dc * fd / 255
                                                   : (sc * fs + dc * fd + 127) / 255;
        out |= uint32_t(std::min(v, 255)) << (8 * c);
    }
    return out;  // the fourth byte of a drawn pixel is 0
}

// Draws quad-sized texture t at (x, y) into target: row by row, each row sampled whole
// before it is blended (so a quad drawn into its own texture reads the rows above it as
// already drawn, as the service does).
void ModelDraw(Picture &target, const Picture &t, int w, int h, int x, int y, int alpha, int sf,
               int df, bool bilinear) {
    alpha = std::clamp(alpha, 0, 255);
    std::vector<uint32_t> row(size_t(std::max(w, 1)));
    for (int j = 0; j < h; ++j) {
        int ty = y + j;
        if (ty < 0 || ty >= target.height) continue;
        for (int i = 0; i < w; ++i) row[size_t(i)] = ModelSample(t, w, h, i, j, bilinear);
        for (int i = 0; i < w; ++i) {
            int tx = x + i;
            if (tx < 0 || tx >= target.width || row[size_t(i)] == Skip) continue;
            uint32_t &d = target.pixels[size_t(ty) * target.width + tx];
            d = ModelBlend(row[size_t(i)], d, sf, df, alpha);
        }
    }
}

// ---------------------------------------------------------------------------------------
// The fixture: a noisy screen whose fourth bytes are not zero, and textures painted both
// into sprites and into their model pictures.
// ---------------------------------------------------------------------------------------

// Run with each tier of the quad code: AVX2 where the CPU has it (parameter 2), SSE2 (1)
// and plain (0).
class QuadModel : public PlatformTest, public ::testing::WithParamInterface<int> {
  protected:
    Picture screen;

    void SetUp() override {
        PlatformTest::SetUp();
        UseQuadTier(GetParam());
        SetQuadFiltering(1);
        PixelSurface *back = CurrentPlatformBackend()->screen.BackBuffer();
        ASSERT_NE(back, nullptr);
        screen.width = back->width;
        screen.height = back->height;
        screen.pixels.resize(size_t(back->width) * back->height);
        for (int y = 0; y < back->height; ++y)
            for (int x = 0; x < back->width; ++x) {
                uint32_t p = Noise(uint32_t(y * 7919 + x));
                back->pixels[size_t(y) * back->pitch + x] = p;  // fourth byte kept as it is
                screen.pixels[size_t(y) * screen.width + x] = p;
            }
    }
    void TearDown() override {
        UseQuadTier(2);  // the widest the CPU has
        SetQuadFiltering(1);
        PlatformTest::TearDown();
    }

    // Paints a texture sprite from a function of (x, y) giving a colour (0 is keyed).
    template <typename Colour>
    static Picture PaintTexture(int slot, int width, int height, Colour colour) {
        Picture p;
        EXPECT_NE(MakeSprite(slot, width, height, TextureMode), 0);
        EXPECT_NE(StartPaint(SpriteTarget(slot)), 0);
        p.width = width;
        p.height = height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint32_t c = colour(x, y) & 0xFFFFFFu;
                PutPixel(x, y, c);
                p.pixels.push_back(ToPixel(c));
            }
        StopPaint();
        return p;
    }

    // A sprite read back into a picture, through a copy: painting on the sprite itself would
    // count as a change of it and hide a draw that missed one.
    static Picture ReadSprite(int slot) {
        constexpr int Copy = SlotCount - 1;
        Picture p;
        p.width = SpriteWidthOf(slot);
        p.height = SpriteHeightOf(slot);
        EXPECT_NE(DuplicateSprite(slot, Copy), 0);
        EXPECT_NE(StartPaint(SpriteTarget(Copy)), 0);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) p.pixels.push_back(ToPixel(ReadPixel(x, y)));
        StopPaint();
        return p;
    }

    // The target painting is open on, read through the painting itself.
    static Picture ReadOpenPaint(int width, int height) {
        Picture p;
        p.width = width;
        p.height = height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) p.pixels.push_back(ToPixel(ReadPixel(x, y)));
        return p;
    }

    // One quad drawn in a batch of its own, by the service onto the back buffer and by the
    // model onto `screen`.
    void Draw(int quad, const Picture &t, int w, int h, int x, int y, int alpha, int sf, int df,
              int filter) {
        SetQuadFiltering(filter);
        ResizeQuad(quad, w, h);
        ASSERT_NE(BeginQuads(), 0);
        SetQuadBlend(sf, df);
        DrawQuad(quad, x, y, alpha);
        EndQuads();
        ModelDraw(screen, t, w, h, x, y, alpha, sf, df, filter != 0);
    }

    // The whole back buffer, all four bytes of every pixel, against the model.
    void ExpectScreen(const std::string &what) {
        const PixelSurface *back = CurrentPlatformBackend()->screen.BackBuffer();
        for (int y = 0; y < back->height; ++y) {
            const uint32_t *row = back->pixels + size_t(y) * back->pitch;
            const uint32_t *want = screen.pixels.data() + size_t(y) * screen.width;
            if (std::memcmp(row, want, size_t(back->width) * 4) == 0) continue;
            int x = 0;
            while (row[x] == want[x]) ++x;
            FAIL() << what << ": pixel (" << x << ", " << y << ") is " << std::hex << row[x]
                   << ", the model gives " << want[x];
        }
    }
};

// A disc texture like the scenes' dots: colours inside, black (keyed) corners.
uint32_t Disc(int x, int y, int size) {
    float dx = float(x) + 0.5f - float(size) / 2, dy = float(y) + 0.5f - float(size) / 2;
    float d = std::sqrt(dx * dx + dy * dy) / (float(size) / 2);
    if (d >= 1.0f) return 0;
    int a = int(255 * (1.0f - d));
    return uint32_t(a) | uint32_t(a * 3 / 4) << 8 | uint32_t(40 + a / 2) << 16;
}

// Noise with about a third of the texels keyed, bright and dark channels mixed.
uint32_t Speckle(int x, int y) {
    uint32_t n = Noise(uint32_t(x * 131 + y * 977 + 5));
    return n % 3 == 0 ? 0 : n & 0xFFFFFFu;
}

const int Alphas[] = {0, 1, 128, 200, 255, -7, 300};

TEST_P(QuadModel, EveryBlendPairMatchesTheModel) {
    Picture speckle = PaintTexture(1, 5, 7, Speckle);
    ASSERT_NE(MakeQuad(1, 1), 0);
    int n = 0;
    for (int sf = BlendZero; sf <= BlendInverseDestinationColour; ++sf)
        for (int df = BlendZero; df <= BlendInverseDestinationColour; ++df) {
            for (int filter : {1, 0}) {
                int alpha = Alphas[n++ % 7];
                Draw(1, speckle, 13, 9, 20 + sf * 30, 10 + df * 20, alpha, sf, df, filter);
                Draw(1, speckle, 4, 5, 25 + sf * 30, 300 + df * 10, alpha, sf, df, filter);
                Draw(1, speckle, 5, 7, 5 + sf * 30, 250 + df * 5, alpha, sf, df, filter);
            }
            ExpectScreen("blend " + std::to_string(sf) + ", " + std::to_string(df));
        }
}

TEST_P(QuadModel, SceneBlendsMatchAtManySizesAndCuts) {
    Picture dot = PaintTexture(1, 8, 8, [](int x, int y) { return Disc(x, y, 8); });
    Picture disc = PaintTexture(2, 16, 16, [](int x, int y) { return Disc(x, y, 16); });
    Picture speckle = PaintTexture(3, 16, 16, Speckle);
    ASSERT_NE(MakeQuad(1, 1), 0);
    ASSERT_NE(MakeQuad(2, 2), 0);
    ASSERT_NE(MakeQuad(3, 3), 0);
    const Picture *textures[] = {nullptr, &dot, &disc, &speckle};
    const int blends[3][2] = {{BlendSourceAlpha, BlendInverseSourceAlpha},
                              {BlendSourceAlpha, BlendOne},
                              {BlendOne, BlendDestinationAlpha}};
    const int widths[] = {1, 2, 3, 4, 7, 8, 9, 16, 19, 33};
    const int heights[] = {1, 4, 8, 11, 16, 22};
    int n = 0;
    for (auto &blend : blends)
        for (int filter : {1, 0})
            for (int quad = 1; quad <= 3; ++quad) {
                for (int w : widths)
                    for (int h : heights) {
                        // Whole, cut at each edge and corner, and wholly outside.
                        const int places[][2] = {{(n * 37) % 600 + 1, (n * 53) % 440 + 1},
                                                 {1 - w + n % w, (n * 29) % 400},
                                                 {ScreenWidth - 1 - n % w, (n * 31) % 400},
                                                 {(n * 41) % 600, 1 - h + n % h},
                                                 {(n * 43) % 600, ScreenHeight - 1 - n % h},
                                                 {-2, ScreenHeight - h + 3},
                                                 {-w, 10}};
                        for (auto &p : places) {
                            Draw(quad, *textures[quad], w, h, p[0], p[1], Alphas[n % 5], blend[0],
                                 blend[1], filter);
                            ++n;
                        }
                    }
                ExpectScreen("blend " + std::to_string(blend[0]) + ", " + std::to_string(blend[1]) +
                             " filter " + std::to_string(filter) + " quad " + std::to_string(quad));
            }
}

// Runs of equal draws, as a scene's dots: the same quad and alpha several times in a row,
// whole and cut, then at another alpha, a size or blend between runs.
TEST_P(QuadModel, RunsOfEqualDrawsMatchTheModel) {
    Picture disc = PaintTexture(1, 16, 16, [](int x, int y) { return Disc(x, y, 16); });
    Picture speckle = PaintTexture(2, 7, 5, Speckle);
    ASSERT_NE(MakeQuad(1, 1), 0);
    ASSERT_NE(MakeQuad(2, 2), 0);
    const Picture *textures[] = {nullptr, &disc, &speckle};
    const int blends[3][2] = {{BlendSourceAlpha, BlendInverseSourceAlpha},
                              {BlendOne, BlendDestinationAlpha},
                              {BlendOne, BlendOne}};
    const int sizes[][2] = {{8, 8}, {5, 3}, {16, 16}, {13, 9}, {32, 32}, {33, 31}};
    int n = 0;
    for (auto &blend : blends)
        for (int quad = 1; quad <= 2; ++quad)
            for (auto &size : sizes)
                for (int alpha : {200, 200, 17, 255, 200}) {
                    int w = size[0], h = size[1];
                    const int places[][2] = {{(n * 37) % 600 + 1, (n * 53) % 440 + 1},
                                             {1 - w + n % w, (n * 29) % 400},
                                             {ScreenWidth - 1 - n % w, (n * 31) % 400},
                                             {(n * 41) % 600, 1 - h + n % h},
                                             {(n * 43) % 600, ScreenHeight - 1 - n % h}};
                    for (auto &p : places)
                        for (int k = 0; k < 3; ++k)
                            Draw(quad, *textures[quad], w, h, p[0] + 2 * k, p[1] + k, alpha,
                                 blend[0], blend[1], 1);
                    ++n;
                    ExpectScreen("blend " + std::to_string(blend[0]) + ", " +
                                 std::to_string(blend[1]) + " quad " + std::to_string(quad) +
                                 " size " + std::to_string(w) + " x " + std::to_string(h) +
                                 " alpha " + std::to_string(alpha));
                }
}

// A run of corners drawn in one call matches the same draws one by one: whole, cut, off the
// buffer and on top of each other, for small kept quads and for a large one.
TEST_P(QuadModel, RunsOfCornersMatchTheModel) {
    Picture disc = PaintTexture(1, 16, 16, [](int x, int y) { return Disc(x, y, 16); });
    Picture speckle = PaintTexture(2, 7, 5, Speckle);
    ASSERT_NE(MakeQuad(1, 1), 0);
    ASSERT_NE(MakeQuad(2, 2), 0);
    std::vector<int32_t> corners;
    for (int n = 0; n < 300; ++n) {
        corners.push_back((n * 37) % 660 - 12);
        corners.push_back((n * 53) % 500 - 12);
        if (n % 7 == 0) {  // the same corner again
            corners.push_back(corners[corners.size() - 2]);
            corners.push_back(corners[corners.size() - 2]);
        }
    }
    const int count = int(corners.size() / 2);
    const Picture *textures[] = {nullptr, &disc, &speckle};
    const int blends[4][2] = {{BlendSourceAlpha, BlendInverseSourceAlpha},
                              {BlendOne, BlendDestinationAlpha},
                              {BlendSourceAlpha, BlendOne},
                              {BlendSourceColour, BlendDestinationColour}};
    const int sizes[][2] = {{8, 8}, {11, 6}, {16, 16}, {90, 70}};
    for (auto &blend : blends)
        for (int quad = 1; quad <= 2; ++quad)
            for (auto &size : sizes)
                for (int alpha : {200, 77}) {
                    const int used =
                        size[0] * size[1] > 64 * 64 ? 30 : count;  // a large quad: fewer corners
                    ResizeQuad(quad, size[0], size[1]);
                    ASSERT_NE(BeginQuads(), 0);
                    SetQuadBlend(blend[0], blend[1]);
                    DrawQuadsAt(quad, corners.data(), used, alpha);
                    EndQuads();
                    for (int n = 0; n < used; ++n)
                        ModelDraw(screen, *textures[quad], size[0], size[1], corners[2 * n],
                                  corners[2 * n + 1], alpha, blend[0], blend[1], true);
                    ExpectScreen("blend " + std::to_string(blend[0]) + ", " +
                                 std::to_string(blend[1]) + " quad " + std::to_string(quad) +
                                 " size " + std::to_string(size[0]) + " x " +
                                 std::to_string(size[1]) + " alpha " + std::to_string(alpha));
                }
    // Nothing to draw, or no batch open: nothing drawn.
    ResizeQuad(1, 8, 8);
    ASSERT_NE(BeginQuads(), 0);
    DrawQuadsAt(1, nullptr, 5, 200);
    DrawQuadsAt(1, corners.data(), 0, 200);
    DrawQuadsAt(1, corners.data(), -3, 200);
    DrawQuadsAt(SlotCount, corners.data(), count, 200);
    EndQuads();
    DrawQuadsAt(1, corners.data(), count, 200);
    ExpectScreen("nothing drawn");
}

TEST_P(QuadModel, WideStretchedTextureMatchesTheModel) {
    // A name line like the credits': letters of bright strokes on keyed black.
    Picture line = PaintTexture(1, 688, 48, [](int x, int y) {
        int cell = x % 48, stroke = (cell / 6 + y / 8) % 3;
        if (cell < 4 || y < 3 || y > 44 || stroke == 0) return 0u;
        return uint32_t(0x203040 + (x * 5 % 200) + (y * 3 << 8));
    });
    ASSERT_NE(MakeQuad(1, 1), 0);
    for (int filter : {1, 0})
        for (int h : {16, 18, 48, 102, 200}) {
            Draw(1, line, 640 + 3 * h, h, 0, 330 - h / 2, 255, BlendOne, BlendDestinationAlpha,
                 filter);
            ExpectScreen("name line at height " + std::to_string(h));
        }
    // Shrunk, and stretched with its left part cut away.
    Draw(1, line, 301, 20, 3, 5, 128, BlendSourceAlpha, BlendInverseSourceAlpha, 1);
    Draw(1, line, 1500, 90, -600, 40, 200, BlendSourceAlpha, BlendOne, 1);
    Draw(1, line, 900, 60, -100, 420, 77, BlendSourceColour, BlendDestinationColour, 1);
    ExpectScreen("shrunk and cut");
}

TEST_P(QuadModel, DrawsNoticeEveryChangeOfTheTexture) {
    Picture disc = PaintTexture(1, 16, 16, [](int x, int y) { return Disc(x, y, 16); });
    Picture other = PaintTexture(2, 16, 16, Speckle);
    ASSERT_NE(MakeQuad(1, 1), 0);
    ASSERT_NE(MakeQuad(2, 2), 0);
    // Draws the disc quad at 8 x 8 (as the credits dots) and 11 x 13, twice each, and
    // checks the screen.
    int n = 0;
    auto drawBoth = [&](const Picture &t, const std::string &what) {
        for (int k = 0; k < 2; ++k) {
            Draw(1, t, 8, 8, 10 + 12 * n, 10 + 20 * k, 200, BlendSourceAlpha,
                 BlendInverseSourceAlpha, 1);
            Draw(1, t, 11, 13, 10 + 12 * n, 60 + 20 * k, 255, BlendOne, BlendDestinationAlpha, 1);
        }
        ++n;
        ExpectScreen(what);
    };
    drawBoth(disc, "first draws");

    // Painting into the texture, closed before the draw.
    ASSERT_NE(StartPaint(SpriteTarget(1)), 0);
    FillBox(4, 4, 5, 3, 0x0000FF);
    StopPaint();
    drawBoth(ReadSprite(1), "after painting");

    // Painting still open while quads are drawn from the texture.
    ASSERT_NE(StartPaint(SpriteTarget(1)), 0);
    PutPixel(7, 7, 0x00FF00);
    StopPaint();
    ASSERT_NE(StartPaint(SpriteTarget(1)), 0);
    PutPixel(7, 8, 0x00FF00);
    Draw(1, ReadOpenPaint(16, 16), 8, 8, 300, 10, 200, BlendSourceAlpha, BlendInverseSourceAlpha,
         1);
    FillCircle(8, 8, 4, 0xFF00FF);
    Draw(1, ReadOpenPaint(16, 16), 8, 8, 320, 10, 200, BlendSourceAlpha, BlendInverseSourceAlpha,
         1);
    StopPaint();
    ExpectScreen("draws while painting is open");
    drawBoth(ReadSprite(1), "painting closed again");

    // Blits and clears into the texture through a redirect.
    RedirectDisplay(1);
    BlitKeyed(2, 3, 3);
    RedirectDisplay(-1);
    drawBoth(ReadSprite(1), "after a keyed blit into it");
    RedirectDisplay(1);
    BlitOpaque(2, -6, 0);
    RedirectDisplay(-1);
    drawBoth(ReadSprite(1), "after an opaque blit into it");
    RedirectDisplay(1);
    ClearBackBuffer(0x102030);
    RedirectDisplay(-1);
    drawBoth(ReadSprite(1), "after a clear of it");

    // Another quad drawn into the texture, then the quad drawn into its own texture.
    Picture target = ReadSprite(1);
    RedirectDisplay(1);
    ASSERT_NE(BeginQuads(), 0);
    ResizeQuad(2, 12, 9);
    DrawQuad(2, 2, 3, 128);
    ResizeQuad(1, 19, 17);
    SetQuadBlend(BlendOne, BlendDestinationAlpha);
    DrawQuad(1, -1, -2);
    EndQuads();
    RedirectDisplay(-1);
    ModelDraw(target, other, 12, 9, 2, 3, 128, BlendSourceAlpha, BlendInverseSourceAlpha, true);
    ModelDraw(target, target, 19, 17, -1, -2, 255, BlendOne, BlendDestinationAlpha, true);
    Picture drawn = ReadSprite(1);
    ASSERT_EQ(drawn.pixels, target.pixels) << "quads drawn into a texture";
    drawBoth(drawn, "after quads drawn into it");

    // The slot remade at the same size (perhaps at the same address): the quad keeps the
    // old surface until it is made again.
    Picture before = drawn;
    Picture remade = PaintTexture(1, 16, 16, [](int x, int y) { return Speckle(y, x); });
    drawBoth(before, "slot remade, quad unchanged");
    for (int k = 0; k < 3; ++k) {
        remade = PaintTexture(1, 16, 16, [k](int x, int y) { return Speckle(x + k, y * 2); });
        ASSERT_NE(MakeQuad(1, 1), 0);
        drawBoth(remade, "slot and quad remade " + std::to_string(k));
    }
    ASSERT_NE(DuplicateSprite(2, 1), 0);
    ASSERT_NE(MakeQuad(1, 1), 0);
    drawBoth(other, "a duplicate made into the slot");
}

// ---------------------------------------------------------------------------------------
// The sampling steps of each tier against the plain tier, word for word: rows of every
// odd length and every mix of keyed texels, at weights from 0 to 255.
// ---------------------------------------------------------------------------------------

// Texel k of a row in one of the patterns (0 is keyed; the fourth byte is never looked at).
uint32_t PatternTexel(int pattern, int k, int row) {
    uint32_t colour = (Noise(uint32_t(k * 7 + row * 1013 + pattern * 31)) & 0xFFFFFFu) | 0x010101u;
    colour |= 0xAB000000u;
    switch (pattern) {
        case 0: return 0xAB000000u;                 // every texel keyed
        case 1: return colour;                      // none keyed
        case 2: return (k + row) % 2 ? colour : 0;  // every other
        case 3: return k % 3 == row ? 0 : colour;   // a keyed column in one row only
        case 4: return Noise(uint32_t(k * 13 + row)) % 3 ? colour : 0;  // speckled
        default: return k % 9 == 4 ? colour : 0;  // lone texels among keyed ones
    }
}

TEST(QuadSampleTiers, WideStepsGiveThePlainStepsBits) {
    std::vector<CodeTier> tiers;
    for (CodeTier tier : {Sse2Tier, Avx2Tier})
        if (tier <= CpuTier()) tiers.push_back(tier);
    if (tiers.empty()) GTEST_SKIP() << "no wide tier on this CPU";
    for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 23, 31, 33, 70})
        for (int pattern = 0; pattern < 6; ++pattern) {
            std::vector<uint32_t> row0(size_t(width) + 8), row1(size_t(width) + 8);
            for (int k = 0; k < width + 8; ++k) {
                row0[size_t(k)] = PatternTexel(pattern, k, 0);
                row1[size_t(k)] = PatternTexel(pattern, k, 1);
            }
            const int hi = width - 1;
            // Exact copies.
            std::vector<uint32_t> plainCopy(static_cast<size_t>(width)),
                wideCopy(static_cast<size_t>(width));
            CopyKeyedInTier(PlainTier, plainCopy.data(), row0.data(), width);
            for (CodeTier tier : tiers) {
                ASSERT_EQ(CopyKeyedInTier(tier, wideCopy.data(), row0.data(), width), width);
                ASSERT_EQ(wideCopy, plainCopy) << "copy, width " << width << " pattern " << pattern;
            }
            for (int fy : {0, 1, 77, 128, 255}) {
                const std::string where = "width " + std::to_string(width) + " pattern " +
                                          std::to_string(pattern) + " fy " + std::to_string(fy);
                // The vertical pass: the same colour and weight words, and the columns
                // marked live are the ones with weight left.
                std::vector<uint32_t> plainMixed(2 * size_t(width)), wideMixed(2 * size_t(width));
                ASSERT_EQ(MixColumnsInTier(PlainTier, row0.data(), row1.data(), fy, 0, hi,
                                           plainMixed.data()),
                          width);
                for (CodeTier tier : tiers) {
                    ASSERT_EQ(MixColumnsInTier(tier, row0.data(), row1.data(), fy, 0, hi,
                                               wideMixed.data()),
                              width);
                    ASSERT_EQ(wideMixed, plainMixed)
                        << "columns, " << where << " tier " << int(tier);
                    for (int t = 0; t < width; ++t)
                        ASSERT_EQ((LiveColumns[size_t(t) / 64] >> (t % 64)) & 1,
                                  plainMixed[2 * size_t(t) + 1] != 0)
                            << "live column " << t << ", " << where;
                }
                // The horizontal pass over pairs of columns, at weights 0..255, several
                // pixels to a pair.
                if (width < 2) continue;
                const int pixels = 3 * width + 1;
                std::vector<int32_t> first(static_cast<size_t>(pixels)),
                    weight(static_cast<size_t>(pixels));
                for (int i = 0; i < pixels; ++i) {
                    first[size_t(i)] = std::min(i / 3, width - 2);
                    weight[size_t(i)] = i % 5 == 0 ? 0 : (i * 37 + fy) % 256;
                }
                std::vector<uint32_t> plainOut(static_cast<size_t>(pixels)),
                    wideOut(static_cast<size_t>(pixels));
                MixAcrossInTier(PlainTier, plainMixed.data(), first.data(), weight.data(), 0,
                                pixels, plainOut.data());
                for (CodeTier tier : tiers) {
                    ASSERT_EQ(MixAcrossInTier(tier, plainMixed.data(), first.data(), weight.data(),
                                              0, pixels, wideOut.data()),
                              pixels);
                    ASSERT_EQ(wideOut, plainOut) << "across, " << where << " tier " << int(tier);
                }
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Loops, QuadModel, ::testing::Values(2, 1, 0),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return info.param == 2 ? "Wide" : info.param ? "Vector" : "Plain";
                         });

}  // namespace
