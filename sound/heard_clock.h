// heard_clock.h - the live output's clock: the position of the music reaching the listener,
// worked out from the audio callbacks' times and the frames they handed over.
//
// An audio clock as ffplay keeps one for SDL: in the callback, the position heard at that
// moment is what had been handed to the device before this buffer, less the output's
// latency; SDL gives no latency figure, so the latency counted is one device buffer (from a
// callback to the first frame of its buffer being heard takes about that long): ffplay's
// "written less two hardware buffers" counted from the end of this buffer. Between
// callbacks the position runs on the host's clock from there.
//
// The callbacks come in bursts (SDL fills a device with room for more than one buffer with
// callbacks back to back, as when it starts), and a burst's early callbacks would put the
// clock ahead; a callback the scheduler ran late would put it behind, and the server's
// requests drift by a few milliseconds against the device's steady pace now and then. So
// the clock runs on an offset (position - host time) taken low among the recent callbacks'
// offsets: the HeardClockPercentile-th percentile of the last HeardClockWindow (about 6 s at
// 1,024 frames and 44.1 kHz). That is the pace of the callbacks that came latest for their
// positions, nearest to the device asking for a buffer as it needs it, left unmoved by the
// odd late one. A smaller offset is taken at once (the clock then holds until it is due
// again); a larger one, as when a burst has left the window, at a slew of 1/HeardClockSlew
// of the host time passed (the pictures run 0.5 % faster meanwhile, which no eye sees), so
// the clock never steps ahead. A device starts with such a burst, which leaves the clock a
// buffer behind once its steady callbacks come: for the first HeardClockYoung of a device
// the slew is 1/HeardClockStartSlew (4 %: a buffer caught up in about half a second).
//
// A callback more than a buffer later than the recent ones say may mean the device ran dry
// or the process was stopped: the clock holds on its timing at once. When the next ones
// are as late (HeardClockDropCallbacks in a row), the timing has moved: the older callbacks
// are forgotten. When they come on the old timing, the late one was the scheduler's doing,
// and the clock comes back up at the fast slew.
//
// The clock never passes what has been handed to the device (the last callback's position
// plus two buffers): a stalled or starved device, or a process that was stopped, holds it,
// and it goes on from there when the callbacks come again. It never goes back: a read
// yields at least what the last read yielded. A new device (one that went away, opened
// again) keeps the position and the count of frames handed, and forgets the old timing.
//
// Nothing here reads a clock or locks: the caller hands in the host time and keeps one
// clock to one thread at a time (the sound library: a mutex between its audio callback
// and the main thread's reads).
#pragma once

#include <cstdint>

inline constexpr int HeardClockWindow = 256;       // callbacks whose offsets are kept
inline constexpr int HeardClockPercentile = 10;    // the offset's place among them, low to high
inline constexpr int HeardClockDropCallbacks = 3;  // late callbacks in a row: a new timing
inline constexpr int64_t HeardClockSlew = 200;  // a larger offset comes in at 1/this of host time
inline constexpr int64_t HeardClockStartSlew = 25;   // ... in a device's first
inline constexpr int64_t HeardClockYoung = 3000000;  // microseconds of host time

struct HeardClock {
    int rate = 0;                            // sample frames a second
    int64_t offsets[HeardClockWindow] = {};  // position - host time, microseconds
    int kept = 0;                            // offsets kept, up to the window
    int next = 0;                            // where the next offset goes
    int64_t offset = 0;                      // the offset the clock runs on (valid once kept > 0)
    int lateInARow = 0;         // callbacks in a row more than a buffer below the recent ones
    bool heldByLate = false;    // the offset was taken from such a callback and not caught up
    int64_t lastCallback = 0;   // host time of the last callback
    int64_t firstCallback = 0;  // host time of the device's first callback
    int64_t handedMicros = 0;   // everything handed to the device so far, as a position
    int64_t lastRead = 0;       // the last position a read yielded
};

// A new output at rate: nothing handed, position 0.
void StartHeardClock(HeardClock *clock, int rate);
// An audio callback at host time hostMicros is about to hand the device `frames` sample
// frames, after framesBefore frames handed so far (the device's buffer: `frames` is also
// the latency counted).
void HeardClockCallback(HeardClock *clock, int64_t hostMicros, int64_t framesBefore, int frames);
// The device was opened again: the callbacks' old timing no longer holds; the position and
// what was handed stay.
void HeardClockNewDevice(HeardClock *clock);
// The position heard at host time hostMicros, in microseconds of output since the start
// (0 before the first callback): the clock's offset plus the host time, never past what was
// handed, never below the last read.
int64_t ReadHeardClock(HeardClock *clock, int64_t hostMicros);
// Sample frames as microseconds of output at the clock's rate (rounded down).
int64_t HeardFramesToMicros(const HeardClock &clock, int64_t frames);
