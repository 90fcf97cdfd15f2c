// keyboard.cpp - keyboard snapshots and key releases.
#include <cstring>

#include "platform/display/display_internal.h"

static uint8_t KeySnapshot[256];  // latest snapshot, nonzero = down
static uint8_t KeySeenDown[256];  // a KeyReleased call saw the key down since its last true answer

int StartKeyboardService() { return 1; }

void ReleaseKeyboard() { std::memset(KeySnapshot, 0, sizeof KeySnapshot); }

void ReadKeyboard() {
    const PlatformBackend *backend = CurrentPlatformBackend();
    if (!backend->host.ReadKeys) return;
    // Frames run unseen on the way to a moment read no keys: every key is up.
    if (Seeking()) {
        std::memset(KeySnapshot, 0, sizeof KeySnapshot);
        return;
    }
    uint8_t keys[256];
    // When the keys cannot be read, the previous snapshot stays.
    if (backend->host.ReadKeys(keys)) std::memcpy(KeySnapshot, keys, sizeof KeySnapshot);
}

int KeyReleased(int key) {
    if (key < 0 || key > 255) return 0;
    if (KeySnapshot[key]) {
        KeySeenDown[key] = 1;
        return 0;
    }
    if (KeySeenDown[key]) {
        KeySeenDown[key] = 0;
        return 1;
    }
    return 0;
}

int EscapeReleased() {
    ReadKeyboard();
    return KeyReleased(KeyEscape);
}
