// display_backend.h - the display service's side of its backend: the table in use, the
// timeline its presents are counted on, and what the presents did there.
#pragma once

#include <cstdint>

#include "platform/base/timeline.h"
#include "platform/hosts/backend.h"

// The backend in use; the pointed-to table must outlive its use. Without one set, the null
// backend (platform/hosts/null_backend.h); never null.
void SetPlatformBackend(const PlatformBackend *backend);
const PlatformBackend *CurrentPlatformBackend();

// The timeline since the display opened: every frame that reached PresentFrame (the unseen
// ones of a run going to a moment too) and the sleeps between them. The headless runner
// counts its frames, its video and its ticks on it.
const Timeline &DisplayTimeline();

// Figures of the presents since the display opened, for the demo's --stats. Times in
// microseconds; the present times are those of the backend's Flip.
struct PresentStats {
    int64_t framesRun;  // frames that reached PresentFrame
    int64_t presented;
    int64_t dropped;   // presents left out because their slot had passed
    int64_t endDrift;  // the last frame: when it was shown (or dropped) less its due time
    int64_t presentMedian, presentP95, presentP99;
};
PresentStats CurrentPresentStats();

// The ClockMicros time the next present is due at (its slot's time on the timeline): 1 once
// the timeline has started on a paced display, else 0. What is started now (the second
// module) is put there, so that it lands on its picture's slot.
int NextPresentDue(int64_t *micros);
