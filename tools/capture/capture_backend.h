// capture_backend.h - the headless runner's display backend: the engine's screen and a
// scripted host that saves and films each frame presented, on the display's timeline.
#pragma once

#include "runner/runner.h"

// Makes the headless backend the display service's: the engine's screen; each frame
// presented saved (--out) and filmed (--video); a close request once --max-frames frames
// are presented; the keyboard as --escape and --close-after script it; sleeps, ticks and
// message boxes on the timeline and into the trace; the moment of --at traced and the video
// started there (a seek observer).
void InstallCaptureBackend();

// Follows the sequence for the keyboard script: --close-after counts the closing scene's
// frames from the step that starts it.
void NoteKeyboardStep(const SequenceStep &step);
