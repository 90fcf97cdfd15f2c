// step_lengths.h - how long each step of the sequence runs: the frames it presents and the
// sleeps before them, from which the headless runner knows how long a whole run is.
//
// Every length is the scene's own, fixed by its code (the logo's 302 frames, the curtain's
// 782 with 229 sleeps of 50 ms, ...); tests/runner holds this table to a whole run's trace.
// The closing scene alone depends on the run: it waits for Escape, which the capture
// releases after --close-after frames, then slides its picture away.
#pragma once

#include <cstdint>

#include "platform/base/timeline.h"
#include "runner/runner.h"

struct StepLength {
    SequenceStepId step;
    long frames;  // frames presented (the closing scene: beside its wait for Escape)
    long sleeps;  // how many of them slept before their present
    int sleepMs;  // how long each of those slept
};

// The steps that present frames, in the order of the sequence; the others present none.
inline constexpr StepLength StepLengths[] = {
    {StepLogoScene, 302, 0, 0},
    {StepParticleScene, 1066, 0, 0},
    {StepCurtainScene, 782, 229, 50},
    {StepTileScrollerScene, 302, 302, 15},
    {StepRunSpinningObject0, 721, 0, 0},
    {SequenceStepId(StepRunSpinningObject0 + 1), 721, 0, 0},
    {SequenceStepId(StepRunSpinningObject0 + 2), 721, 0, 0},
    {SequenceStepId(StepRunSpinningObject0 + 3), 721, 0, 0},
    {SequenceStepId(StepRunSpinningObject0 + 4), 1191, 0, 0},
    {StepRunWaveSurface, 802, 0, 0},
    {StepRingScene, 502, 0, 0},
    {StepSineBarScene, 302, 0, 0},
    {StepDotMorphScene, 702, 0, 0},
    {StepGreetingsScene, 2938, 0, 0},
    {StepMusicFade, 256, 0, 0},
    {StepCreditsScene, 1800, 0, 0},
    {StepClosingScene, 242, 0, 0},
};

// Frames the step presents in a run whose closing scene waits closeAfter frames for Escape.
inline constexpr long StepFrames(SequenceStepId step, long closeAfter) {
    for (const StepLength &length : StepLengths) {
        if (length.step == step) return length.frames + (step == StepClosingScene ? closeAfter : 0);
    }
    return 0;
}

// Frames presented before the step starts.
inline constexpr long StepStartFrame(SequenceStepId step, long closeAfter) {
    long frames = 0;
    for (int earlier = StepStartServices; earlier < step; ++earlier)
        frames += StepFrames(SequenceStepId(earlier), closeAfter);
    return frames;
}

// Frames a whole run presents.
inline constexpr long RunFrames(long closeAfter) {
    return StepStartFrame(StepStopMusic, closeAfter) + StepFrames(StepStopMusic, closeAfter);
}

// Slots of the timeline that the first `presented` frames of a run take: one a frame, and
// the slots that the sleeps of every step ended by then add (a 50 ms sleep two more).
inline int64_t RunSlots(long presented, long closeAfter) {
    int64_t slots = presented;
    for (const StepLength &length : StepLengths) {
        if (StepStartFrame(length.step, closeAfter) + StepFrames(length.step, closeAfter) <=
            presented)
            slots += length.sleeps * (SlotsOfFrame(length.sleepMs) - 1);
    }
    return slots;
}
