// scenes2d_bench.cpp - CPU cost of the heaviest frame of the particle, tile, ring and sine-bar scenes.
#include <benchmark/benchmark.h>

#include "assets/pictures.h"
#include "platform/display/display_backend.h"
#include "platform/hosts/null_backend.h"
#include "platform/display/platform.h"
#include "state/program_state.h"
#include "state/slots.h"
#include "scenes2d/scenes2d.h"

namespace {

void OpenNullDisplay() {
    SetPlatformBackend(NullBackend());
    NullBackendReset();
    OpenDisplay(640, 480, 32, "bench");
    SetQuadFiltering(1);  // as start-up sets it
    SeedRandom(1);
    ParticleList = ParticleListSlot;
    MakeRecordList(ParticleList, ParticleRecordSize, 0);
}

// A travelling-point frame of the dissolve with the list held near its cap of 1000 records
// (the steady state of the scene): band, keyed cover, a burst with its darkening dots, all
// particles drawn and moved, and the flip.
void BM_ParticleFrame(benchmark::State &state) {
    OpenNullDisplay();
    LoadSpritePicture(CoverSprite, PictureCover, 0);
    LoadSpritePicture(BandSprite, PictureBand, 0);
    BuildGlowTexture();
    BuildSpeckTexture();
    int column = 0;
    auto frame = [&] {
        PresentFrame();
        ClearBackBuffer(0);
        BlitOpaque(BandSprite, 0, 122);
        BlitKeyed(CoverSprite, 0, 0);
        column = column < 642 ? column + 1 : 1;
        SpawnParticles(column, 234);
        StepParticles();
    };
    for (int n = 0; n < 400; n++) frame();  // fill the list up to its steady state
    for (auto _ : state) frame();
    state.counters["records"] = RecordCount(ParticleList);
    ReleaseAllQuads();
    ReleaseAllSprites();
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond);

// Every tile-scroller frame costs the same: 330 clipped opaque tile blits.
void BM_TileFrame(benchmark::State &state) {
    OpenNullDisplay();
    const int pictures[TileStripCount] = {PictureTilesA, PictureTilesB, PictureTilesC,
                                          PictureTilesD};
    for (int strip = 0; strip < TileStripCount; strip++) {
        LoadSpritePicture(FirstTileStripSprite + strip, pictures[strip], 0);
    }
    int p = 0;
    for (auto _ : state) {
        ClearBackBuffer(0);
        DrawTileGrid(p, p, 32 - p);
        PresentFrame();
        p = (p + 1) & 31;
    }
    ReleaseAllSprites();
}
BENCHMARK(BM_TileFrame)->Unit(benchmark::kMicrosecond);

// Ring frames: two full-screen ring copies and the framing picture twice.
void BM_RingFrame(benchmark::State &state) {
    OpenNullDisplay();
    MakeSprite(OpaqueRingsSprite, 640, 480, 0);
    if (StartPaint(SpriteTarget(OpaqueRingsSprite))) {
        for (int n = 300; n >= 20; n -= 20) {
            FillCircle(320, 240, n, 250u * 0x010101u);
            FillCircle(320, 240, n - 10, 0);
        }
        StopPaint();
    }
    DuplicateSprite(OpaqueRingsSprite, KeyedRingsSprite);
    LoadSpritePicture(FrameSprite, PictureFrame, 0);
    int i = 0;
    for (auto _ : state) {
        DrawRingFrame(i);
        PresentFrame();
        i = (i + 1) % 502;
    }
    ReleaseAllSprites();
}
BENCHMARK(BM_RingFrame)->Unit(benchmark::kMicrosecond);

// Sine-bar frames: 384 bar blits with a sine each and the keyed framing picture.
void BM_SineBarFrame(benchmark::State &state) {
    OpenNullDisplay();
    LoadSpritePicture(FrameSprite, PictureFrame, 0);
    BuildColourBars();
    int centreX = (640 - SpriteWidthOf(BarASprite)) / 2;
    int topY = (480 - SpriteHeightOf(BarASprite)) / 2 + 85;
    SpinAngle = 0.0f;
    SpinStep = 2.0f;
    for (auto _ : state) {
        DrawSineBarFrame(centreX, topY, 80);
        SpinAngle = float(SpinAngle + 3.0f);
        if (SpinAngle > 906.0f) SpinAngle = 0.0f;
        PresentFrame();
    }
    ReleaseAllSprites();
}
BENCHMARK(BM_SineBarFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
