// worklet_clock.cpp - the page's worklet output's clock: the context's time smoothed, mapped
// through the worklet's last report, held and never going back.
#include "sound/worklet_clock.h"

#include <cmath>

void StartWorkletClock(WorkletClock *clock, int rate) {
    *clock = WorkletClock{};
    clock->rate = rate > 0 ? rate : 1;
}

// Clears only the wait: a clock already marked broken stays broken until StartWorkletClock resets
// it.
void WorkletReported(WorkletClock *clock) { clock->runningSince = -1; }

bool WorkletClockRuns(WorkletClock *clock, const WorkletFacts &facts, bool *newlyBroken) {
    if (newlyBroken != nullptr) *newlyBroken = false;
    if (clock->broken) return false;
    if (!facts.running) {
        // Suspended time never counts towards the silent limit; the wait starts afresh once the
        // context runs again.
        clock->runningSince = -1;
        return true;
    }
    if (facts.reported) return true;
    if (clock->runningSince < 0) clock->runningSince = facts.nowMs;
    if (facts.nowMs - clock->runningSince > WorkletSilentLimitMs) {
        clock->broken = true;
        if (newlyBroken != nullptr) *newlyBroken = true;
        return false;
    }
    return true;
}

namespace {

// The context frame the listener hears at facts.atMs (fractional).
double ContextFrameAt(WorkletClock *clock, const WorkletFacts &facts) {
    double offset;
    if (facts.stamped) {
        offset = facts.stampContextMs - facts.stampPerformanceMs;
        clock->source = WorkletClockSource::OutputTimestamp;
    } else {
        offset = facts.contextMs - facts.latencyMs - facts.nowMs;
        clock->source = WorkletClockSource::CurrentTime;
    }
    // The first read has nothing to smooth and takes its offset whole. After that, from -100 ms, a
    // reading of -90 moves it by 0.05 * 10 to -99.5, while one of -70 is 30 ms off and replaces
    // it.
    if (!clock->offsetKnown || std::fabs(offset - clock->offsetMs) > WorkletOffsetJumpMs)
        clock->offsetMs = offset;
    else
        clock->offsetMs += (offset - clock->offsetMs) * WorkletOffsetFollow;
    clock->offsetKnown = true;
    return (facts.atMs + clock->offsetMs) * clock->rate / 1000;
}

}  // namespace

double WorkletHeardFrame(WorkletClock *clock, const WorkletFacts &facts) {
    if (!facts.reported || !facts.running) return clock->heard;
    // With ring frame 4800 reported at context frame 48000, hearing context frame 48480 gives ring
    // frame 5280.
    double position = facts.played + (ContextFrameAt(clock, facts) - facts.frame);
    // A dry ring plays nothing past its report, but output latency can still put the heard frame
    // before it, so only the upper side is cut.
    if (facts.stalled && position > facts.played) position = facts.played;
    if (position > facts.posted) position = facts.posted;
    if (position > clock->heard) clock->heard = position;
    return clock->heard;
}
