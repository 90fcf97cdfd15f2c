// capture_backend.h - the headless runner's display backend: the engine's screen with a
// flip that saves, films and counts each frame on the virtual clock, and a scripted host.
#pragma once

#include "runner/runner.h"

// Fills the backend and makes it the display service's: the engine's screen (its flip
// wrapped); a close request once --max-frames frames are presented; the keyboard as
// --escape and --close-after script it; sleeps, ticks and message boxes on the timeline and
// into the trace.
void InstallCaptureBackend();

// Follows the sequence for the keyboard script: --close-after counts the closing scene's
// frames from the step that starts it.
void NoteKeyboardStep(const SequenceStep &step);
