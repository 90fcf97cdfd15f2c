// video_clock.h - the capture's video frames and audio samples on the 60 Hz timeline.
//
// The video has one frame per slot of the timeline (platform/base/timeline.h), and the music is
// mixed up to the same instant: by any point of the run, the video holds the slots before
// the one the next present lands on, and the sound the same span. A frame that slept 50 ms
// before its present takes three slots, the first two showing the picture before it; a
// 15 ms sleep fits in its frame's one slot, so the frames around it follow each other
// without a repeat.
#pragma once

#include <cstdint>

#include "platform/base/timeline.h"

// Video frames made by now: the slots before the one the next present lands on.
inline int64_t VideoFramesAt(const Timeline &line) { return TimelineNextSlot(line); }

// Audio sample frames at rate for the same span: round(slots * rate / 60). At 44,100 Hz a
// slot is exactly 735 samples.
inline int64_t AudioSamplesAt(const Timeline &line, int rate) {
    return (VideoFramesAt(line) * rate + TimelineRate / 2) / TimelineRate;
}
