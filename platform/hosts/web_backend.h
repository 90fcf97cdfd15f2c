// web_backend.h - the web page's pieces of the display backend: the browser's clock, waits
// that hand the browser its turn, the present through SDL's emscripten video, and what the
// page is told about the run.
//
// The page's program sets the same backend as the desktop demo (the SDL host, the engine's
// screen) and then FillWebBackend over it. The scenes run their own frame loops; each wait
// gives the browser its turn (Asyncify unwinds the stack and winds it back when the wait is
// over), so the page keeps drawing, playing and taking input while a scene runs:
//   - WaitUntil waits for the browser's animation frames, up to the first whose time is
//     within half a frame of the wanted time: on a 60 Hz screen every frame of the timeline
//     lands on its own screen refresh, on 120 or 144 Hz screens on the nearest one, never
//     ahead of the timeline by more than half a refresh;
//   - after a present or a dropped present that came without a wait (the run is behind),
//     the browser gets a turn once 8 ms have passed since its last one;
//   - Sleep (the start-up's, before the display opens) is a timer.
// The clock is the music as it is heard while the sound library's worklet output plays
// (sound/modplay_web_output.cpp) and WebClockFollowsMusic(1) asked for that, else the
// browser's (performance.now); either stands still
// while the page is hidden, when the page's sound is suspended, so music and pictures pause
// and resume together. The waits also fill the sound's ring, and so does each present.
// The engine renders offscreen; Flip copies its back buffer into the window surface of
// SDL's emscripten video (a 640 x 480 canvas the page scales).
#pragma once

#include "platform/hosts/backend.h"

// Over a backend whose host half is the SDL host's and whose screen half is the engine's
// (with UseOffscreen3D(1) before the screen opens): the clock, waits, sleep and ticks become
// the browser's, and the screen is shown in the page's canvas.
void FillWebBackend(PlatformBackend *backend);

// The clock follows the music as heard while the sound library's worklet output is open (1),
// or stays the browser's (0, the start: for a runner that paces on the music itself over
// this backend, its waits asking this one for the time its clock still lacks). After
// FillWebBackend.
void WebClockFollowsMusic(int on);

// The user's audio offset in milliseconds (-2000..2000, held there): positive shows the
// pictures that much later against the music. After FillWebBackend.
void SetWebAudioOffset(int ms);

// Waits ms milliseconds on a timer, handing the browser its turn; a run the page stopped
// (VelkStopRun) is not woken.
void WebWaitMs(int ms);

// Tells the page that a step of the sequence starts (the page lets a tap on the closing
// picture act as Escape).
void WebReportStep(const char *name);
// Tells the page the run's figures once the shutdown is done, just before the program exits.
void WebReportEnd();
