// capture_state.h - the values of a headless run that the capture's files share.
#pragma once

#include "platform/base/timeline.h"
#include "tools/capture/capture_options.h"

extern CaptureOptions Options;  // the command line (capture.cpp)

// The run on the 60 Hz timeline, the presents and the sleeps between them: the display's
// (platform/display/display_backend.h), and none while the run goes to the moment of --at,
// whose frames are neither presented nor filmed; from the moment on, the display's counts
// with the unseen frames, so a run's frames keep a whole run's numbers (capture_backend.cpp).
const Timeline &RunTimeline();
// Frames presented so far, as counted on RunTimeline.
long FramesPresented();
