// timeline.cpp - slots of the 60 Hz timeline and the choice between presenting and dropping.
#include "platform/base/timeline.h"

int64_t SlotsOfFrame(int64_t sleptMs) {
    if (sleptMs <= 0) return 1;
    // Adding 999 makes the integer division round up: 17 ms gives 2019 / 1000 = 2 slots.
    const int64_t slots = (sleptMs * TimelineRate + 999) / 1000;
    return slots > 1 ? slots : 1;
}

void TimelineSleep(Timeline *line, int64_t ms) {
    if (ms > 0) line->sleptMs += ms;
}

int64_t TimelineNextSlot(const Timeline &line) { return line.slot + SlotsOfFrame(line.sleptMs); }

int64_t TimelineFrame(Timeline *line) {
    line->slot = TimelineNextSlot(*line);
    // Cleared only after the slot is taken, or this sleep would count again in the next frame.
    line->sleptMs = 0;
    ++line->frames;
    return line->slot;
}

// Half the divisor rounds to nearest for slots from 0 up: slot 1 is 1000030 / 60 = 16667.
int64_t SlotMicros(int64_t slot) { return (slot * 1000000 + TimelineRate / 2) / TimelineRate; }

FrameChoice ChooseFrame(int64_t now, int64_t due) {
    if (now < due) return FrameWaitThenPresent;
    // The bound is exclusive: a frame exactly 16667 microseconds late is dropped.
    if (now < due + SlotMicros(1)) return FramePresentNow;
    return FrameDrop;
}
