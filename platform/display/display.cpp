// display.cpp - the backend in use, opening and closing the display, the drawing buffer,
// presenting frames and pacing them on the 60 Hz timeline.
#include <algorithm>
#include <vector>

#include "platform/display/display_internal.h"

static const PlatformBackend *ChosenBackend = nullptr;
static int DisplayOpen = 0;
static int RedirectSlot = -1;

// The timeline since the display opened, and what the presents did on it.
static Timeline PaceLine;
static int PaceStarted = 0;  // the first frame came: PaceStart holds
static int64_t PaceStart =
    0;  // clock time of slot 0: the backend's TimelineStart, or the first present's
static int64_t FramesPresented = 0;
static int64_t FramesDropped = 0;
static int64_t EndDrift = 0;
static std::vector<int32_t> PresentTimes;  // microseconds each Flip took
static void (*PresentObserver)() = nullptr;

static bool Paced(const PlatformBackend *backend) {
    return backend->clock.ClockMicros && backend->clock.WaitUntil;
}

static void StartTimeline() {
    PaceLine = Timeline{};
    PaceStarted = 0;
    PaceStart = 0;
    FramesPresented = FramesDropped = EndDrift = 0;
    PresentTimes.clear();
}

void SetPlatformBackend(const PlatformBackend *backend) { ChosenBackend = backend; }

const PlatformBackend *CurrentPlatformBackend() {
    return ChosenBackend ? ChosenBackend : NullBackend();
}

const Timeline &DisplayTimeline() { return PaceLine; }

PixelSurface *OpenBackBuffer() {
    if (!DisplayOpen) return nullptr;
    const PlatformBackend *backend = CurrentPlatformBackend();
    if (!backend->screen.BackBuffer) return nullptr;
    PixelSurface *surface = backend->screen.BackBuffer();
    if (!surface || !surface->pixels || surface->width <= 0 || surface->height <= 0 ||
        surface->pitch < surface->width)
        return nullptr;
    return surface;
}

bool DrawingBuffer(PixelSurface *out) {
    if (RedirectSlot >= 0) {
        // A redirect to an empty slot draws nowhere, whether the slot was empty when
        // redirected or emptied since; a sprite made there later takes the drawing.
        SpriteSlot *sprite = SpriteAt(RedirectSlot);
        if (!sprite) return false;
        MarkPixelsChanged(*sprite->buffer);  // the caller may draw into it
        *out = SurfaceOf(*sprite->buffer);
        return true;
    }
    PixelSurface *back = OpenBackBuffer();
    if (!back) return false;
    *out = *back;
    return true;
}

int OpenDisplay(int width, int height, int depth, const char *title) {
    const PlatformBackend *backend = CurrentPlatformBackend();
    if (DisplayOpen) return 1;
    if (width <= 0 || height <= 0 || !backend->screen.OpenScreen) return 0;
    if (!backend->screen.OpenScreen(width, height, depth, title ? title : "")) return 0;
    DisplayOpen = 1;
    RedirectSlot = -1;
    StartTimeline();
    if (!OpenBackBuffer()) {
        // A screen without a usable back buffer is no display.
        if (backend->screen.CloseScreen) backend->screen.CloseScreen();
        DisplayOpen = 0;
        return 0;
    }
    return 1;
}

void CloseDisplay() {
    if (PaintOpenOnBackBuffer()) StopPaint();
    ForgetHeldBack();
    RedirectSlot = -1;
    if (DisplayOpen) {
        const PlatformBackend *backend = CurrentPlatformBackend();
        if (backend->screen.CloseScreen) backend->screen.CloseScreen();
        DisplayOpen = 0;
    }
    const PlatformBackend *backend = CurrentPlatformBackend();
    if (backend->screen.ShowCursor) backend->screen.ShowCursor();
}

void RedirectDisplay(int slot) {
    // -1 (any negative number) restores the back buffer; any other number names a sprite
    // slot, filled or not.
    RedirectSlot = slot < 0 ? -1 : slot;
}

// The seek is over: the frame under way is the first one seen. What was held back is drawn
// first, so the seek's observers find the back buffer as a whole run has it; the timeline
// starts again from the next present, as at the first one.
static void ReachMoment() {
    DrawHeldBack();
    PaceStarted = 0;
    EndSeek();
}

