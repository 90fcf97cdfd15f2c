// timeline.h - the 60 Hz display's timeline, shared by the live run's pacing and the video.
//
// The demo counts frames, and it was made for a 60 Hz display: every present takes the
// next 1/60 s slot, and a frame that sleeps s ms before its present takes
// ceil(s * 60 / 1000) slots (a 15 ms sleep fits in its one slot, a 50 ms sleep takes
// three). The first frame lands on slot 0 when nothing slept before it.
//
// The live run (platform/display/display.cpp) shows frame N at its slot's time counted from
// slot 0 (where the backend puts it: the demo, its first module's start on the music's
// clock; else the first present), dropping the presents of frames that come too late; the
// headless runner (tools/capture) makes one video frame per slot and mixes the music up to
// the same slot.
// Nothing here reads a clock: callers hand in the time.
#pragma once

#include <cstdint>

inline constexpr int TimelineRate = 60;  // slots a second

struct Timeline {
    int64_t frames = 0;   // frames counted (each reached its present)
    int64_t slot = -1;    // the slot of the last frame counted; -1 before the first
    int64_t sleptMs = 0;  // slept since the last frame
};

// Slots a frame takes that slept sleptMs before its present: ceil(ms * 60 / 1000), at least one.
int64_t SlotsOfFrame(int64_t sleptMs);
// Adds a sleep (negative counts as 0) to the frame under way.
void TimelineSleep(Timeline *line, int64_t ms);
// The slot a frame presented now lands on.
int64_t TimelineNextSlot(const Timeline &line);
// Counts a frame: it lands on TimelineNextSlot. Yields that slot.
int64_t TimelineFrame(Timeline *line);
// Time of a slot from slot 0, in microseconds (rounded to the nearest).
int64_t SlotMicros(int64_t slot);

// What the live run does with a frame that is due at `due` when the clock reads `now`
// (microseconds): wait until it is due and present it; present it at once (late, but
// still within its own slot); or drop its present (its slot has passed).
enum FrameChoice { FrameWaitThenPresent, FramePresentNow, FrameDrop };
FrameChoice ChooseFrame(int64_t now, int64_t due);
