// moments.cpp - reading a moment of the run: a time or a step's name, as a slot.
#include "runner/moments.h"

#include <cmath>

#include "platform/base/timeline.h"
#include "runner/step_lengths.h"

namespace {

// Reads digits with an optional fraction ("83", "7.25"): false for anything else.
bool ReadSeconds(std::string_view text, double *seconds) {
    if (text.empty() || text.size() > 12) return false;
    size_t dot = text.find('.');
    std::string_view whole = text.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? "" : text.substr(dot + 1);
    if (whole.empty() || (dot != std::string_view::npos && fraction.empty())) return false;
    for (char c : whole)
        if (c < '0' || c > '9') return false;
    for (char c : fraction)
        if (c < '0' || c > '9') return false;
    double value = 0;
    for (char c : whole) value = value * 10 + (c - '0');
    double scale = 0.1;
    for (char c : fraction) {
        value += (c - '0') * scale;
        scale /= 10;
    }
    *seconds = value;
    return true;
}

}  // namespace

int64_t StepStartSlot(SequenceStepId step) {
    // A whole run's closing scene waits for Escape; nothing before it depends on that.
    return RunSlots(StepStartFrame(step, 0), 0);
}

int64_t LastMomentSlot() { return StepStartSlot(StepClosingScene); }

bool ReadMoment(std::string_view text, int64_t *slot, std::string *error) {
    for (const MomentStep &moment : MomentSteps) {
        if (text == moment.name) {
            *slot = StepStartSlot(moment.step);
            return true;
        }
    }
    double seconds = 0;
    const size_t colon = text.find(':');
    bool good;
    if (colon == std::string_view::npos) {
        good = ReadSeconds(text, &seconds);
    } else {
        double minutes = 0, rest = 0;
        std::string_view left = text.substr(0, colon), right = text.substr(colon + 1);
        good = !left.empty() && left.find('.') == std::string_view::npos &&
               ReadSeconds(left, &minutes) && right.size() >= 2 && right[0] >= '0' &&
               right[0] <= '5' && right[1] >= '0' && right[1] <= '9' &&
               (right.size() == 2 || right[2] == '.') && ReadSeconds(right, &rest);
        seconds = minutes * 60 + rest;
    }
    if (!good) {
        *error = "not a moment: '" + std::string(text) +
                 "' (seconds, m:ss, or one of: " + MomentStepNames() + ")";
        return false;
    }
    // A whole millisecond count first, so that 0.1 s lands on slot 6, not on 5.999...
    const int64_t ms = int64_t(std::llround(seconds * 1000.0));
    const int64_t found = ms * TimelineRate / 1000;
    *slot = found < LastMomentSlot() ? found : LastMomentSlot();
    return true;
}

std::string MomentStepNames() {
    static constexpr MomentNamesText Text{"", "", ""};
    static constexpr auto Names = MomentNames<Text.Size()>(Text);
    return Names.data();
}
