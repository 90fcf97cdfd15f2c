// worklet_clock.h - the page's worklet output's clock in arithmetic alone: the mix frame
// reaching the listener, from what the worklet reported having played and the audio
// context's clock.
//
// The page reads the facts (sound/output_worklet.cpp): the worklet's last report (ring frame
// `played` is the first one of context frame `frame`; `stalled` while its ring is dry), and
// the context frame reaching the listener now: from getOutputTimestamp (contextTime at
// performanceTime: the frame the output device plays then, its latency included), or where
// that gives nothing yet from currentTime less baseLatency and outputLatency. The estimate of
// (context time - performance time) jitters by a little each read and jumps when the context
// stops and goes on: small changes are followed slowly, big ones at once. Mapped back through
// the last report, it gives the ring frame heard (a ring frame is a frame of the mix), never
// past what was posted, held while the ring is dry or the context suspended, never going back.
//
// The clock runs while the output is open and the worklet reports, or while the context is
// suspended (the music and the pictures then hold together); a context that has run for
// WorkletSilentLimitMs without a report from the worklet has a broken worklet: the clock
// stops for good.
#pragma once

inline constexpr double WorkletOffsetJumpMs = 20;     // a larger change is taken at once
inline constexpr double WorkletOffsetFollow = 0.05;   // else this share of it each read
inline constexpr double WorkletSilentLimitMs = 1000;  // running without a report: broken

// One read's facts, times in milliseconds (performance time unless said).
struct WorkletFacts {
    double atMs;    // the time the position is asked for
    double nowMs;   // performance.now()
    bool running;   // the context's state is 'running'
    bool reported;  // the worklet has reported
    double played;  // its last report: ring frame `played` at context frame `frame`
    double frame;
    bool stalled;
    bool stamped;  // getOutputTimestamp gave a time: contextTime at performanceTime
    double stampContextMs, stampPerformanceMs;
    double contextMs, latencyMs;  // else currentTime, and baseLatency + outputLatency
    double posted;                // ring frames posted
};

enum class WorkletClockSource { None, OutputTimestamp, CurrentTime };

struct WorkletClock {
    int rate = 0;
    bool offsetKnown = false;
    double offsetMs = 0;       // smoothed context time - performance time
    double heard = 0;          // the last heard ring frame given out
    double runningSince = -1;  // when the context was seen running with no report yet
    bool broken = false;       // it ran that long without a report
    WorkletClockSource source = WorkletClockSource::None;
};

void StartWorkletClock(WorkletClock *clock, int rate);
// The worklet reported: the wait for its first report ends.
void WorkletReported(WorkletClock *clock);
// Whether the clock runs (see above); a read that finds the worklet silent too long marks
// it broken (true once, in *newlyBroken, when it does).
bool WorkletClockRuns(WorkletClock *clock, const WorkletFacts &facts, bool *newlyBroken);
// The ring frame heard at facts.atMs (fractional): held while there is no report or the
// context does not run, never past what was posted, never below the last one given.
double WorkletHeardFrame(WorkletClock *clock, const WorkletFacts &facts);
