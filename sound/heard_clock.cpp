// heard_clock.cpp - the live output's clock: the callbacks' offsets smoothed, held at what
// was handed over, never going back.
#include "sound/heard_clock.h"

#include <algorithm>

void StartHeardClock(HeardClock *clock, int rate) {
    *clock = HeardClock{};
    clock->rate = rate > 0 ? rate : 1;
}

int64_t HeardFramesToMicros(const HeardClock &clock, int64_t frames) {
    const int64_t rate = clock.rate > 0 ? clock.rate : 1;
    // Whole seconds and the rest apart, so no product overflows in a long run.
    return frames / rate * 1000000 + frames % rate * 1000000 / rate;
}

void HeardClockCallback(HeardClock *clock, int64_t hostMicros, int64_t framesBefore, int frames) {
    if (frames < 0) frames = 0;
    // The first frame of this buffer is heard about one buffer from now: what is heard now
    // lies one buffer before it.
    const int64_t position = HeardFramesToMicros(*clock, framesBefore - frames);
    const bool first = clock->kept == 0;
    if (first) clock->firstCallback = hostMicros;
    clock->offsets[clock->next] = position - hostMicros;
    clock->next = (clock->next + 1) % HeardClockWindow;
    clock->kept = std::min(clock->kept + 1, HeardClockWindow);
    int64_t smallest = clock->offsets[0];
    for (int i = 1; i < clock->kept; ++i) smallest = std::min(smallest, clock->offsets[i]);
    if (first || smallest <= clock->offset) {
        clock->offset = smallest;
    } else {
        const int64_t passed = std::max<int64_t>(0, hostMicros - clock->lastCallback);
        const int64_t slew = hostMicros - clock->firstCallback < HeardClockYoung
                                 ? HeardClockStartSlew
                                 : HeardClockSlew;
        clock->offset = std::min(smallest, clock->offset + passed / slew);
    }
    clock->lastCallback = hostMicros;
    clock->handedMicros = HeardFramesToMicros(*clock, framesBefore + frames);
}

void HeardClockNewDevice(HeardClock *clock) {
    clock->kept = 0;
    clock->next = 0;
}

int64_t ReadHeardClock(HeardClock *clock, int64_t hostMicros) {
    if (clock->kept == 0) return clock->lastRead;  // no callback (since the device opened)
    const int64_t estimate = std::min(clock->offset + hostMicros, clock->handedMicros);
    clock->lastRead = std::max(clock->lastRead, estimate);
    return clock->lastRead;
}
