// capture_progress.cpp - the progress line of a video capture.
#include "tools/capture/capture_progress.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/capture_system/headless.h"
#include "tools/capture/capture_state.h"
#include "runner/step_lengths.h"

namespace {

// Holds the step's own name pointer, not a copy, so the name must outlive the step's run. It
// starts as an empty string because ShowProgress may print it before any step is noted.
const char *CurrentStep = "";
int64_t ExpectedVideoFrames = 0;
std::chrono::steady_clock::time_point Start;
std::chrono::steady_clock::time_point LastShown;
bool OnTerminal = false;

}  // namespace

void StartProgress() {
    long presented = RunFrames(Options.closeAfter);
    if (Options.maxFrames > 0) presented = std::min(presented, Options.maxFrames);
    // A run that goes to a moment films from there.
    ExpectedVideoFrames = RunSlots(presented, Options.closeAfter) -
                          std::min<int64_t>(std::max<int64_t>(Options.atSlot, 0),
                                            RunSlots(presented, Options.closeAfter));
    OnTerminal = StandardErrorIsTerminal() != 0;
    Start = std::chrono::steady_clock::now();
    // Counting from the start means the first line waits a full interval, unless the capture ends
    // sooner.
    LastShown = Start;
}

void NoteProgressStep(const SequenceStep &step) { CurrentStep = step.name; }

void ShowProgress(int64_t framesMade, bool last) {
    const auto now = std::chrono::steady_clock::now();
    const auto every =
        OnTerminal ? std::chrono::milliseconds(500) : std::chrono::milliseconds(5000);
    // The closing line ignores the interval, so the final count is shown however recent the last
    // line was.
    if (!last && now - LastShown < every) return;
    LastShown = now;
    const double elapsed = std::chrono::duration<double>(now - Start).count();
    // The expected total is an estimate, so it grows with the frames made: 120 made of 100
    // expected shows "120 of 120" and the time left never turns negative.
    const int64_t total = std::max(ExpectedVideoFrames, framesMade);
    // Assumes the rest goes at the average speed so far: 600 of 1800 frames in 20 s leaves 20 *
    // 1200 / 600 = 40 s. With no frame made yet it shows 0 and avoids a division by zero.
    const double left = framesMade > 0 ? elapsed * static_cast<double>(total - framesMade) /
                                             static_cast<double>(framesMade)
                                       : 0.0;
    // The name is padded to 20 columns so that a shorter one covers what a longer one left on a
    // redrawn line.
    std::fprintf(stderr, "%s%-20s frame %6lld of %lld  %5.1f s elapsed, %5.1f s left%s",
                 OnTerminal ? "\r" : "", CurrentStep, static_cast<long long>(framesMade),
                 static_cast<long long>(total), elapsed, left, OnTerminal && !last ? "" : "\n");
}

void BreakProgressLine() {
    // Away from a terminal each line already ends with a newline, so nothing is needed.
    if (OnTerminal) std::fprintf(stderr, "\n");
}

double ProgressSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}
