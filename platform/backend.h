// backend.h - what the display service needs from whoever owns the screen, the keys and
// the clock.
//
// The demo sets a backend whose screen is the engine library's (OpenScreen3D,
// GetBackBuffer2, FlipBuffers2) and whose host side is SDL (platform/sdl_host.cpp).
// The headless runner (tools/capture) sets one with an offscreen screen, a virtual clock
// and a scripted keyboard. Tests use NullBackend(): an in-memory back buffer and a
// virtual clock, with no window and no library.
#pragma once

#include <cstdint>

#include "platform.h"

struct PlatformBackend {
    // Screen. OpenScreen yields nonzero on success; BackBuffer is valid after it and
    // until CloseScreen. Flip shows the back buffer (and paces to the display).
    int (*OpenScreen)(int width, int height, int depth, const char *title);
    PixelSurface *(*BackBuffer)();
    void (*Flip)();
    void (*CloseScreen)();

    // Host. PumpMessages runs after every flip and yields nonzero when the window was
    // asked to close. ReadKeys fills 256 key states (nonzero = down) indexed by scan code
    // and yields 0 when the keyboard cannot be read.
    int (*PumpMessages)();
    int (*ReadKeys)(uint8_t keys[256]);
    void (*Sleep)(int ms);
    void (*ShowMessage)(const char *text, int flags);
    // The tick count RandomUpTo is seeded from at its first use (the SDL host: milliseconds
    // since the machine started).
    uint32_t (*Ticks)();

    // Called by PresentFrame after every flip with the frame just shown (may be null).
    // The null backend counts presented frames here, so the count holds when its screen
    // half is swapped for the engine's.
    void (*Presented)(const PixelSurface *frame);

    // The clock that paces presents on the 60 Hz timeline (platform/timeline.h). With
    // both set, PresentFrame shows each frame at its slot's time from the first present
    // and drops the presents of frames whose slot has passed, and SleepMs ends where the
    // timeline puts it. Without them (the headless runner) every frame is presented at
    // once and Sleep is called. ClockMicros reads a steady clock in microseconds;
    // WaitUntil returns once that clock reads at least the given time.
    int64_t (*ClockMicros)();
    void (*WaitUntil)(int64_t micros);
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

// The backend in use; the pointed-to table must outlive its use.
void SetPlatformBackend(const PlatformBackend *backend);
const PlatformBackend *CurrentPlatformBackend();

// The null backend: a 640 x 480 back buffer in memory, Flip counts frames, the clock is
// virtual (Sleep adds to it), keys are set by NullBackendSetKey, message boxes are
// counted and kept.
const PlatformBackend *NullBackend();
void NullBackendReset();  // frame count 0, keys up, clock 0, free presents
int NullBackendFramesPresented();
uint32_t NullBackendClockMs();
// A key goes down or up; the event is kept until a read hands it out (at most one change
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
void FillSdlHost(PlatformBackend *backend);

// For the headless runner: SDL's dummy video and audio drivers, unless the caller's
// environment already names others; and whether standard error is a terminal.
void ChooseHeadlessDrivers();
int StandardErrorIsTerminal();
// The SDL message box kind the SDL host shows for message box flags: the icon of flags 16
// (stop sign), 48 (exclamation mark) or 64 (information), and none (0) for any other.
uint32_t SdlMessageBoxIcon(int flags);
