// web_main.cpp - the web page's program: the demo, or with --capture first the headless
// runner (index.html?capture), both with the engine and sound libraries linked in, or with
// --make K N maker K of the page's N makers of its pictures and modules (its Web Workers).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/hosts/backend.h"
#include "platform/hosts/web_backend.h"
#include "runner/runner.h"
#include "scenes3d/engine_binding.h"
#include "tools/capture/offline_sound.h"
#include "web/content_maker.h"

void LinkLibraries();                        // linked_libraries.cpp
int VelkCaptureMain(int argc, char **argv);  // tools/capture/capture.cpp's main

namespace {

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
    // The desktop demo's backend (the SDL host, the engine's screen), then the page's
    // clock, waits and canvas over it.
    static PlatformBackend backend{};
    FillSdlHost(&backend);
    FillEngineScreen(&backend);
    FillWebBackend(&backend);
    // The pictures follow the music as heard; the page's settings come as the desktop
    // demo's options: --audio-offset MS.
    WebClockFollowsMusic(1);
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--audio-offset") == 0)
            SetWebAudioOffset(int(std::strtol(argv[i + 1], nullptr, 10)));
    }
    SetPlatformBackend(&backend);
    SetStepObserver(StepSeen);
    SetShutdownObserver(WebReportEnd);
    PrepareProgram();
    // The engine renders into memory; the web backend shows its back buffer in the canvas.
    if (UseOffscreen3D != nullptr) UseOffscreen3D(1);
    RunSequence();
}
