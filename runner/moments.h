// moments.h - the moments of a run a viewer can go to: a time on the 60 Hz timeline, or the
// start of a step by the name a viewer knows it by (runner/sequence_steps.h names them).
//
// A moment is a slot of the timeline (platform/base/timeline.h). Its steps' slots come from
// the length of every step (runner/step_lengths.h): a whole run lands the first frame of the
// curtain, say, on the same slot every time, whatever machine it runs on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runner/sequence_steps.h"

struct MomentStep {
    const char *name;   // as typed after --at: "sine-bars"
    const char *label;  // as the page's time bar shows it: "Sine bars"
    SequenceStepId step;
};

// How many steps of the sequence a viewer can go to.
inline constexpr size_t MomentStepCount = [] {
    size_t count = 0;
    for (const SequenceStepInfo &step : SequenceSteps) count += step.momentName != nullptr;
    return count;
}();

// The steps a viewer can go to, in the order of the sequence: those the table names.
inline constexpr std::array<MomentStep, MomentStepCount> MomentSteps = [] {
    std::array<MomentStep, MomentStepCount> moments{};
    size_t count = 0;
    for (const SequenceStepInfo &step : SequenceSteps) {
        if (step.momentName != nullptr)
            moments[count++] = MomentStep{step.momentName, step.momentLabel, step.id};
    }
    return moments;
}();

// A text of the moments' names for a help or manual text, made at compile time (the option
// tables hold their texts as const char *): the head, each name between two quotes, the
// names separated by ", ", then the tail. Made by MomentNames below.
struct MomentNamesText {
    std::string_view head, quote, tail;

    // The text's size in chars, its closing zero with it.
    constexpr size_t Size() const {
        size_t size = head.size() + tail.size() + 1;
        for (const MomentStep &moment : MomentSteps)
            size += std::string_view(moment.name).size() + 2 * quote.size();
        return size + 2 * (MomentStepCount - 1);
    }
};

// The text, Size() chars with its closing zero: MomentNames<text.Size()>(text).data().
template <size_t Size>
constexpr std::array<char, Size> MomentNames(const MomentNamesText &text) {
    static_assert(Size > 0);
    std::array<char, Size> chars{};
    size_t n = 0;
    auto put = [&](std::string_view part) {
        for (char c : part) chars[n++] = c;
    };
    put(text.head);
    for (size_t i = 0; i < MomentStepCount; ++i) {
        if (i > 0) put(", ");
        put(text.quote);
        put(MomentSteps[i].name);
        put(text.quote);
    }
    put(text.tail);
    return chars;
}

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
