// headless.cpp - the headless runner's drivers and its terminal test: SDL's environment
// variables, isatty.
#include "platform/capture_system/headless.h"

#include <unistd.h>

#include <SDL.h>

void ChooseHeadlessDrivers() {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
}

int StandardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }
