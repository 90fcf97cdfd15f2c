// keyboard.cpp - keyboard snapshots, key releases and the key events kept between reads.
#include <cstring>

#include "platform/platform_internal.h"

static uint8_t KeySnapshot[256];  // latest snapshot, nonzero = down
static uint8_t KeySeenDown[256];  // a KeyReleased call saw the key down since its last true answer

int StartKeyboardService() { return 1; }

void ReleaseKeyboard() { std::memset(KeySnapshot, 0, sizeof KeySnapshot); }

void ReadKeyboard() {
    const PlatformBackend *backend = Backend();
    if (!backend->ReadKeys) return;
    uint8_t keys[256];
    // When the keys cannot be read, the previous snapshot stays.
    if (backend->ReadKeys(keys)) std::memcpy(KeySnapshot, keys, sizeof KeySnapshot);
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

void ForgetKeptKeys(KeptKeys *keys) { std::memset(keys, 0, sizeof *keys); }

void KeepKeyEvent(KeptKeys *keys, int code, int down) {
    if (code < 0 || code > 255) return;
    const uint8_t state = down ? 1 : 0;
    uint8_t &count = keys->pendingCount[code];
    uint8_t *pending = keys->pending[code];
    const uint8_t last = count > 0 ? pending[count - 1] : keys->shown[code];
    if (state == last) return;  // a repeat
    if (count == KeptEventsPerKey) {
        // Full (the states alternate): this event and the last one waiting cancel out, so
        // the key still ends in the state it has now.
        --count;
        return;
    }
    pending[count++] = state;
}

void TakeKeptKeys(KeptKeys *keys, uint8_t states[256]) {
    for (int code = 0; code < 256; ++code) {
        uint8_t &count = keys->pendingCount[code];
        if (count > 0) {
            keys->shown[code] = keys->pending[code][0];
            std::memmove(keys->pending[code], keys->pending[code] + 1, size_t(count - 1));
            --count;
        }
        states[code] = keys->shown[code];
    }
}
