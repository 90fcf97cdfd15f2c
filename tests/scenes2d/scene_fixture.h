// scene_fixture.h - the null backend with hooks that record every presented frame and sleep.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/display/display_backend.h"
#include "platform/hosts/null_backend.h"
#include "assets/pictures.h"
#include "platform/display/platform.h"
#include "state/program_state.h"
#include "state/slots.h"

namespace scenetest {

// Called with the index of each presented frame (0 = first of the test) and its pixels.
inline std::function<void(int, const PixelSurface *)> OnPresented;
inline int PresentCount = 0;
inline std::vector<int> Sleeps;

inline void HookPresented(const PixelSurface *frame) {
    const PlatformBackend *null = NullBackend();
    if (null->host.Presented != nullptr) null->host.Presented(frame);
    int index = PresentCount++;
    if (OnPresented) OnPresented(index, frame);
}

inline void HookSleep(int ms) {
    Sleeps.push_back(ms);
    NullBackend()->host.Sleep(ms);
}

// A pixel of a presented frame in the colour form (red in the low byte).
inline uint32_t FrameColour(const PixelSurface *frame, int x, int y) {
    uint32_t p = frame->pixels[y * frame->pitch + x];
    return ((p >> 16) & 255u) | (p & 0xFF00u) | ((p & 255u) << 16);
}

// A pixel of a sprite or of the back buffer, read through the painting service.
inline uint32_t TargetColour(PaintTarget target, int x, int y) {
    if (!StartPaint(target)) return 0xFFFFFFFFu;
    uint32_t colour = ReadPixel(x, y);
    StopPaint();
    return colour;
}

// A carried picture as colours, row by row (loaded through spare sprite slot 250).
struct PictureColours {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> colours;
    uint32_t At(int x, int y) const { return colours[size_t(y) * size_t(width) + size_t(x)]; }
};

inline PictureColours ReadPicture(int picture) {
    PictureColours result;
    const int spare = 250;
    if (!LoadSpritePicture(spare, picture, 0)) return result;
    result.width = SpriteWidthOf(spare);
    result.height = SpriteHeightOf(spare);
    result.colours.resize(size_t(result.width) * size_t(result.height));
    if (StartPaint(SpriteTarget(spare))) {
        for (int y = 0; y < result.height; y++)
            for (int x = 0; x < result.width; x++)
                result.colours[size_t(y) * size_t(result.width) + size_t(x)] = ReadPixel(x, y);
        StopPaint();
    }
    ReleaseSprite(spare);
    return result;
}

inline uint32_t Rgb(int red, int green, int blue) {
    return uint32_t(red) + uint32_t(green) * 256u + uint32_t(blue) * 65536u;
}

// Escape goes down for the snapshot after frame `down` and up for the one after `up`.
inline void ScriptEscape(int frame, int down, int up) {
    if (frame == down) NullBackendSetKey(KeyEscape, 1);
    if (frame == up) NullBackendSetKey(KeyEscape, 0);
}

// A scene that ends the program where its test does not expect it: the test process must
// not end quietly with code 0, which would pass it unchecked.
inline void UnexpectedEnd() {
    std::fprintf(stderr, "the program ended (EndProgram) in the middle of a test\n");
    std::fflush(stderr);
    std::_Exit(3);
}

}  // namespace scenetest

// Each test starts with a fresh display, a fixed seed, an empty particle list and no hooks.
class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static PlatformBackend hooked;
        hooked = *NullBackend();
        hooked.host.Presented = scenetest::HookPresented;
        hooked.host.Sleep = scenetest::HookSleep;
        SetPlatformBackend(&hooked);
        SetEndProgramHandler(scenetest::UnexpectedEnd);
        NullBackendReset();
        ASSERT_NE(OpenDisplay(640, 480, 32, "test"), 0);
        SeedRandom(1);
        ParticleList = ParticleListSlot;
        MakeRecordList(ParticleList, ParticleRecordSize, 0);
        scenetest::OnPresented = nullptr;
        scenetest::PresentCount = 0;
        scenetest::Sleeps.clear();
    }
    void TearDown() override {
        scenetest::OnPresented = nullptr;
        NullBackendSetKey(KeyEscape, 0);
        ReadKeyboard();
        KeyReleased(KeyEscape);  // forget any press left over
        ReleaseAllQuads();
        ReleaseAllSprites();
    }
};
