// heard_clock_test.cpp - the live output's clock fed by a fake device: steady callbacks,
// the latency counted, bursts, stalls, underruns, a device opened again, never going back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sound/heard_clock.h"

namespace {

// 48 kHz with 960-frame buffers: every buffer is exactly 20,000 us.
constexpr int Rate = 48000;
constexpr int Buffer = 960;
constexpr int64_t BufferMicros = 20000;
constexpr int64_t Start = 1000000;  // host time of the first callback

// A device that asks for buffers at the host times it is given, reads taken in between;
// every read is checked against the one before it, as a reader sees the clock: never back,
// never past what was handed, and never faster than the host time passed and the faster
// of the two slews (1/HeardClockStartSlew of it) more.
struct FakeDevice {
    HeardClock clock;
    int64_t handed = 0;  // frames
    int64_t lastHost = 0, lastRead = -1;
    int64_t lastFed = INT64_MIN;  // host time of the last callback made
    int64_t stepAllowed = 0;      // a step forward the next read may take (a device lost)

    FakeDevice() { StartHeardClock(&clock, Rate); }
    void Callback(int64_t host) {
        HeardClockCallback(&clock, host, handed, Buffer);
        handed += Buffer;
    }
    int64_t Read(int64_t host) {
        const int64_t now = ReadHeardClock(&clock, host);
        EXPECT_LE(now, HeardFramesToMicros(clock, handed)) << "past what was handed, at " << host;
        if (lastRead >= 0) {
            const int64_t passed = host - lastHost;
            EXPECT_GE(now, lastRead) << "went back at " << host;
            EXPECT_LE(now - lastRead,
                      passed + (passed + BufferMicros) / HeardClockStartSlew + 1 + stepAllowed)
                << "jumped at " << host;
        }
        lastHost = host;
        lastRead = now;
        stepAllowed = 0;
        return now;
    }
    // The callbacks at the given times not made yet, up to `to`, and reads every
    // millisecond from `from` to `to`.
    void Run(const std::vector<int64_t> &callbacks, int64_t from, int64_t to) {
        size_t next = 0;
        while (next < callbacks.size() && callbacks[next] <= lastFed) ++next;
        auto feed = [&](int64_t until) {
            for (; next < callbacks.size() && callbacks[next] <= until; ++next) {
                Callback(callbacks[next]);
                lastFed = callbacks[next];
            }
        };
        feed(from - 1);
        for (int64_t host = from; host <= to; host += 1000) {
            feed(host);
            Read(host);
        }
    }
};

// Callbacks every buffer from `from`, count of them.
std::vector<int64_t> Steady(int64_t from, int count) {
    std::vector<int64_t> times;
    for (int i = 0; i < count; ++i) times.push_back(from + i * BufferMicros);
    return times;
}

TEST(HeardClock, SteadyCallbacksRunOnTheHostTimeOneBufferBehindWhatWasHanded) {
    FakeDevice early;
    EXPECT_EQ(early.Read(Start - 5000), 0);  // no callback yet: nothing heard
    // Buffer k (k * 960 frames handed before it) starts being heard one buffer after its
    // callback: at host time t the position is t - Start - 20 ms.
    const int64_t cases[][2] = {
        {Start, 0}, {Start + 20000, 0}, {Start + 25000, 5000}, {Start + 200000, 180000}};
    for (const auto &c : cases) {
        FakeDevice device;
        device.Run(Steady(Start, 20), Start, c[0]);
        EXPECT_EQ(device.lastRead, c[1]) << c[0];
    }
}

TEST(HeardClock, TheLatencyCountedIsOneBuffer) {
    struct Case {
        int64_t framesBefore;
        int frames;
        int64_t heard;  // at the callback's own time
    };
    const Case cases[] = {
        {0, 960, 0},  // the first buffer is not heard yet
        {9600, 960, 180000},
        {48000, 1024, 978666},                 // (48,000 - 1,024) / 48 kHz, rounded down
        {48000LL * 3600, 1024, 3599978666LL},  // an hour in
    };
    for (const Case &c : cases) {
        HeardClock clock;
        StartHeardClock(&clock, Rate);
        HeardClockCallback(&clock, Start, c.framesBefore, c.frames);
        EXPECT_EQ(ReadHeardClock(&clock, Start), c.heard) << c.framesBefore;
    }
}

TEST(HeardClock, ABurstOfCallbacksNeitherStepsNorLeadsTheClock) {
    // The device starts with two callbacks back to back, then one a buffer: the second came
    // early, and the steady ones tell the device's pace. The burst's second callback, 0.1 ms
    // after the first, moves nothing.
    std::vector<int64_t> times = {Start, Start + 100};
    for (int64_t t : Steady(Start + BufferMicros, 3000)) times.push_back(t);
    FakeDevice device;
    device.Run(times, Start, Start + 50);
    EXPECT_EQ(device.Read(Start + 99), 0);
    device.Run(times, Start + 101, Start + 101);
    device.Run(times, Start + 1000, Start + 100000);
    // While the first callback is the lowest tenth of the recent ones the clock keeps to it,
    // the latest for its position: 80 ms, not ahead of it.
    EXPECT_EQ(device.lastRead, 80000);
    // From the tenth callback on (160 ms) the clock comes up to the steady callbacks (one
    // buffer more) at the young device's slew, 40 ms a second, never stepping, and stays
    // there.
    device.Run(times, Start + 101000, Start + 400000);
    EXPECT_GT(device.lastRead, 380000);
    EXPECT_LT(device.lastRead, 400000);
    device.Run(times, Start + 401000, Start + 1000000);
    EXPECT_EQ(device.lastRead, 1000000);
    device.Run(times, Start + 2001000, Start + 59 * 1000000);
    EXPECT_EQ(device.lastRead, 59 * 1000000);
}

TEST(HeardClock, PastItsFirstSecondsADeviceComesUpToAnEarlierTimingAtTheSlowSlew) {
    // Ten seconds of steady callbacks, then every callback 10 ms earlier than before: the
    // device's pace says the music is heard 10 ms further on. Once the recent callbacks show
    // it, the clock comes up to it at 1/HeardClockSlew of the host time (0.5 %: 10 ms in
    // 2 s), never stepping, and is there a while later.
    constexpr int64_t Shift = 10000;
    std::vector<int64_t> times = Steady(Start, 1000);
    for (size_t i = 500; i < times.size(); ++i) times[i] -= Shift;
    const int64_t shifted = times[500];
    FakeDevice device;
    device.Run(times, Start, shifted - 1);
    EXPECT_EQ(device.lastRead, device.lastHost - Start - BufferMicros);
    int64_t most = 0;  // the most the clock came up by in 100 ms, beyond those 100 ms
    for (int64_t from = shifted - 1000; from + 100000 <= times.back(); from += 100000) {
        const int64_t before = device.lastRead;  // read at `from`
        device.Run(times, from + 1000, from + 100000);
        most = std::max(most, device.lastRead - before - 100000);
    }
    EXPECT_GT(most, 0);
    EXPECT_LE(most, 100000 / HeardClockSlew + 1);
    EXPECT_EQ(device.lastRead, device.lastHost - Start - BufferMicros + Shift);
}

TEST(HeardClock, TheOddLateCallbackBarelyMovesTheClock) {
    // A steady device whose callbacks the scheduler now and then runs late, by less than a
    // buffer or by more, the callbacks after it on the device's own pace. How far behind the
    // steady position (host time - Start - one buffer) the clock falls, at most, and how
    // soon it is back on it.
    struct Case {
        const char *what;
        int64_t lateness;  // of every 100th callback
        int64_t behind;    // at most, microseconds
        int64_t backIn;    // from the late callback to the steady position again
    };
    const Case cases[] = {
        {"7 ms late", 7000, 0, 0},
        // More than a buffer: the device may have run dry, so the clock holds until the next
        // callbacks tell it did not, then comes back at 4 %.
        {"30 ms late", 30000, 30000, 800000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int64_t> times = Steady(Start, 1000);
        // A late callback is followed at once by the next when that one is due already.
        for (size_t i = 300; i + 1 < times.size(); i += 100) {
            times[i] += c.lateness;
            times[i + 1] = std::max(times[i + 1], times[i] + 100);
        }
        FakeDevice device;
        device.Run(times, Start, Start + 5 * 1000000);  // the young device's seconds
        int64_t behind = 0, lastBehind = -1;
        for (int64_t host = Start + 5 * 1000000; host < times.back(); host += 1000) {
            device.Run(times, host, host);
            const int64_t off = host - Start - BufferMicros - device.lastRead;
            behind = std::max(behind, off);
            if (off > 0) lastBehind = host;
        }
        EXPECT_LE(behind, c.behind);
        if (c.backIn == 0) {
            EXPECT_EQ(lastBehind, -1);
        } else {
            // The late callbacks are 2 s apart: the clock is back between them.
            const int64_t lateAt = times[((lastBehind - Start) / BufferMicros / 100) * 100];
            EXPECT_LE(lastBehind - lateAt, c.backIn);
        }
    }
}

TEST(HeardClock, AStallOrAnUnderrunHoldsTheClockAndItGoesOnFromThere) {
    struct Case {
        const char *what;
        int64_t gap;  // host time with no callback, after the tenth
    };
    const Case cases[] = {
        {"process stopped 3 s", 3000000},
        {"a callback 50 ms late", 50000},
        {"a callback 5 ms late (within the two buffers)", 5000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int64_t> times = Steady(Start, 10);
        const int64_t resume = times.back() + BufferMicros + c.gap;
        for (int64_t t : Steady(resume, 20)) times.push_back(t);
        FakeDevice device;
        device.Run(times, Start, resume - 1);
        // Ten buffers handed: never past 200 ms, held there when the gap is long.
        EXPECT_EQ(device.lastRead,
                  std::min<int64_t>(200000, device.lastHost - Start - BufferMicros));
        device.Run(times, resume, resume + 200000);
        // Buffer 10 is heard from one buffer after its callback: from 180 ms at `resume`.
        EXPECT_EQ(device.lastRead, 180000 + 200000);
    }
}

TEST(HeardClock, ADeviceOpenedAgainGoesOnFromThePositionWithItsOwnTiming) {
    struct Case {
        const char *what;
        int64_t away;  // host time from the old device's last callback to the new one's first
    };
    const Case cases[] = {
        {"reopened after 0.5 s", 500000},
        {"reopened after 3 s", 3000000},
        // The buffer still queued on the old device was never heard: the clock skips it.
        {"reopened at once", 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int64_t> times = Steady(Start, 10);
        FakeDevice device;
        device.Run(times, Start, times.back() + c.away - 1);
        const int64_t held = device.lastRead;
        HeardClockNewDevice(&device.clock);
        device.stepAllowed = BufferMicros;
        const int64_t reopened = times.back() + c.away;
        const int64_t position = HeardFramesToMicros(device.clock, device.handed) - BufferMicros;
        std::vector<int64_t> after = Steady(reopened, 20);
        device.Run(after, reopened, reopened + 300000);
        EXPECT_GE(device.lastRead, held);
        EXPECT_EQ(device.lastRead, position + 300000);
    }
}

TEST(HeardClock, NeverGoesBack) {
    FakeDevice device;
    device.Run(Steady(Start, 10), Start, Start + 190000);
    EXPECT_EQ(device.lastRead, 170000);
    HeardClock clock = device.clock;
    // A read with an earlier host time; then a callback 30 ms late puts the estimate back
    // below what was read: the clock holds until it is due again.
    EXPECT_EQ(ReadHeardClock(&clock, Start + 150000), 170000);
    EXPECT_EQ(ReadHeardClock(&clock, Start + 220000), 200000);  // all ten buffers
    HeardClockCallback(&clock, Start + 230000, device.handed, Buffer);
    EXPECT_EQ(ReadHeardClock(&clock, Start + 230000), 200000);
    EXPECT_EQ(ReadHeardClock(&clock, Start + 240000), 200000);
    EXPECT_EQ(ReadHeardClock(&clock, Start + 260000), 210000);
}

}  // namespace
