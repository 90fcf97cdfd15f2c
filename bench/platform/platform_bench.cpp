// platform_bench.cpp - the display service's primitives beside SDL2's software blitter
// doing the same work, and memset/memcpy of the same bytes as the floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <SDL.h>

#include "platform/display/display_backend.h"
#include "platform/hosts/null_backend.h"
#include "platform/display/platform.h"

namespace {

// Each drawing job is timed through the display service on the null display and again through
// SDL's software surfaces, with plain memory runs beside the clear and opaque copy. The first
// benchmark to call Ready builds one shared Setup, which fills the service's sprites and quads and
// the matching SDL surfaces from the same pixel pattern. The drawing loops then paint over what
// earlier iterations left on the shared targets. The clear, blit and memory runs also report bytes
// per second; the tile and quad runs report time alone.
constexpr int W = ScreenWidth, H = ScreenHeight;

// Sprite slots used here.
constexpr int FullPicture = 1, KeyedPicture = 2, TileStrip = 3, DotTexture = 4, TitleTexture = 5,
              WideTexture = 6;

// A pixel pattern with about half its pixels black (for the keyed cases).
uint32_t Pattern(int x, int y, bool holes) {
    // The holes form a checkerboard of cells 7 wide and 5 high: x = 7, y = 0 gives 1 + 0, odd, so
    // black, while x = 7, y = 5 gives 1 + 1, even, so coloured.
    if (holes && ((x / 7 + y / 5) & 1)) return 0;
    // The constant 0x400000 keeps every drawn pixel nonzero. Without it pixel (0, 0) would come
    // out as 0 and count as a hole under colour key 0.
    return uint32_t((x * 3 + y * 5) & 255) | uint32_t((x ^ y) & 255) << 8 | 0x400000u;
}

void Paint(int slot, int width, int height, bool holes, int mode) {
    MakeSprite(slot, width, height, mode);
    StartPaint(SpriteTarget(slot));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) PutPixel(x, y, Pattern(x, y, holes));
    StopPaint();
}

SDL_Surface *SdlSurface(int width, int height, bool holes) {
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    for (int y = 0; y < height; ++y) {
        // The pitch counts bytes and may exceed width * 4, so the row offset is added to a byte
        // pointer before the cast to pixels.
        auto *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(s->pixels) + y * s->pitch);
        for (int x = 0; x < width; ++x) row[x] = Pattern(x, y, holes);
    }
    return s;
}

struct Setup {
    SDL_Surface *screen, *full, *keyed, *tiles, *dot, *title, *wide;
    std::vector<uint32_t> floorFrom, floorTo;
    Setup() {
        SetPlatformBackend(NullBackend());
        OpenDisplay(W, H, 32, "bench");
        SetQuadFiltering(1);
        Paint(FullPicture, W, H, false, 0);
        Paint(KeyedPicture, W, H, true, 0);
        Paint(TileStrip, 1056, 32, false, 0);
        Paint(DotTexture, 8, 8, true, TextureMode);
        Paint(TitleTexture, 16, 16, true, TextureMode);
        Paint(WideTexture, 688, 48, true, TextureMode);
        // Quad numbers are separate from sprite slots: quad 1 shows sprite 4, quad 2 sprite 5 and
        // quad 3 sprite 6. The benchmarks below pass the quad numbers to DrawQuad.
        MakeQuad(1, DotTexture);
        MakeQuad(2, TitleTexture);
        ResizeQuad(2, 16, 20);
        MakeQuad(3, WideTexture);
        ResizeQuad(3, 1240, 200);
        screen = SdlSurface(W, H, false);
        full = SdlSurface(W, H, false);
        keyed = SdlSurface(W, H, true);
        SDL_SetColorKey(keyed, SDL_TRUE, 0);
        tiles = SdlSurface(1056, 32, false);
        dot = SdlSurface(8, 8, true);
        SDL_SetColorKey(dot, SDL_TRUE, 0);
        SDL_SetSurfaceBlendMode(dot, SDL_BLENDMODE_ADD);
        title = SdlSurface(16, 16, true);
        SDL_SetColorKey(title, SDL_TRUE, 0);
        SDL_SetSurfaceBlendMode(title, SDL_BLENDMODE_ADD);
        // Matches the 160 that TitleQuadsService passes to DrawQuad; in add mode SDL scales the
        // source by 160 / 255 before adding it.
        SDL_SetSurfaceAlphaMod(title, 160);
        wide = SdlSurface(688, 48, true);
        SDL_SetColorKey(wide, SDL_TRUE, 0);
        // Writing both buffers here touches their memory before timing starts, so the memset and
        // memcpy loops do not pay for first use.
        floorFrom.assign(size_t(W) * H, 0x123456);
        floorTo.assign(size_t(W) * H, 0);
    }
};

