// sdl_host.h - the desktop's host over SDL: window messages, key events queued between reads,
// Alt+Enter handed to the screen, sleeping, message boxes, and the wall clock.
#pragma once

#include <cstdint>

#include "platform/hosts/backend.h"

// Keyboard through SDL's key events, window messages, sleeping, simple message boxes, the
// system's ticks. Alt+Enter calls the ToggleWindowMode of the screen of the backend in use
// (CurrentPlatformBackend). Starts SDL's event subsystem and forgets earlier key events.
BackendHost SdlHost();
// The wall clock (SDL's performance counter) with waits that sleep, then spin the last
// two milliseconds; no timeline start of its own.
BackendClock SdlWallClock();

// The SDL message box kind the SDL host shows for message box flags: the icon of flags 16
// (stop sign), 48 (exclamation mark) or 64 (information), and none (0) for any other.
uint32_t SdlMessageBoxIcon(int flags);
