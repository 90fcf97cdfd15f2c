// backend.h - the table the display service runs on: who owns the screen, the keys and the
// clock. The template of a backend: every entry says who calls it, when, and what it must do.
//
// A table is made of three parts, each from the one piece of code that has it, and each
// program puts its table together once, in one place, from them:
//   - the screen (BackendScreen): in the demo the engine library's (bindings/engine_binding.h,
//     EngineScreen: OpenScreen3D, GetBackBuffer2, FlipBuffers2, CloseScreen3D,
//     ToggleScreen3D, ShowCursor3D); in the page that screen shown in the page's canvas
//     (platform/hosts/web_backend.h); in the tests the null backend's, in memory;
//   - the host (BackendHost): window messages, keys, sleep, message boxes, ticks and what is
//     done with each frame presented: the SDL host (platform/hosts/sdl_host.h), the page's
//     (web_backend.h), the null backend's (null_backend.h), the headless runner's scripted
//     one (tools/capture/capture_backend.cpp);
//   - the clock (BackendClock): the one presents are paced on. The demo's and the page's is
//     the music as heard (runner/music_clock.h) over the wall clock of their host (the SDL
//     host's, the browser's); the headless runner and the null backend have none, so they
//     are not paced.
// The display service tests every entry before it calls it, so a part leaves null what it
// has nothing for: without OpenScreen or BackBuffer there is no display (OpenDisplay yields
// 0), without ReadKeys the keyboard's snapshot stays as it is, and any other entry left null
// is a step left out (no flip, no messages, no sleep, no box, seed 0, no pacing, no window
// mode).
#pragma once

#include <cstdint>

#include "platform/display/platform.h"

struct BackendScreen {
    // OpenDisplay calls OpenScreen once; it yields nonzero on success. BackBuffer is valid
    // after it and until CloseScreen (CloseDisplay calls it). PresentFrame calls Flip to
    // show the back buffer.
    int (*OpenScreen)(int width, int height, int depth, const char *title);
    PixelSurface *(*BackBuffer)();
    void (*Flip)();
    void (*CloseScreen)();
    // The window mode (both may be null: a screen without a window). The screen's owner
    // alone makes and changes the window (the engine: full screen, or a resizable window of
    // its one window size). A host calls ToggleWindowMode when the user asks to switch
    // between the two (the SDL host: Alt+Enter). CloseDisplay calls ShowCursor after
    // CloseScreen, so the mouse cursor is back whatever the screen left it as.
    void (*ToggleWindowMode)();
    void (*ShowCursor)();
};

struct BackendHost {
    // PresentFrame calls PumpMessages after every flip; it yields nonzero when the window
    // was asked to close. ReadKeyboard calls ReadKeys, which fills 256 key states (nonzero =
    // down) indexed by scan code and yields 0 when the keyboard cannot be read. Sleep is
    // SleepMs' when the table has no clock (below). ShowMessageBox calls ShowMessage.
    int (*PumpMessages)();
    int (*ReadKeys)(uint8_t keys[256]);
    void (*Sleep)(int ms);
    void (*ShowMessage)(const char *text, int flags);
    // The tick count RandomUpTo is seeded from at its first use (the SDL host: milliseconds
    // since the machine started). May be null: the seed is then 0.
    uint32_t (*Ticks)();
    // Called by PresentFrame after every flip with the frame just shown (may be null): the
    // null backend counts and keeps it, the headless runner saves and films it.
    void (*Presented)(const PixelSurface *frame);
};

struct BackendClock {
    // The clock that paces presents on the 60 Hz timeline (platform/base/timeline.h). With
    // both set, PresentFrame shows each frame at its slot's time and drops the presents of
    // frames whose slot has passed, and SleepMs ends where the timeline puts it. Without
    // them every frame is presented at once and Sleep is called. ClockMicros reads a steady
    // clock in microseconds that never goes back; WaitUntil returns once that clock reads at
    // least the given time, or up to WaitSlackMicros() before it.
    int64_t (*ClockMicros)();
    void (*WaitUntil)(int64_t micros);
    // How long before the time asked a WaitUntil may return (may be null: never before it).
    // The page's waits end on the screen refresh nearest the time: up to half a refresh early.
    int64_t (*WaitSlackMicros)();
    // Where the timeline starts (may be null). Asked once, at the first present of a paced
    // display: 1 with the ClockMicros time of slot 0 (the demo: where its first module
    // starts on the music's clock, so that the pictures keep to the music as the video
    // does), or 0 to let the timeline start with that first present.
    int (*TimelineStart)(int64_t *micros);
};

struct PlatformBackend {
    BackendScreen screen;
    BackendHost host;
    BackendClock clock;
};