Setup &Ready() {
    // The static is built once, on the first call. Benchmarks call Ready before their loop, which
    // keeps this work out of the measured time.
    static Setup setup;
    return setup;
}

constexpr int64_t ScreenBytes = int64_t(W) * H * 4;

// --- full-screen clear ------------------------------------------------------------------

void ClearService(benchmark::State &state) {
    Ready();
    uint32_t colour = 0;
    for (auto _ : state) ClearBackBuffer(colour++ & 0xFF);
    state.SetBytesProcessed(state.iterations() * ScreenBytes);
}
BENCHMARK(ClearService);

void ClearSdlFillRect(benchmark::State &state) {
    Setup &s = Ready();
    uint32_t colour = 0;
    for (auto _ : state) SDL_FillRect(s.screen, nullptr, colour++ & 0xFF);
    state.SetBytesProcessed(state.iterations() * ScreenBytes);
}
BENCHMARK(ClearSdlFillRect);

void ClearMemset(benchmark::State &state) {
    Setup &s = Ready();
    int value = 0;
    for (auto _ : state) {
        // The byte is repeated in all four bytes of a pixel, so 1 gives 0x01010101; the number of
        // bytes written equals that of a full clear.
        std::memset(s.floorTo.data(), value++ & 0xFF, size_t(ScreenBytes));
        // Makes the compiler assume the buffer is read, so it cannot drop the stores as unused.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * ScreenBytes);
}
BENCHMARK(ClearMemset);

// --- full-screen blits ------------------------------------------------------------------

void OpaqueBlitService(benchmark::State &state) {
    Ready();
    for (auto _ : state) BlitOpaque(FullPicture, 0, 0);
    state.SetBytesProcessed(state.iterations() * ScreenBytes);
}
BENCHMARK(OpaqueBlitService);

void OpaqueBlitSdl(benchmark::State &state) {
    Setup &s = Ready();
    for (auto _ : state) SDL_BlitSurface(s.full, nullptr, s.screen, nullptr);
    state.SetBytesProcessed(state.iterations() * ScreenBytes);
}
BENCHMARK(OpaqueBlitSdl);

void CopyMemcpy(benchmark::State &state) {
    Setup &s = Ready();
    for (auto _ : state) {
        std::memcpy(s.floorTo.data(), s.floorFrom.data(), size_t(ScreenBytes));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * ScreenBytes);
}
BENCHMARK(CopyMemcpy);

void KeyedBlitService(benchmark::State &state) {
    Ready();
    for (auto _ : state) BlitKeyed(KeyedPicture, 0, 0);
    state.SetBytesProcessed(state.iterations() * ScreenBytes);
}
BENCHMARK(KeyedBlitService);

void KeyedBlitSdl(benchmark::State &state) {
    Setup &s = Ready();
    for (auto _ : state) SDL_BlitSurface(s.keyed, nullptr, s.screen, nullptr);
    state.SetBytesProcessed(state.iterations() * ScreenBytes);
}
BENCHMARK(KeyedBlitSdl);

// --- 330 clipped 32 x 32 tiles: a 22 x 15 grid shifted so the outer tiles are cut ------

void TilesService(benchmark::State &state) {
    Ready();
    for (auto _ : state)
        for (int ty = 0; ty < 15; ++ty)
            for (int tx = 0; tx < 22; ++tx) {
                // The strip holds 1056 / 32 = 33 tiles. The sum tx + ty reaches 21 + 14 = 35,
                // which wraps to tile 2.
                int tile = (tx + ty) % 33;
                SetSpriteClip(TileStrip, tile * 32, 0, 32, 32);
                BlitOpaque(TileStrip, tx * 32 - 13, ty * 32 - 7);
            }
}
BENCHMARK(TilesService);

void TilesSdl(benchmark::State &state) {
    Setup &s = Ready();
    for (auto _ : state)
        for (int ty = 0; ty < 15; ++ty)
            for (int tx = 0; tx < 22; ++tx) {
                int tile = (tx + ty) % 33;
                SDL_Rect from = {tile * 32, 0, 32, 32};
                // SDL writes the clipped rectangle back into the destination, so it is set afresh
                // for every tile.
                SDL_Rect to = {tx * 32 - 13, ty * 32 - 7, 32, 32};
                SDL_BlitSurface(s.tiles, &from, s.screen, &to);
            }
}
BENCHMARK(TilesSdl);

// --- quad batches ----------------------------------------------------------------------

// 5,000 8 x 8 keyed dots added with (one, destination alpha), as the greetings draw them.
void DotQuadsService(benchmark::State &state) {
    Ready();
    for (auto _ : state) {
        BeginQuads();
        SetQuadBlend(BlendOne, BlendDestinationAlpha);
        // The moduli are 640 - 8 and 480 - 8, which keeps each dot whole on a 640 x 480 screen; i
        // = 18 gives x = 666 % 632 = 34.
        for (int i = 0; i < 5000; ++i) DrawQuad(1, (i * 37) % 632, (i * 53) % 472);
        EndQuads();
    }
}
BENCHMARK(DotQuadsService);

void DotQuadsSdlAdd(benchmark::State &state) {
    Setup &s = Ready();
    for (auto _ : state)
        for (int i = 0; i < 5000; ++i) {
            SDL_Rect to = {(i * 37) % 632, (i * 53) % 472, 8, 8};
            SDL_BlitSurface(s.dot, nullptr, s.screen, &to);
        }
}
BENCHMARK(DotQuadsSdlAdd);

// 1,000 16 x 16 textures stretched to 16 x 20, (source alpha, one).
void TitleQuadsService(benchmark::State &state) {
    Ready();
    for (auto _ : state) {
        BeginQuads();
        SetQuadBlend(BlendSourceAlpha, BlendOne);
        // Here the limits are 640 - 16 and 480 - 20, the room left by a quad stretched to 16 x 20.
        for (int i = 0; i < 1000; ++i) DrawQuad(2, (i * 37) % 624, (i * 53) % 460, 160);
        EndQuads();
    }
}
BENCHMARK(TitleQuadsService);

void TitleQuadsSdlScaledAdd(benchmark::State &state) {
    Setup &s = Ready();
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) {
            SDL_Rect to = {(i * 37) % 624, (i * 53) % 460, 16, 20};
            SDL_BlitScaled(s.title, nullptr, s.screen, &to);
        }
}
BENCHMARK(TitleQuadsSdlScaledAdd);

// One 688 x 48 texture stretched bilinearly to 1240 x 200 (cut at the screen).
void WideQuadService(benchmark::State &state) {
    Ready();
    for (auto _ : state) {
        BeginQuads();
        // The quad runs from x = -300 to 940, so it overhangs a 640-pixel screen by 300 on both
        // sides.
        DrawQuad(3, -300, 140);
        EndQuads();
    }
}
BENCHMARK(WideQuadService);

// SDL's software stretch samples the nearest texel only: a floor, not an equal.
void WideQuadSdlScaledNearest(benchmark::State &state) {
    Setup &s = Ready();
    for (auto _ : state) {
        // Must be rebuilt each time: SDL stores the clipped result here, and reusing that would
        // change the stretch.
        SDL_Rect to = {-300, 140, 1240, 200};
        SDL_BlitScaled(s.wide, nullptr, s.screen, &to);
    }
}
BENCHMARK(WideQuadSdlScaledNearest);

}  // namespace
