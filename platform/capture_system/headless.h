// headless.h - what the headless runner asks of the system: SDL's drivers for a run without
// a display or a sound device, and whether its progress line may be drawn on a terminal.
#pragma once

// SDL's dummy video and audio drivers, unless the caller's environment already names others.
void ChooseHeadlessDrivers();
// Nonzero when standard error is a terminal.
int StandardErrorIsTerminal();
