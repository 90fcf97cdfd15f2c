// moments.h - the moments of a run a viewer can go to: a time on the 60 Hz timeline, or the
// start of a step by the name a viewer knows it by.
//
// A moment is a slot of the timeline (platform/base/timeline.h). Its steps' slots come from
// the length of every step (runner/step_lengths.h): a whole run lands the first frame of the
// curtain, say, on the same slot every time, whatever machine it runs on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runner/runner.h"

struct MomentStep {
    const char *name;   // as typed after --at: "sine-bars"
    const char *label;  // as the page's time bar shows it: "Sine bars"
    SequenceStepId step;
};

// The steps a viewer can go to, in the order of the sequence.
inline constexpr MomentStep MomentSteps[] = {
    {"logo", "Logo", StepLogoScene},
    {"particles", "Particles", StepParticleScene},
    {"curtain", "Curtain", StepCurtainScene},
    {"tiles", "Tiles", StepTileScrollerScene},
    {"spinning", "Spinning objects", StepRunSpinningObject0},
    {"wave", "Wave", StepRunWaveSurface},
    {"rings", "Rings", StepRingScene},
    {"sine-bars", "Sine bars", StepSineBarScene},
    {"dot-morph", "Dot morph", StepDotMorphScene},
    {"greetings", "Greetings", StepGreetingsScene},
    {"credits", "Credits", StepCreditsScene},
    {"closing", "Closing", StepClosingScene},
};

// The slot the step's first frame lands on in a whole run.
int64_t StepStartSlot(SequenceStepId step);
// The slot of the closing picture's first frame: the last moment a run reaches by itself
// (after it, the run waits for Escape).
int64_t LastMomentSlot();

// Reads a moment: seconds ("83", "83.5"), minutes and seconds ("1:23", "1:23.5"), or a
// step's name. The slot is the one the time falls in, rounded down; a time past the
// closing picture's start is that start. False, with a one-line reason, for anything else.
bool ReadMoment(std::string_view text, int64_t *slot, std::string *error);
// The step names as --help lists them: "logo, particles, ...".
std::string MomentStepNames();
