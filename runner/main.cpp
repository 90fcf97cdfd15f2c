// main.cpp - the demo's entry: the engine's screen and the SDL host as the display
// backend, then the runner's entry steps and sequence.
#include "platform/backend.h"
#include "runner/runner.h"
#include "scenes3d/engine_binding.h"

int main() {
    // The screen half (open, back buffer, flip, close) is the engine library's; the host
    // half (window messages, keyboard, sleep, message boxes, ticks) is SDL's.
    static PlatformBackend backend{};
    FillSdlHost(&backend);
    FillEngineScreen(&backend);
    SetPlatformBackend(&backend);
    PrepareProgram();
    RunSequence();
}