// One frame on the timeline: it takes its slot; a paced backend shows it at the slot's
// time (waiting when early) or, when the slot has already passed, leaves its present out.
static void ShowFrame(const PlatformBackend *backend) {
    if (Seeking()) {
        // An unseen frame takes its slot and nothing else; the one whose next frame lands
        // on the moment or after it ends the seek.
        TimelineFrame(&PaceLine);
        if (TimelineNextSlot(PaceLine) >= SeekTargetSlot()) ReachMoment();
        return;
    }
    const int64_t slot = TimelineFrame(&PaceLine);
    int64_t start = 0;
    if (Paced(backend)) {
        int64_t now = backend->clock.ClockMicros();
        if (!PaceStarted) {
            // Slot 0 lies where the backend says; without a word from it, the first frame is
            // on time by definition: the timeline starts with it.
            int64_t start = 0;
            if (backend->clock.TimelineStart && backend->clock.TimelineStart(&start))
                PaceStart = start;
            else
                PaceStart = now - SlotMicros(slot);
            PaceStarted = 1;
        }
        const int64_t due = PaceStart + SlotMicros(slot);
        const FrameChoice choice = ChooseFrame(now, due);
        if (choice == FrameWaitThenPresent) {
            backend->clock.WaitUntil(due);
            now = backend->clock.ClockMicros();
        }
        EndDrift = now - due;
        if (choice == FrameDrop) {
            ++FramesDropped;
            return;
        }
        start = now;
    }
    if (backend->screen.Flip) backend->screen.Flip();
    if (Paced(backend))
        PresentTimes.push_back(
            int32_t(std::min<int64_t>(backend->clock.ClockMicros() - start, INT32_MAX)));
    ++FramesPresented;
    if (backend->host.Presented) backend->host.Presented(OpenBackBuffer());
}

void PresentFrame() {
    if (PaintOpenOnBackBuffer()) StopPaint();
    RedirectSlot = -1;
    const PlatformBackend *backend = CurrentPlatformBackend();
    const bool unseen = Seeking();
    if (DisplayOpen) ShowFrame(backend);
    if (!unseen && backend->host.PumpMessages && backend->host.PumpMessages()) EndProgram();
    if (!unseen && PresentObserver) PresentObserver();
}

void SetPresentObserver(void (*observer)()) { PresentObserver = observer; }

int64_t NextFrameSlot() { return TimelineNextSlot(PaceLine); }

bool DrawingOnBackBuffer() { return DisplayOpen && RedirectSlot < 0; }

void SleepMs(int ms) { SleepOnTimeline(ms < 0 ? 0 : ms); }

void SleepOnTimeline(int ms) {
    const PlatformBackend *backend = CurrentPlatformBackend();
    if (Seeking()) {
        // An unseen sleep only moves the timeline on, unless it carries the next frame onto
        // the moment or past it: the moment lies in the slots this sleep holds the last
        // picture for, so the seek ends before it and the sleep is taken as in a whole run.
        Timeline after = PaceLine;
        TimelineSleep(&after, ms);
        if (TimelineNextSlot(after) < SeekTargetSlot()) {
            PaceLine = after;
            return;
        }
        ReachMoment();
    }
    TimelineSleep(&PaceLine, ms);
    if (!(DisplayOpen && PaceStarted && Paced(backend))) {
        if (backend->host.Sleep) backend->host.Sleep(ms);
        return;
    }
    // The sleep ends where the timeline puts it, counted from the last frame's slot; a run
    // that is behind the timeline does not sleep at all.
    const int64_t until = PaceStart + SlotMicros(PaceLine.slot) + PaceLine.sleptMs * 1000;
    if (backend->clock.ClockMicros() < until) backend->clock.WaitUntil(until);
}

int NextPresentDue(int64_t *micros) {
    if (Seeking() || !(DisplayOpen && PaceStarted && Paced(CurrentPlatformBackend()))) return 0;
    *micros = PaceStart + SlotMicros(TimelineNextSlot(PaceLine));
    return 1;
}

// The value at fraction `part` of the sorted times (nearest rank); 0 for none.
static int64_t TimeAtRank(const std::vector<int32_t> &sorted, double part) {
    if (sorted.empty()) return 0;
    size_t rank = size_t(part * double(sorted.size()) + 0.999999);
    if (rank < 1) rank = 1;
    if (rank > sorted.size()) rank = sorted.size();
    return sorted[rank - 1];
}

PresentStats CurrentPresentStats() {
    std::vector<int32_t> sorted = PresentTimes;
    std::sort(sorted.begin(), sorted.end());
    PresentStats stats{};
    stats.framesRun = PaceLine.frames;
    stats.presented = FramesPresented;
    stats.dropped = FramesDropped;
    stats.endDrift = EndDrift;
    stats.presentMedian = TimeAtRank(sorted, 0.50);
    stats.presentP95 = TimeAtRank(sorted, 0.95);
    stats.presentP99 = TimeAtRank(sorted, 0.99);
    return stats;
}

// The sprite and quad tables are static arrays and need no setting up: starting the
// services cannot fail.
int StartSpriteService() { return 1; }
int StartQuadService() { return 1; }
