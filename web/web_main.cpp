// web_main.cpp - the web page's program: the demo, or with --capture first the headless
// runner (index.html?capture), both with the engine and sound libraries linked in, or with
// --make K N maker K of the page's N makers of its pictures and modules (its Web Workers).
// The demo takes --audio-offset MS, --at TIME|STEP (the moment it starts at) and --seed N
// (its random numbers), and tells the page its seed and the moments of its steps.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/timeline.h"
#include "platform/display/platform.h"
#include "platform/display/display_backend.h"
#include "platform/hosts/sdl_host.h"
#include "platform/hosts/web_backend.h"
#include "platform/hosts/web_bridge.h"
#include "runner/demo_options.h"
#include "runner/moments.h"
#include "runner/music.h"
#include "runner/music_clock.h"
#include "runner/runner.h"
#include "scenes3d/engine_binding.h"
#include "sound/mixer.h"
#include "tools/capture/offline_sound.h"
#include "web/content_maker.h"

void LinkLibraries();                        // linked_libraries.cpp
int VelkCaptureMain(int argc, char **argv);  // tools/capture/capture.cpp's main

// The slot of the timeline the frame under way lands on: where the demo is, for the page's
// time bar.
extern "C" EMSCRIPTEN_KEEPALIVE double VelkMomentSlot() { return double(NextFrameSlot()); }

// The page's offset control changed the user's audio offset (its run waits behind the start
// screen): the pacing clock takes it.
extern "C" EMSCRIPTEN_KEEPALIVE void VelkSetAudioOffset(int ms) { SetMusicAudioOffset(ms); }

// Whether the pictures follow the music as heard, for the page's figures.
extern "C" EMSCRIPTEN_KEEPALIVE int VelkClockFollowsMusic() { return MusicClockFollowsMusic(); }

namespace {

double SlotSeconds(int64_t slot) { return double(SlotMicros(slot)) / 1e6; }

// The steps' moments as JSON: [{"name":"logo","label":"Logo","at":0},...].
std::string MomentMarks() {
    std::string marks = "[";
    for (const MomentStep &moment : MomentSteps) {
        char at[32];
        std::snprintf(at, sizeof at, "%.4f", SlotSeconds(StepStartSlot(moment.step)));
        if (marks.size() > 1) marks += ',';
        marks += std::string("{\"name\":\"") + moment.name + "\",\"label\":\"" + moment.label +
                 "\",\"at\":" + at + "}";
    }
    return marks + "]";
}

void StepSeen(const SequenceStep &step) { WebReportStep(step.name); }

// The headless runner as it runs on the desktop, with one difference: the page has no thread
// for SDL's dummy sound device, so the sound library mixes offline and nobody pulls the mix.
int RunCapture(int argc, char **argv) {
    std::string error;
    if (!StartOfflineSound(&error)) {
        std::fprintf(stderr, "velkaroshin-capture: %s\n", error.c_str());
        return 1;
    }
    return VelkCaptureMain(argc, argv);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[1], "--make") == 0)
        return MakePageContent(std::atoi(argv[2]), std::atoi(argv[3]));
    LinkLibraries();
    if (argc > 1 && std::strcmp(argv[1], "--capture") == 0) {
        argv[1] = argv[0];
        return RunCapture(argc - 1, argv + 1);
    }
    // The page's settings come as the desktop demo's options, read by its parser: the page
    // passes --audio-offset MS, --at TIME|STEP and --seed N (the window's, the display's and
    // --stats change nothing here).
    DemoOptions options;
    std::string error;
    if (!ParseDemoOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "velkaroshin: %s\n", error.c_str());
        return 2;
    }
    // The engine's screen in the page's canvas, the page's host over the SDL host, and the
    // desktop's pacing clock, the music as heard, over the browser's wall clock: with the
    // worklet output; SDL's own audio in the page (no AudioWorklet) does not say when its
    // sound is heard, so the browser's clock alone paces then.
    static const PlatformBackend backend{
        WebCanvasScreen(EngineScreen()), WebHost(SdlHost()),
        WebSoundIsWorklet() ? MusicClock(WebWallClock(), options.audioOffsetMs) : WebWallClock()};
    const int64_t atSlot = options.atSlot;
    uint32_t seed = options.seed;
    // Without --seed the seed is the one the random numbers would take by themselves (the
    // backend's ticks), taken now and set, so that the page knows it.
    if (!options.seeded) seed = backend.host.Ticks ? backend.host.Ticks() : 0;
    SetPlatformBackend(&backend);
    SeedRandom(seed);
    SetStepObserver(StepSeen);
    SetShutdownObserver(WebReportEnd);
    PrepareProgram();
    SeekToSlot(atSlot);
    WebTellRun(seed, SlotSeconds(atSlot), SlotSeconds(LastMomentSlot()), MomentMarks().c_str());
    // The browser's turn between the start-up and the sequence's first steps: a run made
    // ready behind the start screen holds the page in short pieces.
    WebWaitMs(0);
    // A run made ready behind the start screen goes on only for a visitor who shows signs of
    // playing: the sound library's tables and the page's audio context are the two longest
    // pieces of its making. First the tables, in a task of their own before the first
    // module's load, then its sound.
    WebWaitForSign();
    PrepareModuleTables();
    WebWaitMs(0);
    WebWaitForSound();
    // The engine renders into memory; the web backend shows its back buffer in the canvas.
    if (UseOffscreen3D != nullptr) UseOffscreen3D(1);
    RunSequence();
}
