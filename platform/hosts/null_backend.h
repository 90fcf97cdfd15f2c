// null_backend.h - the null backend: a screen in memory, a scripted host and a virtual clock,
// with no window and no library, for tests (and the display service's table when none is set).
#pragma once

#include <cstdint>

#include "platform/hosts/backend.h"

// The screen: a back buffer in memory of the size OpenScreen asks for (up to MaxSurfaceSide
// a side); Flip costs the present time set by NullBackendSetPresentCost; no window mode.
BackendScreen NullScreen();
// The host: Presented counts the frames and keeps the last, Sleep adds to the virtual clock,
// keys are set by NullBackendSetKey, message boxes are counted and kept.
BackendHost NullHost();
// The virtual clock as a pacing clock, for paced tests: waiting moves it, every Flip costs
// the present time, and a stall moves it by hand (NullBackendAdvanceClock).
BackendClock NullPacedClock();

// The null screen and host, without a clock: every frame is presented at once.
const PlatformBackend *NullBackend();
void NullBackendReset();  // frame count 0, keys up, clock 0, free presents
int NullBackendFramesPresented();
uint32_t NullBackendClockMs();
// A key goes down or up; the event is queued until a read hands it out (at most one change
// of each key per read, so a tap between two reads is down in one and up in the next).
void NullBackendSetKey(int key, int down);
// The virtual clock in microseconds (NullPacedClock's).
int64_t NullBackendClockMicros();
void NullBackendWaitUntil(int64_t micros);
void NullBackendSetPresentCost(int64_t micros);
void NullBackendAdvanceClock(int64_t micros);
int NullBackendMessageCount();
const char *NullBackendLastMessage();
// The last presented frame's pixels (colour form, as ReadPixel gives), or 0 for out of range.
uint32_t NullBackendPresentedPixel(int x, int y);
