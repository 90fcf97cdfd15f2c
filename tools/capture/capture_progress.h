// capture_progress.h - the progress line of a video capture on stderr: the step running,
// video frames made of the expected total, time spent and time left.
#pragma once

#include <cstdint>

#include "runner/runner.h"

// Starts the clock of the capture and the expected total: the video frames a run with these
// options makes (runner/step_lengths.h).
void StartProgress();
// The step running, for the line.
void NoteProgressStep(const SequenceStep &step);
// Shows the line for framesMade video frames: redrawn in place on a terminal (twice a
// second), a new line every five seconds otherwise; last: now, and ended.
void ShowProgress(int64_t framesMade, bool last);
// Ends a line that a terminal shows half-drawn, before another message.
void BreakProgressLine();
// Seconds since StartProgress.
double ProgressSeconds();
