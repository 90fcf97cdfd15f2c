// key_event_queue.cpp - key events queued between two reads of the keyboard, each read
// handed at most one change of each key.
#include "platform/base/key_event_queue.h"

#include <cstddef>
#include <cstring>

void ClearKeyEventQueue(KeyEventQueue *keys) { std::memset(keys, 0, sizeof *keys); }

void QueueKeyEvent(KeyEventQueue *keys, int code, int down) {
    if (code < 0 || code > 255) return;
    const uint8_t state = down ? 1 : 0;
    uint8_t &count = keys->pendingCount[code];
    uint8_t *pending = keys->pending[code];
    const uint8_t last = count > 0 ? pending[count - 1] : keys->shown[code];
    if (state == last) return;  // a repeat
    if (count == QueuedEventsPerKey) {
        // Full (the states alternate): this event and the last one waiting cancel out, so
        // the key still ends in the state it has now.
        --count;
        return;
    }
    pending[count++] = state;
}

void TakeQueuedKeys(KeyEventQueue *keys, uint8_t states[256]) {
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
