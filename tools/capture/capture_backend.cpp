// capture_backend.cpp - the headless backend: the engine's screen with a wrapped flip, a
// scripted keyboard and a virtual clock on the 60 Hz timeline.
#include "tools/capture/capture_backend.h"

#include <cstdio>

#include "bindings/engine_binding.h"
#include "platform/hosts/backend.h"
#include "tools/capture/capture_frames.h"
#include "tools/capture/capture_state.h"
#include "tools/capture/capture_trace.h"
#include "tools/capture/capture_video.h"

long FramesPresented = 0;
Timeline RunTimeline;

namespace {

PlatformBackend Backend{};
void (*EngineFlip)() = nullptr;  // the engine's own flip, wrapped by CaptureFlip
bool ClosingStarted = false;
long ClosingStartFrame = 0;

void CaptureFlip() {
    // The frame about to be shown is the back buffer as it stands before the flip.
    PixelSurface *frame = Backend.BackBuffer != nullptr ? Backend.BackBuffer() : nullptr;
    SaveWantedFrame(frame);
    if (Filming() && frame != nullptr && frame->pixels != nullptr) KeepFilmImage(*frame);
    if (EngineFlip != nullptr) EngineFlip();
    TimelineFrame(&RunTimeline);
    ++FramesPresented;
    if (Filming()) AdvanceFilm();
}

// A close request once the frame limit is reached: the run ends as EndProgram ends it.
int CapturePumpMessages() {
    return Options.maxFrames > 0 && FramesPresented >= Options.maxFrames ? 1 : 0;
}

bool EscapeDown() {
    for (const FrameRange &range : Options.escape) {
        if (FramesPresented >= range.first && FramesPresented <= range.last) return true;
    }
    // In the closing scene: down once closeAfter of its frames are presented, up a frame later.
    return ClosingStarted && FramesPresented - ClosingStartFrame == Options.closeAfter;
}

int CaptureReadKeys(uint8_t keys[256]) {
    for (int i = 0; i < 256; ++i) keys[i] = 0;
    keys[KeyEscape] = EscapeDown() ? 1 : 0;
    return 1;
}

void CaptureSleep(int ms) {
    TraceSleep(ms);
    TimelineSleep(&RunTimeline, ms);
    if (Filming() && ms > 0) AdvanceFilm();
}

void CaptureShowMessage(const char *text, int flags) {
    TraceMessageBox(text, flags);
    std::fprintf(stderr, "%s\n", text);
}

// The virtual clock: the time of the slot the next present lands on.
uint32_t CaptureTicks() {
    return static_cast<uint32_t>(SlotMicros(TimelineNextSlot(RunTimeline)) / 1000);
}

// The moment of --at is reached: the counts go on from the frames run unseen.
void CaptureMomentReached(const Timeline *line) {
    NoteMomentReached();
    FramesPresented = long(line->frames);
    RunTimeline = *line;
    TraceSeek(TimelineNextSlot(*line));
    if (Filming())
        FilmFromMoment(*line, Backend.BackBuffer != nullptr ? Backend.BackBuffer() : nullptr);
}

}  // namespace

void NoteKeyboardStep(const SequenceStep &step) {
    if (step.id != StepClosingScene) return;
    ClosingStarted = true;
    ClosingStartFrame = FramesPresented;
}

void InstallCaptureBackend() {
    FillEngineScreen(&Backend);
    EngineFlip = Backend.Flip;
    Backend.Flip = CaptureFlip;
    Backend.PumpMessages = CapturePumpMessages;
    Backend.ReadKeys = CaptureReadKeys;
    Backend.Sleep = CaptureSleep;
    Backend.ShowMessage = CaptureShowMessage;
    Backend.Ticks = CaptureTicks;
    Backend.Presented = nullptr;
    Backend.MomentReached = CaptureMomentReached;
    SetPlatformBackend(&Backend);
}
