// web_backend.h - the web page's backend parts: the engine's screen shown in the page's canvas,
// the page's host, and the browser's wall clock with waits that hand the browser its turn.
//
// The page's program puts its table together from these, with the engine's screen, the SDL
// host and the pacing clock (runner/music_clock.h) over the wall clock below, as the desktop
// demo does over SDL's. The scenes run their own frame loops; each wait gives the browser its
// turn (Asyncify unwinds the stack and winds it back when the wait is over), so the page
// keeps drawing, playing and taking input while a scene runs:
//   - WaitUntil waits for the browser's animation frames, up to the first whose time is
//     within half a refresh of the wanted time (WaitSlackMicros): on a 60 Hz screen every
//     frame of the timeline lands on its own screen refresh, on 120 or 144 Hz screens on the
//     nearest one, never ahead of the timeline by more than half a refresh;
//   - after a present or a dropped present that came without a wait (the run is behind),
//     the browser gets a turn once 8 ms have passed since its last one;
//   - Sleep (the start-up's, before the display opens) is a timer.
// The wall clock is the browser's (performance.now) less the time the page stood still: while
// it is hidden, and from the start until the click on Play when the page holds the run
// behind its start screen (Module.velkHold, Module.velkGo). The page's sound is suspended
// then too, so the music and the pictures pause and go on together. The waits also fill the
// sound's ring, and so does each present. The engine renders offscreen; Flip copies its back
// buffer into the window surface of SDL's emscripten video (a 640 x 480 canvas the page
// scales).
#pragma once

#include "platform/hosts/backend.h"

// The engine's screen (with UseOffscreen3D(1) before it opens) shown in the page's canvas.
BackendScreen WebCanvasScreen(const BackendScreen &offscreen);
// The page's host over the SDL host's window messages, keys and message boxes: the browser
// gets its turns, the keys come from the page's canvas alone, the page's Escape taps become
// key events, Sleep is a timer, and the ticks are the browser's date.
BackendHost WebHost(const BackendHost &sdl);
// The browser's wall clock, still while the page stands still, and waits on its animation
// frames.
BackendClock WebWallClock();

// Waits ms milliseconds on a timer, handing the browser its turn; a run the page stopped
// (VelkStopRun) is not woken.
void WebWaitMs(int ms);

// Tells the page that a step of the sequence starts (the page lets a tap on the closing
// picture act as Escape).
void WebReportStep(const char *name);
// Tells the page the run's figures once the shutdown is done, just before the program exits.
void WebReportEnd();
