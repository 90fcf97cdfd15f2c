// step_lengths.h - how long the sequence runs up to each step and as a whole, from the
// lengths of its steps (runner/sequence_steps.h): the frames presented and the slots of
// the timeline they take, from which the headless runner knows how long a whole run is.
#pragma once

#include <cstdint>

#include "platform/base/timeline.h"
#include "runner/sequence_steps.h"

// Frames the step presents in a run whose closing scene waits closeAfter frames for Escape.
inline constexpr long StepFrames(SequenceStepId step, long closeAfter) {
    if (step < 1 || step > SequenceStepCount) return 0;
    return StepInfo(step).frames + (step == StepClosingScene ? closeAfter : 0);
}

// Frames presented before the step starts.
inline constexpr long StepStartFrame(SequenceStepId step, long closeAfter) {
    long frames = 0;
    for (int earlier = 1; earlier < step; ++earlier)
        frames += StepFrames(SequenceStepId(earlier), closeAfter);
    return frames;
}

// Frames a whole run presents.
inline constexpr long RunFrames(long closeAfter) {
    return StepStartFrame(SequenceStepId(SequenceStepCount), closeAfter) +
           StepFrames(SequenceStepId(SequenceStepCount), closeAfter);
}

// Slots of the timeline that the first `presented` frames of a run take: one a frame, and
// the slots that the sleeps of every step ended by then add (a 50 ms sleep two more).
inline int64_t RunSlots(long presented, long closeAfter) {
    int64_t slots = presented;
    for (const SequenceStepInfo &step : SequenceSteps) {
        if (StepStartFrame(step.id, closeAfter) + StepFrames(step.id, closeAfter) <= presented)
            slots += step.sleeps * (SlotsOfFrame(step.sleepMs) - 1);
    }
    return slots;
}
