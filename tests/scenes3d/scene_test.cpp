// scene_test.cpp - the spinning-object passes and the wave surface run against the engine.
//
// The scenes run on the null backend with the engine library's offscreen screen, the
// library that lands beside this test. A hook on every presented frame records what the
// checks need: frame counts, the spin angle and wave phase, and on chosen frames the frame
// itself with the sprites it was drawn from.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "assets/pictures.h"
#include "platform/display/display_backend.h"
#include "platform/hosts/null_backend.h"
#include "platform/display/platform.h"
#include "state/program_state.h"
#include "state/slots.h"
#include "scenes3d/engine_binding.h"
#include "scenes3d/scenes3d.h"
#include "tests/death_test_style.h"

namespace {

constexpr uint32_t White = 0xFFFFFF;

// A picture in colour form (red in the low byte), row by row.
struct Snapshot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool AnyLit() const {
        for (uint32_t p : pixels)
            if (p != 0) return true;
        return false;
    }
};

// Memory order blue, green, red, fourth byte -> red + green * 256 + blue * 65536.
uint32_t ColourOf(uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
}

Snapshot FromSurface(const uint32_t *pixels, int width, int height, int pitch) {
    Snapshot shot{width, height, {}};
    shot.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            shot.pixels[static_cast<size_t>(y) * width + x] =
                ColourOf(pixels[static_cast<size_t>(y) * pitch + x]);
    return shot;
}

