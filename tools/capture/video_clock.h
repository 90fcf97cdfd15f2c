// video_clock.h - the capture's virtual clock in video frames and audio samples.
//
// The clock stands at presented / 60 s + sleptMs / 1000 s: every present moves it by 1/60 s
// and every sleep by its own time. A video (or a sound) made of that run holds, by clock
// time T, round(T * 60) video frames and round(T * rate) audio samples. Counting both from
// the same exact time keeps them together however the sleeps fall: a 50 ms sleep is three
// frames, and 15 ms sleeps (0.9 frames each) add a held frame whenever their sum crosses a
// frame's half.
#pragma once

#include <cstdint>

// The clock in units of 1/60,000 s, where a frame (1,000 units) and a millisecond (60
// units) are both whole.
inline int64_t ClockUnits(int64_t presented, int64_t sleptMs) {
    return presented * 1000 + sleptMs * 60;
}

// Video frames of a 60 frames-a-second video up to that clock time: round(T * 60), halves up.
inline int64_t VideoFramesAt(int64_t presented, int64_t sleptMs) {
    return (ClockUnits(presented, sleptMs) + 500) / 1000;
}

// Audio sample frames at rate up to that clock time: round(T * rate), halves up. At
// 44,100 Hz a presented frame is exactly 735 samples.
inline int64_t AudioSamplesAt(int64_t presented, int64_t sleptMs, int rate) {
    return (ClockUnits(presented, sleptMs) * rate + 30000) / 60000;
}
