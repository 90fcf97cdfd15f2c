// dots_bench.cpp - frame costs of the dot effects on the null display (run pinned: taskset -c 1).
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

#include "assets/pictures.h"
#include "dots/dots.h"
#include "platform/display/display_backend.h"
#include "platform/hosts/null_backend.h"
#include "platform/display/platform.h"
#include "state/program_state.h"
#include "state/slots.h"

namespace {

void OpenBenchDisplay() {
    SetPlatformBackend(NullBackend());
    NullBackendReset();
    OpenDisplay(640, 480, 32, "bench");
    SeedRandom(1);
}

// Every glyph cell lit: every fed column is a full column of 16 dots.
void LightAllGlyphCells() {
    for (int g = 0; g <= 58; g++) {
        for (int j = 0; j < 1024; j++) GlyphCells[g][j] = 255;
    }
}

void FillEvenPoints() {
    for (int m = 0; m < PathPointCount; m += 2) PathPoints[m].z = 255.0f;
}

// One dot-morph frame: 3534 dots morphed, rotated, projected and plotted, and the logo.
void BM_DotMorphFrame(benchmark::State &state) {
    OpenBenchDisplay();
    LoadSpritePicture(DotLogoSprite, PictureDotLogo);
    ShapeNumber = 2;
    ComputeDotTargets(2);
    for (auto _ : state) {
        ClearBackBuffer(0);
        BlitOpaque(DotLogoSprite, 0, 380);
        StartPaint(BackBufferTarget());
        MorphDots();
        PlotDots();
        StopPaint();
        PresentFrame();
    }
    ReleaseSprite(DotLogoSprite);
}
BENCHMARK(BM_DotMorphFrame)->Unit(benchmark::kMicrosecond);

// The scrollers' own share of a frame: one glyph column fed and every dot value shifted
// along the full credits band (the quads are the display service's share).
void BM_FeedAndShiftFullBand(benchmark::State &state) {
    LightAllGlyphCells();
    BuildScrollPath(0);
    FillEvenPoints();
    const std::string title = CreditTitles[1];
    int32_t position = 3, offset = 0;
    for (auto _ : state) {
        FeedScrollColumn(title, &position, &offset);
        if (position > 20) position = 3;
        ShiftPathDots();
        benchmark::DoNotOptimize(PathPoints[0].z);
    }
}
BENCHMARK(BM_FeedAndShiftFullBand)->Unit(benchmark::kMicrosecond);

// A greetings frame with the whole ring full: 5440 dots, the whole picture, the ring
// offset by (ring x, ring y) so that some dots pile up at the clamps.
void BM_GreetingsFrameFullRing(benchmark::State &state) {
    OpenBenchDisplay();
    LightAllGlyphCells();
    BuildScrollPath(1);
    FillEvenPoints();
    LoadSpritePicture(GreetPictureSprite, PictureGreetPicture);
    LoadSpritePicture(GreetDotSprite, PictureGreetDot, TextureMode);
    MakeQuad(GreetDotQuad, GreetDotSprite);
    ResizeQuad(GreetDotQuad, 8, 8);
    const std::string text = GreetingsText;
    int32_t position = 3, offset = 0;
    const int ringX = (int)state.range(0), ringY = (int)state.range(1);
    for (auto _ : state) {
        PresentFrame();
        ClearBackBuffer(0);
        FeedScrollColumn(text, &position, &offset);
        ShiftPathDots();
        SetSpriteClip(GreetPictureSprite, 0, 0, 160, 120);
        BlitOpaque(GreetPictureSprite, 200, 100);
        BeginQuads();
        SetQuadBlend(BlendOne, BlendDestinationAlpha);
        DrawPathDots(GreetDotQuad, ringX, ringY, 620, 440, 0, 0, 200);
        EndQuads();
    }
    ReleaseQuad(GreetDotQuad);
    ReleaseSprite(GreetPictureSprite);
}
BENCHMARK(BM_GreetingsFrameFullRing)
    ->Args({0, 0})
    ->Args({-300, 200})
    ->Unit(benchmark::kMicrosecond);

// A credits frame with the whole band full (5776 dots), the name buffer rebuilt, and the
// name quad at breath h (16: 688 x 16, 200: 1240 x 200 of which 640 columns show).
void BM_CreditsFrameFullBand(benchmark::State &state) {
    OpenBenchDisplay();
    LightAllGlyphCells();
    BuildScrollPath(0);
    FillEvenPoints();
    MakeSprite(NameBufferSprite, 688, 48, TextureMode);
    LoadCreditsArt();
    const std::string title = CreditTitles[1], names = CreditNameLines[1];
    int32_t position = 3, offset = 0, shift = 0, namePosition = 2;
    const int h = (int)state.range(0);
    for (auto _ : state) {
        PresentFrame();
        ClearBackBuffer(0);
        BlitOpaque(CreditsBackgroundSprite, 0, 0);
        FeedScrollColumn(title, &position, &offset);
        if (position > 20) position = 3;
        ShiftPathDots();
        shift += 3;
        if (shift >= 48) {
            shift = 0;
            namePosition = namePosition >= 30 ? 2 : namePosition + 1;
        }
        DrawNameBuffer(names, namePosition, shift);
        BeginQuads();
        DrawPathDots(TitleDotQuad, 0, 0, 610, 450, 70, -70, 200);
        SetQuadBlend(BlendOne, BlendDestinationAlpha);
        ResizeQuad(NameQuad, 640 + 3 * h, h);
        DrawQuad(NameQuad, 0, 330 - h / 2, 255);
        EndQuads();
        BlitOpaque(CreditsPortraitSprite, 28, 115);
    }
    ReleaseQuad(NameQuad);
    ReleaseQuad(TitleDotQuad);
    ReleaseSprite(FontStripSprite);
    ReleaseSprite(CreditsBackgroundSprite);
    ReleaseSprite(CreditsPortraitSprite);
}
BENCHMARK(BM_CreditsFrameFullBand)->Arg(16)->Arg(200)->Unit(benchmark::kMicrosecond);

// The credits frame's two heavy parts on their own, over the background: the full band
// of title dots, and the name buffer rebuilt and drawn as the name quad at breath h.
void BM_CreditsTitleDots(benchmark::State &state) {
    OpenBenchDisplay();
    LightAllGlyphCells();
    BuildScrollPath(0);
    FillEvenPoints();
    LoadSpritePicture(TitleDotSprite, PictureTitleDot, TextureMode);
    MakeQuad(TitleDotQuad, TitleDotSprite);
    ResizeQuad(TitleDotQuad, 8, 8);
    LoadSpritePicture(CreditsBackgroundSprite, PictureCreditsBackground);
    for (auto _ : state) {
        BlitOpaque(CreditsBackgroundSprite, 0, 0);
        BeginQuads();
        DrawPathDots(TitleDotQuad, 0, 0, 610, 450, 70, -70, 200);
        EndQuads();
    }
    ReleaseQuad(TitleDotQuad);
    ReleaseSprite(CreditsBackgroundSprite);
}
BENCHMARK(BM_CreditsTitleDots)->Unit(benchmark::kMicrosecond);

void BM_CreditsNameQuad(benchmark::State &state) {
    OpenBenchDisplay();
    MakeSprite(NameBufferSprite, 688, 48, TextureMode);
    LoadSpritePicture(FontStripSprite, PictureFontStrip);
    LoadSpritePicture(CreditsBackgroundSprite, PictureCreditsBackground);
    const std::string names = CreditNameLines[1];
    int32_t shift = 0, namePosition = 2;
    const int h = (int)state.range(0);
    for (auto _ : state) {
        BlitOpaque(CreditsBackgroundSprite, 0, 0);
        shift += 3;
        if (shift >= 48) {
            shift = 0;
            namePosition = namePosition >= 30 ? 2 : namePosition + 1;
        }
        DrawNameBuffer(names, namePosition, shift);
        BeginQuads();
        SetQuadBlend(BlendOne, BlendDestinationAlpha);
        ResizeQuad(NameQuad, 640 + 3 * h, h);
        DrawQuad(NameQuad, 0, 330 - h / 2, 255);
        EndQuads();
    }
    ReleaseQuad(NameQuad);
    ReleaseSprite(FontStripSprite);
    ReleaseSprite(CreditsBackgroundSprite);
}
BENCHMARK(BM_CreditsNameQuad)->Arg(16)->Arg(200)->Unit(benchmark::kMicrosecond);

// The scenes themselves, start to end, with every glyph cell lit; items are frames, so
// the time per item is the mean CPU time of a frame.
void BM_GreetingsScene(benchmark::State &state) {
    OpenBenchDisplay();
    LightAllGlyphCells();
    for (auto _ : state) {
        BuildScrollPath(1);
        GreetingsScene();
    }
    state.SetItemsProcessed(state.iterations() * 2938);
}
BENCHMARK(BM_GreetingsScene)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_CreditsScene(benchmark::State &state) {
    OpenBenchDisplay();
    LightAllGlyphCells();
    for (auto _ : state) {
        BuildScrollPath(0);
        CreditsScene();
    }
    state.SetItemsProcessed(state.iterations() * 1800);
}
BENCHMARK(BM_CreditsScene)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
