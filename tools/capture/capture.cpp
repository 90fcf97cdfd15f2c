// capture.cpp - the headless runner's entry: the demo's own sequence, scenes and libraries
// with an offscreen screen, a virtual clock on the 60 Hz timeline, a scripted keyboard,
// saved frames, a JSON trace and a video file with the music.
//
// One file a job: capture_backend (screen, keyboard, clock), capture_trace, capture_frames
// (PNG frames, BMP pictures), capture_video (the video file), offline_sound (its music),
// capture_progress (the progress line), step_lengths (how long each step runs).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bindings/engine_binding.h"
#include "platform/capture_system/headless.h"
#include "platform/display/platform.h"
#include "platform/system/libraries.h"
#include "runner/music.h"
#include "runner/runner.h"
#include "tools/capture/capture_backend.h"
#include "tools/capture/capture_frames.h"
#include "tools/capture/capture_progress.h"
#include "tools/capture/capture_state.h"
#include "tools/capture/capture_trace.h"
#include "tools/capture/capture_video.h"

CaptureOptions Options;

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point ProgramStart = Clock::now();
Clock::time_point SeekStart, MomentAt;  // --stats: the seek's start, and when it reached the moment
bool MomentSeen = false;

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// --stats: the run's times, on one line of standard error.
void PrintStats() {
    const Clock::time_point now = Clock::now();
    std::fprintf(stderr, "velkaroshin-capture: stats: %ld frames presented, %.3f s",
                 FramesPresented(), SecondsBetween(ProgramStart, now));
    if (MomentSeen)
        std::fprintf(
            stderr,
            "; moment (slot %lld) reached %.3f s from the start, %.3f s from the seek's start",
            static_cast<long long>(Options.atSlot), SecondsBetween(ProgramStart, MomentAt),
            SecondsBetween(SeekStart, MomentAt));
    std::fprintf(stderr, "\n");
}

// Every step of the sequence goes to the trace, the keyboard script and the progress line.
void ObserveStep(const SequenceStep &step) {
    TraceStep(step);
    NoteKeyboardStep(step);
    NoteProgressStep(step);
}

// The shutdown is done: the trace's last words, then the video is finished (flushed,
// encoded, named).
void CaptureEnd() {
    TraceEnd();
    if (Filming()) FinishFilming();
    if (Options.stats) PrintStats();
}

// --stats: when the moment of --at was reached.
void NoteMomentTime(int64_t) {
    MomentAt = Clock::now();
    MomentSeen = true;
}

bool MakeFolder(const std::string &folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error);
}

[[noreturn]] void BadOption(const std::string &text) {
    std::fprintf(stderr, "velkaroshin-capture: %s\n", text.c_str());
    std::exit(2);
}

}  // namespace

int main(int argc, char **argv) {
    std::string error;
    if (!ParseCaptureOptions(argc, argv, &Options, &error)) BadOption(error + " (see --help)");
    if (Options.help) {
        std::fputs(CaptureUsage(), stdout);
        return 0;
    }
    if (Options.version) {
        std::printf("velkaroshin-capture %s\n", VELK_VERSION);
        return 0;
    }

    if (!Options.picturesFolder.empty()) {
        if (!MakeFolder(Options.picturesFolder))
            BadOption("cannot make folder " + Options.picturesFolder);
        return WritePictures(Options.picturesFolder);
    }
    if (!Options.outFolder.empty() && !MakeFolder(Options.outFolder))
        BadOption("cannot make folder " + Options.outFolder);
    if (!Options.traceFile.empty() && !OpenTrace(Options.traceFile))
        BadOption("cannot write trace " + Options.traceFile);
    if (!Options.libraryFolder.empty()) {
        std::error_code ignored;
        std::string folder = std::filesystem::absolute(Options.libraryFolder, ignored).string();
        SetLibraryFolder(folder.c_str());
    }

    if (!Options.videoFile.empty()) StartFilming();

    // No window and no sound device needed: SDL's dummy drivers unless the caller chose.
    ChooseHeadlessDrivers();

    SeedRandom(Options.seed);
    SetStepObserver(ObserveStep);
    SetSoundCallObserver(TraceSoundCall);
    SetShutdownObserver(CaptureEnd);
    InstallCaptureBackend();
    AddSeekObserver(NoteMomentTime);

    PrepareProgram();
    SeekStart = Clock::now();
    SeekToSlot(Options.atSlot);
    // The engine renders into memory only: no window is opened.
    if (qelto::UseOffscreen3D != nullptr) qelto::UseOffscreen3D(1);
    RunSequence();
}
