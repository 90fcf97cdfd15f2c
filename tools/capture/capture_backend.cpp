// capture_backend.cpp - the headless backend: the engine's screen, a scripted host that saves
// and films each frame presented, and no pacing clock: the display's timeline is the run's.
#include "tools/capture/capture_backend.h"

#include <cstdio>

#include "bindings/engine_binding.h"
#include "platform/display/display_backend.h"
#include "tools/capture/capture_frames.h"
#include "tools/capture/capture_state.h"
#include "tools/capture/capture_trace.h"
#include "tools/capture/capture_video.h"

namespace {

bool ClosingStarted = false;
long ClosingStartFrame = 0;

// The frame just presented (the engine's offscreen flip leaves the back buffer as it is):
// saved when wanted, and filmed up to the slot the timeline has reached.
void CapturePresented(const PixelSurface *frame) {
    SaveWantedFrame(frame, FramesPresented() - 1);
    if (!Filming()) return;
    if (frame != nullptr && frame->pixels != nullptr) KeepFilmImage(*frame);
    AdvanceFilm();
}

// A close request once the frame limit is reached: the run ends as EndProgram ends it.
int CapturePumpMessages() {
    return Options.maxFrames > 0 && FramesPresented() >= Options.maxFrames ? 1 : 0;
}

bool EscapeDown() {
    const long presented = FramesPresented();
    for (const FrameRange &range : Options.escape) {
        if (presented >= range.first && presented <= range.last) return true;
    }
    // In the closing scene: down once closeAfter of its frames are presented, up a frame later.
    return ClosingStarted && presented - ClosingStartFrame == Options.closeAfter;
}

int CaptureReadKeys(uint8_t keys[256]) {
    for (int i = 0; i < 256; ++i) keys[i] = 0;
    keys[KeyEscape] = EscapeDown() ? 1 : 0;
    return 1;
}

// The display has counted the sleep on its timeline already.
void CaptureSleep(int ms) {
    TraceSleep(ms);
    if (Filming() && ms > 0) AdvanceFilm();
}

void CaptureShowMessage(const char *text, int flags) {
    TraceMessageBox(text, flags);
    std::fprintf(stderr, "%s\n", text);
}

// The virtual clock: the time of the slot the next present lands on.
uint32_t CaptureTicks() {
    return static_cast<uint32_t>(SlotMicros(TimelineNextSlot(RunTimeline())) / 1000);
}

// The moment of --at is reached: the trace says so and the video starts there.
void TraceAndFilmFromMoment(int64_t slot) {
    TraceSeek(slot);
    if (Filming()) {
        const PixelSurface *back = CurrentPlatformBackend()->screen.BackBuffer();
        FilmFromMoment(RunTimeline(), back);
    }
}

}  // namespace

const Timeline &RunTimeline() {
    static const Timeline none{};
    return Seeking() ? none : DisplayTimeline();
}

long FramesPresented() { return long(RunTimeline().frames); }

void NoteKeyboardStep(const SequenceStep &step) {
    if (step.id != StepClosingScene) return;
    ClosingStarted = true;
    ClosingStartFrame = FramesPresented();
}

void InstallCaptureBackend() {
    static const PlatformBackend backend{
        EngineScreen(),
        BackendHost{CapturePumpMessages, CaptureReadKeys, CaptureSleep, CaptureShowMessage,
                    CaptureTicks, CapturePresented},
        BackendClock{},  // not paced: every frame is presented at once
    };
    SetPlatformBackend(&backend);
    AddSeekObserver(TraceAndFilmFromMoment);
}
