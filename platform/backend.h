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
    uint32_t (*Ticks)();

    // Called by PresentFrame after every flip with the frame just shown (may be null).
    // The null backend counts presented frames here, so the count holds when its screen
    // half is swapped for the engine's.
    void (*Presented)(const PixelSurface *frame);
};

// The backend in use; the pointed-to table must outlive its use.
void SetPlatformBackend(const PlatformBackend *backend);
const PlatformBackend *CurrentPlatformBackend();

// The null backend: a 640 x 480 back buffer in memory, Flip counts frames, the clock is
// virtual (Sleep adds to it), keys are set by NullBackendSetKey, message boxes are
// counted and kept.
const PlatformBackend *NullBackend();
void NullBackendReset();                          // frame count 0, keys up, clock 0
int NullBackendFramesPresented();
uint32_t NullBackendClockMs();
void NullBackendSetKey(int key, int down);
int NullBackendMessageCount();
const char *NullBackendLastMessage();
// The last presented frame's pixels (colour form, as ReadPixel gives), or 0 for out of range.
uint32_t NullBackendPresentedPixel(int x, int y);

// The SDL host: keyboard through SDL's key state, window messages, sleeping, simple
// message boxes. Fills the host half of a backend; the screen half comes from elsewhere.
void FillSdlHost(PlatformBackend *backend);
