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

namespace {

void KeepOffset(HeardClock *clock, int64_t offset) {
    clock->offsets[clock->next] = offset;
    clock->next = (clock->next + 1) % HeardClockWindow;
    clock->kept = std::min(clock->kept + 1, HeardClockWindow);
}

// The offset at HeardClockPercentile among those kept (the smallest while fewer than ten).
int64_t LowOffset(const HeardClock &clock) {
    int64_t sorted[HeardClockWindow];
    std::copy(clock.offsets, clock.offsets + clock.kept, sorted);
    const int at = clock.kept * HeardClockPercentile / 100;
    std::nth_element(sorted, sorted + at, sorted + clock.kept);
    return sorted[at];
}

}  // namespace

void HeardClockCallback(HeardClock *clock, int64_t hostMicros, int64_t framesBefore, int frames) {
    if (frames < 0) frames = 0;
    // The first frame of this buffer is heard about one buffer from now: what is heard now
    // lies one buffer before it.
    const int64_t buffer = HeardFramesToMicros(*clock, frames);
    const int64_t position = HeardFramesToMicros(*clock, framesBefore - frames);
    const int64_t offset = position - hostMicros;
    const bool first = clock->kept == 0;
    if (first) clock->firstCallback = hostMicros;
    const bool late = !first && offset < LowOffset(*clock) - buffer;
    clock->lateInARow = late ? clock->lateInARow + 1 : 0;
    if (clock->lateInARow >= HeardClockDropCallbacks) {
        // A new timing: only the late callbacks in a row are kept, this one among them.
        int64_t streak[HeardClockDropCallbacks];
        for (int i = 1; i < HeardClockDropCallbacks; ++i)
            streak[i] = clock->offsets[(clock->next - i + HeardClockWindow) % HeardClockWindow];
        clock->kept = 0;
        clock->next = 0;
        for (int i = HeardClockDropCallbacks - 1; i >= 1; --i) KeepOffset(clock, streak[i]);
        clock->lateInARow = 0;
    }
    KeepOffset(clock, offset);
    int64_t low = LowOffset(*clock);
    // Until the next callbacks tell whether the timing moved, the clock holds on this one's.
    if (late) low = std::min(low, offset);
    if (first || low <= clock->offset) {
        clock->offset = low;
        clock->heldByLate = late;
    } else {
        // Back up to the recent callbacks: slowly, or fast in a device's first seconds and
        // after a hold on a late callback whose followers came on the old timing.
        const int64_t passed = std::max<int64_t>(0, hostMicros - clock->lastCallback);
        const bool fast = clock->heldByLate || hostMicros - clock->firstCallback < HeardClockYoung;
        clock->offset =
            std::min(low, clock->offset + passed / (fast ? HeardClockStartSlew : HeardClockSlew));
        if (clock->offset == low) clock->heldByLate = false;
    }
    clock->lastCallback = hostMicros;
    clock->handedMicros = HeardFramesToMicros(*clock, framesBefore + frames);
}

void HeardClockNewDevice(HeardClock *clock) {
    clock->kept = 0;
    clock->next = 0;
    clock->lateInARow = 0;
    clock->heldByLate = false;
}

int64_t ReadHeardClock(HeardClock *clock, int64_t hostMicros) {
    if (clock->kept == 0) return clock->lastRead;  // no callback (since the device opened)
    const int64_t estimate = std::min(clock->offset + hostMicros, clock->handedMicros);
    clock->lastRead = std::max(clock->lastRead, estimate);
    return clock->lastRead;
}
