// main.cpp - the demo's entry: the command line, the engine's screen and the SDL host as
// the display backend, then the runner's entry steps and sequence.
#include <cstdio>
#include <string>

#include "bindings/engine_binding.h"
#include "platform/display/platform.h"
#include "platform/display/display_backend.h"
#include "platform/hosts/sdl_host.h"
#include "platform/system/console.h"
#include "runner/demo_options.h"
#include "runner/music_clock.h"
#include "runner/runner.h"

namespace {

// --stats: one line at exit with the frames and the present times on the timeline.
void PrintStats() {
    const PresentStats stats = CurrentPresentStats();
    std::fprintf(stderr,
                 "velkaroshin: frames run %lld, presented %lld, dropped %lld, end drift %.1f ms, "
                 "present median %.2f ms, p95 %.2f ms, p99 %.2f ms\n",
                 static_cast<long long>(stats.framesRun), static_cast<long long>(stats.presented),
                 static_cast<long long>(stats.dropped), stats.endDrift / 1000.0,
                 stats.presentMedian / 1000.0, stats.presentP95 / 1000.0,
                 stats.presentP99 / 1000.0);
}

}  // namespace

int main(int argc, char **argv) {
    UseCallerConsole();  // Windows: the demo is a GUI program
    DemoOptions options;
    std::string error;
    if (!ParseDemoOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "velkaroshin: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(DemoUsage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("velkaroshin %s\n", VELK_VERSION);
        return 0;
    }

    // The screen (open, back buffer, flip, close) is the engine library's; the host (window
    // messages, keyboard, sleep, message boxes, ticks) is SDL's, and the pacing clock the
    // music's as heard over SDL's wall clock (that alone without the music).
    static const PlatformBackend backend{EngineScreen(), SdlHost(),
                                         MusicClock(SdlWallClock(), options.audioOffsetMs)};
    SetPlatformBackend(&backend);
    if (options.stats) SetShutdownObserver(PrintStats);
    if (options.seeded) SeedRandom(options.seed);
    PrepareProgram();
    SeekToSlot(options.atSlot);
    // Where the screen opens; the default is the whole first display.
    if (qelto::PlaceScreen3D != nullptr)
        qelto::PlaceScreen3D(options.display, options.window ? 1 : 0);
    RunSequence();
}