// Reads a paint target pixel by pixel (sprites and images of a known size).
Snapshot FromTarget(PaintTarget target, int width, int height) {
    Snapshot shot{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
    if (StartPaint(target) == 0) {
        ADD_FAILURE() << "cannot paint on target " << target.kind << "/" << target.slot;
        return shot;
    }
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            shot.pixels[static_cast<size_t>(y) * width + x] = ReadPixel(x, y);
    StopPaint();
    return shot;
}

Snapshot FromTexture(int texture) {
    QeltoSurface *surface = TextureOutput(texture);
    if (surface == nullptr) return Snapshot{};
    return FromSurface(surface->pixels, surface->width, surface->height, surface->pitch);
}

// ---------------------------------------------------------------------------------------
// The display: the null backend with the engine's screen, opened once per process.
// ---------------------------------------------------------------------------------------

PlatformBackend Backend;
void (*NullPresented)(const PixelSurface *) = nullptr;
std::function<void(const PixelSurface *)> OnFrame;

void RecordingPresented(const PixelSurface *frame) {
    if (NullPresented != nullptr) NullPresented(frame);
    if (OnFrame) OnFrame(frame);
}

bool OpenTestDisplay() {
    static int opened = -1;
    if (opened >= 0) return opened == 1;
    opened = 0;
    char *base = SDL_GetBasePath();
    LoadEngineLibrary(base);
    SDL_free(base);
    if (!EngineLoaded()) return false;
    UseOffscreen3D(1);
    if (InitEngine3D() == 0) return false;
    Backend = PlatformBackend{EngineScreen(), NullHost(), BackendClock{}};
    NullPresented = Backend.host.Presented;
    Backend.host.Presented = RecordingPresented;
    SetPlatformBackend(&Backend);
    NullBackendReset();
    opened = OpenDisplay(640, 480, 32, "test") != 0 ? 1 : 0;
    return opened == 1;
}

// Counts a scene's presented frames while it runs.
int CountFrames(const std::function<void()> &scene) {
    int before = NullBackendFramesPresented();
    scene();
    return NullBackendFramesPresented() - before;
}

// Expected picture of a frame: black, the given blits, the overlay keyed over them.
struct Blit {
    const Snapshot *source;  // nullptr: nothing drawn (the band stays black)
    int sourceY, rows, x, y;
};

Snapshot Compose(const std::vector<Blit> &blits, const Snapshot &overlay) {
    Snapshot frame{640, 480, std::vector<uint32_t>(640 * 480, 0)};
    for (const Blit &blit : blits) {
        if (blit.source == nullptr) continue;
        for (int row = 0; row < blit.rows; row++) {
            int y = blit.y + row;
            if (y < 0 || y >= 480) continue;
            for (int column = 0; column < blit.source->width; column++) {
                int x = blit.x + column;
                if (x >= 0 && x < 640)
                    frame.pixels[y * 640 + x] = blit.source->At(column, blit.sourceY + row);
            }
        }
    }
    for (size_t k = 0; k < frame.pixels.size(); k++)
        if (overlay.pixels[k] != 0) frame.pixels[k] = overlay.pixels[k];
    return frame;
}

// The number of pixels where two frames differ (0 when they match).
int Mismatches(const Snapshot &a, const Snapshot &b) {
    if (a.pixels.size() != b.pixels.size()) return -1;
    int count = 0;
    for (size_t k = 0; k < a.pixels.size(); k++) count += a.pixels[k] != b.pixels[k];
    return count;
}

// ---------------------------------------------------------------------------------------
// One run of the whole spinning-object stretch, recorded once per process.
// ---------------------------------------------------------------------------------------

constexpr int SlideFrame = 300;    // a frame of pass 0 with the square wholly on screen
constexpr int LateBandFrame = 60;  // a frame of pass 4 with every band filled

struct SpinRecord {
    bool ran = false;
    int frames[5] = {};
    float angle[5] = {};
    Snapshot overlay;
    Snapshot textureAfterSetUp, textureAfterPass3, faceImage;
    Snapshot slideFrame, slideSprite;              // pass 0, frame SlideFrame
    Snapshot firstBandFrame, firstBandSprites[2];  // pass 4, frame 1: the first two slices
    Snapshot lateBandFrame;                        // pass 4, frame LateBandFrame
    std::vector<Snapshot> lateBandSprites;         // every slice on that frame
};

const SpinRecord &RunSpinningStretch() {
    static SpinRecord record;
    if (record.ran) return record;
    record.ran = true;
    SpinAngle = 0.0f;
    SetUpSpinningObject();
    record.overlay = FromTarget(SpriteTarget(SpinOverlaySprite), 640, 480);
    record.textureAfterSetUp = FromTexture(CubeTexture);
    for (int pass = 0; pass < 5; pass++) {
        int frame = 0;
        OnFrame = [&](const PixelSurface *shown) {
            frame++;
            auto shot = [&] {
                return FromSurface(shown->pixels, shown->width, shown->height, shown->pitch);
            };
            if (pass == 0 && frame == SlideFrame) {
                record.slideFrame = shot();
                record.slideSprite = FromTarget(SpriteTarget(FirstSliceSprite), 240, 240);
            }
            if (pass == 4 && frame == 1) {
                record.firstBandFrame = shot();
                record.firstBandSprites[0] = FromTarget(SpriteTarget(FirstSliceSprite), 240, 240);
                record.firstBandSprites[1] =
                    FromTarget(SpriteTarget(FirstSliceSprite + 1), 240, 240);
            }
            if (pass == 4 && frame == LateBandFrame) {
                record.lateBandFrame = shot();
                for (int k = 0; k < SliceSpriteCount; k++)
                    record.lateBandSprites.push_back(
                        FromTarget(SpriteTarget(FirstSliceSprite + k), 240, 240));
            }
        };
        record.frames[pass] = CountFrames([pass] { RunSpinningObject(pass); });
        OnFrame = nullptr;
        record.angle[pass] = SpinAngle;
        if (pass == 3) {
            record.textureAfterPass3 = FromTexture(CubeTexture);
            record.faceImage = FromTarget(ImageTarget(CubeFaceImage), 85, 85);
        }
    }
    FreeSpinningObject();
    return record;
}

#define REQUIRE_DISPLAY()                                                                          \
    if (!OpenTestDisplay()) GTEST_SKIP() << "engine library or its offscreen screen unavailable"

TEST(SpinningObject, PassLengthsAndSpinAngle) {
    REQUIRE_DISPLAY();
    const SpinRecord &record = RunSpinningStretch();
    const int lengths[5] = {721, 721, 721, 721, 1191};
    float angle = 0.0f;  // the same float32 sums
    for (int pass = 0; pass < 5; pass++) {
        EXPECT_EQ(record.frames[pass], lengths[pass]) << "pass " << pass;
        for (int k = 0; k < lengths[pass]; k++) angle = angle + 0.8f;
        EXPECT_EQ(record.angle[pass], angle) << "pass " << pass;
    }
    EXPECT_NEAR(record.angle[0], 576.8f, 0.05f);
    EXPECT_NEAR(record.angle[4], 3260.1f, 0.05f);
    EXPECT_EQ(SpinStep, 0.8f);
}

TEST(SpinningObject, TextureIsWhiteThenCarriesTheFacePicture) {
    REQUIRE_DISPLAY();
    const SpinRecord &record = RunSpinningStretch();
    ASSERT_EQ(record.textureAfterSetUp.width, 256);
    ASSERT_EQ(record.textureAfterPass3.width, 256);
    ASSERT_TRUE(record.faceImage.AnyLit());
    int whiteMisses = 0, pictureMisses = 0, laterMisses = 0;
    for (int y = 0; y < 256; y++) {
        for (int x = 0; x < 256; x++) {
            whiteMisses += record.textureAfterSetUp.At(x, y) != White;
            bool inPicture = x < 85 && y < 85;
            uint32_t want = inPicture ? record.faceImage.At(x, y) : White;
            (inPicture ? pictureMisses : laterMisses) += record.textureAfterPass3.At(x, y) != want;
        }
    }
    EXPECT_EQ(whiteMisses, 0);
    EXPECT_EQ(pictureMisses, 0);
    EXPECT_EQ(laterMisses, 0);
}

TEST(SpinningObject, SquareSlidesDownUnderTheOverlay) {
    REQUIRE_DISPLAY();
    const SpinRecord &record = RunSpinningStretch();
    ASSERT_TRUE(record.slideSprite.AnyLit()) << "the cube was not rendered";
    // Frame n shows the square at (110, n - 251).
    Snapshot want = Compose({{&record.slideSprite, 0, 240, 110, SlideFrame - 251}}, record.overlay);
    EXPECT_EQ(Mismatches(record.slideFrame, want), 0);
}

TEST(SpinningObject, TimeBandsComeFromOlderFrames) {
    REQUIRE_DISPLAY();
    const SpinRecord &record = RunSpinningStretch();

    // First frame of pass 4: band 0 from the new grab (the second slice), band 1 from the
    // last frame of pass 3 (the first slice), the other bands still black.
    ASSERT_TRUE(record.firstBandSprites[1].AnyLit()) << "the cube was not rendered";
    std::vector<Blit> first = {{&record.firstBandSprites[1], 0, 5, 110, 100},
                               {&record.firstBandSprites[0], 5, 5, 110, 105}};
    for (int k = 2; k < SliceSpriteCount; k++)
        first.push_back({nullptr, 5 * k, 5, 110, 100 + 5 * k});
    EXPECT_EQ(Mismatches(record.firstBandFrame, Compose(first, record.overlay)), 0);

    // Later every band holds a frame: band k from slice s - k (wrapping), s = frame % 48.
    ASSERT_EQ(record.lateBandSprites.size(), static_cast<size_t>(SliceSpriteCount));
    int s = LateBandFrame % SliceSpriteCount;
    std::vector<Blit> late;
    for (int k = 0; k < SliceSpriteCount; k++) {
        int t = ((s - k) % SliceSpriteCount + SliceSpriteCount) % SliceSpriteCount;
        late.push_back({&record.lateBandSprites[t], 5 * k, 5, 110, 100 + 5 * k});
    }
    EXPECT_EQ(Mismatches(record.lateBandFrame, Compose(late, record.overlay)), 0);
    // The bands really differ: the same picture from a single slice would not match.
    std::vector<Blit> single = {{&record.lateBandSprites[s], 0, 240, 110, 100}};
    EXPECT_GT(Mismatches(record.lateBandFrame, Compose(single, record.overlay)), 0);
}

// ---------------------------------------------------------------------------------------
// The wave surface
// ---------------------------------------------------------------------------------------

// A seed whose first draw of RandomUpTo(360) is the wanted start phase; -1 when none of
// the first few thousand seeds gives it.
int SeedForStartPhase(int phase) {
    for (int seed = 1; seed < 20000; seed++) {
        SeedRandom(static_cast<uint32_t>(seed));
        if (RandomUpTo(360) == phase) return seed;
    }
    return -1;
}

// Start phases at the edges: 360 becomes 3 on the first frame, 358 goes on 1, 4, 7.
class WaveSurfaceRun : public ::testing::TestWithParam<int> {};

TEST_P(WaveSurfaceRun, RunsItsFramesWithAWholeNumberPhase) {
    REQUIRE_DISPLAY();
    const int start = GetParam();
    int seed = SeedForStartPhase(start);
    ASSERT_GT(seed, 0);
    SeedRandom(static_cast<uint32_t>(seed));
    std::vector<float> phases;
    Snapshot middle;
    OnFrame = [&](const PixelSurface *shown) {
        phases.push_back(WavePhase);
        if (phases.size() == 400)
            middle = FromSurface(shown->pixels, shown->width, shown->height, shown->pitch);
    };
    int frames = CountFrames([] { RunWaveSurface(); });
    OnFrame = nullptr;

    EXPECT_EQ(frames, 802);
    ASSERT_EQ(phases.size(), 802u);
    EXPECT_EQ(phases[0], static_cast<float>((start + 3) % 360));
    int want = start;
    for (size_t k = 0; k < phases.size(); k++) {
        want = (want + 3) % 360;
        ASSERT_EQ(phases[k], static_cast<float>(want)) << "frame " << k;
    }
    EXPECT_EQ(WaveColumnFactor, 5.0f);
    EXPECT_EQ(WaveRowFactor, 9.0f);
    EXPECT_EQ(WaveAmplitude, 2.0f);
    EXPECT_TRUE(middle.AnyLit()) << "the surface was not rendered";

    // The surface texture outlives the scene and carries the surface picture.
    ASSERT_NE(LoadImagePicture(200, PictureWaveSurface), 0);
    Snapshot picture = FromTarget(ImageTarget(200), 256, 256);
    ReleaseImage(200);
    EXPECT_EQ(Mismatches(FromTexture(SurfaceTexture), picture), 0);
}

INSTANTIATE_TEST_SUITE_P(StartPhases, WaveSurfaceRun, ::testing::Values(360, 358),
                         ::testing::PrintToStringParamName());

TEST(WaveSurfaceDeathTest, EscapeReleaseEndsTheProgram) {
    REQUIRE_DISPLAY();
    ChooseDeathTestStyle();
    // In a child process: Escape goes down on frame 2 and up on frame 3.
    EXPECT_EXIT(
        {
            int frame = 0;
            OnFrame = [&](const PixelSurface *) {
                frame++;
                if (frame == 2) NullBackendSetKey(KeyEscape, 1);
                if (frame == 3) NullBackendSetKey(KeyEscape, 0);
            };
            RunWaveSurface();
            std::_Exit(3);  // the scene ran to its end: Escape was missed
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
