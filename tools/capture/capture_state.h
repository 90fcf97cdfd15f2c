// capture_state.h - the values of a headless run that the capture's files share.
#pragma once

#include "platform/base/timeline.h"
#include "tools/capture/capture_options.h"

extern CaptureOptions Options;  // the command line (capture.cpp)
extern long FramesPresented;    // frames presented so far (capture_backend.cpp)
extern Timeline RunTimeline;    // the run on the 60 Hz timeline: the presents and the sleeps
                                // between them (capture_backend.cpp)

// The run reached the moment of --at (capture.cpp: --stats tells how long that took).
void NoteMomentReached();
