// key_event_queue.h - the key events of a host between two reads of the keyboard.
//
// Queued so that none is lost: each read hands out at most one change of each key, so a
// tap (down and up between two reads) is down in one read and up in the next. Repeats of
// the state a key already has are ignored. The SDL host and the null backend each keep one.
#pragma once

#include <cstdint>

inline constexpr int QueuedEventsPerKey = 8;
struct KeyEventQueue {
    uint8_t shown[256];                        // the state the last read handed out
    uint8_t pending[256][QueuedEventsPerKey];  // states not yet handed out, oldest first
    uint8_t pendingCount[256];
};
// Every key up, nothing queued.
void ClearKeyEventQueue(KeyEventQueue *keys);
// A key (scan code 0..255; others are ignored) went down or up.
void QueueKeyEvent(KeyEventQueue *keys, int code, int down);
// The states for one read (nonzero = down), one pending change per key taken.
void TakeQueuedKeys(KeyEventQueue *keys, uint8_t states[256]);
