// worklet_clock_test.cpp - the page's worklet clock fed with facts as the page reads them:
// the report mapped through the context's time, smoothing, holds, never back, a silent
// worklet.
#include "sound/worklet_clock.h"

#include <gtest/gtest.h>

namespace {

constexpr int Rate = 48000;

// A running context whose output timestamp says context time = performance time + 500 ms,
// the worklet having reported ring frame 4,800 at context frame 48,000 (1 s), 9,600 posted.
WorkletFacts Playing(double atMs) {
    WorkletFacts facts{};
    facts.atMs = facts.nowMs = atMs;
    facts.running = facts.reported = facts.stamped = true;
    facts.played = 4800;
    facts.frame = 48000;
    facts.stampContextMs = atMs + 500;
    facts.stampPerformanceMs = atMs;
    facts.contextMs = atMs + 540;
    facts.latencyMs = 40;
    facts.posted = 9600;
    return facts;
}

TEST(WorkletClock, TheReportIsMappedThroughTheContextsTime) {
    struct Case {
        const char *what;
        double atMs;
        bool stalled, stamped;
        double heard;
    };
    const Case cases[] = {
        {"at the report's context frame", 500, false, true, 4800},
        {"50 ms later", 550, false, true, 4800 + 2400},
        {"past what was posted", 700, false, true, 9600},
        {"the ring dry: held at what was played", 550, true, true, 4800},
        {"no timestamp yet: current time less the latencies", 550, false, false, 4800 + 2400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WorkletClock clock;
        StartWorkletClock(&clock, Rate);
        WorkletFacts facts = Playing(c.atMs);
        facts.stalled = c.stalled;
        facts.stamped = c.stamped;
        EXPECT_DOUBLE_EQ(WorkletHeardFrame(&clock, facts), c.heard);
        EXPECT_EQ(clock.source, c.stamped ? WorkletClockSource::OutputTimestamp
                                          : WorkletClockSource::CurrentTime);
    }
}

TEST(WorkletClock, SmallJittersAreFollowedSlowlyBigStepsAtOnceAndItNeverGoesBack) {
    WorkletClock clock;
    StartWorkletClock(&clock, Rate);
    WorkletFacts facts = Playing(550);
    EXPECT_DOUBLE_EQ(WorkletHeardFrame(&clock, facts), 7200);
    // The estimate 10 ms later than before: a twentieth of it taken (0.5 ms, 24 frames).
    facts.stampContextMs += 10;
    EXPECT_DOUBLE_EQ(WorkletHeardFrame(&clock, facts), 7224);
    // 10 ms earlier again: the estimate goes back, the clock holds.
    facts.stampContextMs -= 10;
    EXPECT_DOUBLE_EQ(WorkletHeardFrame(&clock, facts), 7224);
    // A step of 30 ms (the context stopped and went on): taken at once.
    facts.stampContextMs += 30;
    EXPECT_DOUBLE_EQ(WorkletHeardFrame(&clock, facts), 7200 + 1440);
    // Suspended, or no report: held.
    facts.running = false;
    facts.atMs += 100;
    EXPECT_DOUBLE_EQ(WorkletHeardFrame(&clock, facts), 8640);
}

TEST(WorkletClock, RunsUnlessTheContextRanASecondWithoutAReport) {
    WorkletClock clock;
    StartWorkletClock(&clock, Rate);
    WorkletFacts facts = Playing(0);
    facts.reported = false;
    bool broke = true;
    EXPECT_TRUE(WorkletClockRuns(&clock, facts, &broke));
    EXPECT_FALSE(broke);
    facts.nowMs = 900;
    EXPECT_TRUE(WorkletClockRuns(&clock, facts, &broke));
    facts.running = false;  // suspended: the wait starts again when it runs
    facts.nowMs = 1500;
    EXPECT_TRUE(WorkletClockRuns(&clock, facts, &broke));
    facts.running = true;
    facts.nowMs = 2000;
    EXPECT_TRUE(WorkletClockRuns(&clock, facts, &broke));
    facts.nowMs = 3001;
    EXPECT_FALSE(WorkletClockRuns(&clock, facts, &broke));
    EXPECT_TRUE(broke);
    facts.reported = true;  // a report too late: broken for good
    EXPECT_FALSE(WorkletClockRuns(&clock, facts, &broke));
    EXPECT_FALSE(broke);
    WorkletClock reporting;
    StartWorkletClock(&reporting, Rate);
    EXPECT_TRUE(WorkletClockRuns(&reporting, Playing(5000), nullptr));
}

}  // namespace
