// backend.h - the table a backend fills for the display service: who owns the screen, the
// keys and the clock. The template of a host: every entry says who calls it, when, and what
// it must do.
//
// A backend has two halves. The screen half (OpenScreen .. CloseScreen, and the window mode)
// is the screen owner's: in the demo the engine library's (bindings/engine_binding.h,
// FillEngineScreen: OpenScreen3D, GetBackBuffer2, FlipBuffers2, CloseScreen3D,
// ToggleScreen3D, ShowCursor3D). The host half (PumpMessages .. WaitUntil) is a host's:
//   - the SDL host (platform/hosts/sdl_host.cpp, FillSdlHost): the demo's;
//   - the web page's (platform/hosts/web_backend.h, FillWebBackend), over the SDL host;
//   - the null backend (platform/hosts/null_backend.cpp, NullBackend()): both halves in
//     memory, for tests: a back buffer of the size asked for and a virtual clock, with no
//     window and no library;
//   - the headless runner's (tools/capture/capture_backend.cpp): the engine's offscreen
//     screen with a wrapped flip, a scripted keyboard and a virtual clock.
// The display service tests every entry before it calls it, so a backend leaves null what it
// has nothing for: without OpenScreen or BackBuffer there is no display (OpenDisplay yields
// 0), without ReadKeys the keyboard's snapshot stays as it is, and any other entry left null
// is a step left out (no flip, no messages, no sleep, no box, seed 0, no pacing, no window
// mode).
#pragma once

#include <cstdint>

#include "platform/display/platform.h"
#include "platform/base/timeline.h"

struct PlatformBackend {
    // --- screen half -----------------------------------------------------------------
    // OpenDisplay calls OpenScreen once; it yields nonzero on success. BackBuffer is valid
    // after it and until CloseScreen (CloseDisplay calls it). PresentFrame calls Flip to
    // show the back buffer.
    int (*OpenScreen)(int width, int height, int depth, const char *title);
    PixelSurface *(*BackBuffer)();
    void (*Flip)();
    void (*CloseScreen)();

    // --- host half -----------------------------------------------------------------------
    // PresentFrame calls PumpMessages after every flip; it yields nonzero when the window
    // was asked to close. ReadKeyboard calls ReadKeys, which fills 256 key states (nonzero =
    // down) indexed by scan code and yields 0 when the keyboard cannot be read. Sleep is
    // SleepMs' when the backend does not pace (below). ShowMessageBox calls ShowMessage.
    int (*PumpMessages)();
    int (*ReadKeys)(uint8_t keys[256]);
    void (*Sleep)(int ms);
    void (*ShowMessage)(const char *text, int flags);
    // The tick count RandomUpTo is seeded from at its first use (the SDL host: milliseconds
    // since the machine started). May be null: the seed is then 0.
    uint32_t (*Ticks)();

    // Called by PresentFrame after every flip with the frame just shown (may be null).
    // The null backend counts presented frames here, so the count holds when its screen
    // half is swapped for the engine's.
    void (*Presented)(const PixelSurface *frame);

    // The clock that paces presents on the 60 Hz timeline (platform/base/timeline.h). With
    // both set, PresentFrame shows each frame at its slot's time and drops the presents of
    // frames whose slot has passed, and SleepMs ends where the timeline puts it. Without
    // them (the headless runner, the null backend) every frame is presented at once and
    // Sleep is called. ClockMicros reads a steady clock in microseconds that never goes
    // back (the SDL host: the wall clock; the demo: the music as heard, runner/music_clock.h);
    // WaitUntil returns once that clock reads at least the given time.
    int64_t (*ClockMicros)();
    void (*WaitUntil)(int64_t micros);

    // --- screen half: the window mode (both may be null: a screen without a window) ----
    // The screen's owner alone makes and changes the window (the engine: full screen, or a
    // resizable window of its one window size). A host calls ToggleWindowMode when the
    // user asks to switch between the two (the SDL host: Alt+Enter).
    // CloseDisplay calls ShowCursor after CloseScreen, so the mouse cursor is back
    // whatever the screen left it as.
    void (*ToggleWindowMode)();
    void (*ShowCursor)();

    // --- host half: where the timeline starts (may be null) -----------------------------
    // Asked once, at the first present of a paced display: 1 with the ClockMicros time of
    // slot 0 (the demo: where its first module starts on the music's clock, so that the
    // pictures keep to the music as the video does), or 0 to let the timeline start with
    // that first present (as it does when this is null).
    int (*TimelineStart)(int64_t *micros);

    // --- host half: a run that went to a moment (may be null) --------------------------
    // Called once when a run that goes to a moment (SeekToSlot) reaches it, before the
    // first frame is shown, with the timeline as the unseen frames left it: the headless
    // runner counts on from there, so its frames keep a whole run's numbers.
    void (*MomentReached)(const Timeline *line);
};

// Figures of the presents since the display opened, for the demo's --stats. Times in
// microseconds; the present times are those of the backend's Flip.
struct PresentStats {
    int64_t framesRun;  // frames that reached PresentFrame
    int64_t presented;
    int64_t dropped;   // presents left out because their slot had passed
    int64_t endDrift;  // the last frame: when it was shown (or dropped) less its due time
    int64_t presentMedian, presentP95, presentP99;
};
PresentStats CurrentPresentStats();

// The ClockMicros time the next present is due at (its slot's time on the timeline): 1 once
// the timeline has started on a paced display, else 0. What is started now (the second
// module) is put there, so that it lands on its picture's slot.
int NextPresentDue(int64_t *micros);

// The backend in use; the pointed-to table must outlive its use.
void SetPlatformBackend(const PlatformBackend *backend);
const PlatformBackend *CurrentPlatformBackend();

// The null backend: a back buffer in memory of the size OpenScreen asks for (up to
// MaxSurfaceSide a side), Flip counts frames, the clock is virtual (Sleep adds to it), keys
// are set by NullBackendSetKey, message boxes are counted and kept; no window mode.
const PlatformBackend *NullBackend();
void NullBackendReset();  // frame count 0, keys up, clock 0, free presents
int NullBackendFramesPresented();
uint32_t NullBackendClockMs();
// A key goes down or up; the event is queued until a read hands it out (at most one change
// of each key per read, so a tap between two reads is down in one and up in the next).
void NullBackendSetKey(int key, int down);
// The virtual clock in microseconds, for a paced table made from the null one
// (ClockMicros = NullBackendClockMicros, WaitUntil = NullBackendWaitUntil): waiting moves
// the clock, every Flip costs the present time set here, and a stall moves it by hand.
int64_t NullBackendClockMicros();
void NullBackendWaitUntil(int64_t micros);
void NullBackendSetPresentCost(int64_t micros);
void NullBackendAdvanceClock(int64_t micros);
int NullBackendMessageCount();
const char *NullBackendLastMessage();
// The last presented frame's pixels (colour form, as ReadPixel gives), or 0 for out of range.
uint32_t NullBackendPresentedPixel(int x, int y);

// The SDL host: keyboard through SDL's key state, window messages, sleeping, simple
// message boxes. Fills the host half of a backend; the screen half comes from elsewhere.
// Alt+Enter calls the ToggleWindowMode of the backend in use (CurrentPlatformBackend).
void FillSdlHost(PlatformBackend *backend);

// The SDL message box kind the SDL host shows for message box flags: the icon of flags 16
// (stop sign), 48 (exclamation mark) or 64 (information), and none (0) for any other.
uint32_t SdlMessageBoxIcon(int flags);
