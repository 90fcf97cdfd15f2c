// capture_video.cpp - the video of a headless run: frames and music on the timeline, fed
// to ffmpeg.
#include "tools/capture/capture_video.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/capture/capture_progress.h"
#include "tools/capture/capture_state.h"
#include "tools/capture/capture_trace.h"
#include "tools/capture/offline_sound.h"
#include "tools/capture/video_clock.h"
#include "tools/capture/video_out.h"

namespace {

// Keeps a copy of the last presented image and, whenever the timeline has moved, sends the video
// frames and mixed sound it now calls for. StartFilming sets up sound, ffmpeg and progress;
// KeepFilmImage then replaces the image before a present, and AdvanceFilm catches up after it. The
// two sent counters record how far each stream has come, so a call with nothing new to send only
// updates the progress. FinishFilming closes the video and reports it.
constexpr int VideoSampleRate = 44100;  // the rate the runner opens the sound output at
constexpr int AudioChunkFrames = 4096;  // sample frames mixed per call

bool IsFilming = false;
std::vector<uint32_t> LastImage;  // the last presented frame, ScreenWidth x ScreenHeight
// The video and the sound sent so far, counted on the run's timeline from slot 0: a run
// that went to a moment starts them there (FilmFromMoment).
int64_t VideoFramesSent = 0;
int64_t AudioFramesSent = 0;
int64_t FirstVideoFrame = 0;  // the slot the video starts with
std::vector<float> AudioChunk;

[[noreturn]] void FilmFailed(const std::string &reason) {
    std::fprintf(stderr, "velkaroshin-capture: %s\n", reason.c_str());
    std::exit(2);
}

// ffmpeg stopped taking data in the middle of the run: say why and end with code 2.
[[noreturn]] void VideoFailed() {
    std::string error;
    // Called for its side effects: it collects ffmpeg's ending, removes the temporary file and
    // fills in the reason. The result is ignored because a send has already failed.
    FinishVideo(&error);
    BreakProgressLine();
    CloseTrace();
    FilmFailed(error);
}

}  // namespace

void StartFilming() {
    std::string error;
    // Comes before StartVideo so that a sound failure exits with no child process or temporary
    // file to clean up.
    if (!StartOfflineSound(&error)) FilmFailed(error);
    VideoSettings settings;
    settings.file = Options.videoFile;
    settings.ffmpeg = Options.ffmpegProgram;
    settings.width = ScreenWidth;
    settings.height = ScreenHeight;
    settings.scale = static_cast<int>(Options.scale);
    settings.sampleRate = VideoSampleRate;
    if (!StartVideo(settings, &error)) FilmFailed(error);
    LastImage.assign(static_cast<size_t>(ScreenWidth) * ScreenHeight,
                     0);  // black until the first present
    StartProgress();
    IsFilming = true;
}

bool Filming() { return IsFilming; }

void FilmFromMoment(const Timeline &line, const PixelSurface *backBuffer) {
    // Nothing was sent while the frames ran unseen, and nothing was mixed: the video starts
    // with the slot the next present lands on (or the slots a sleep before it holds, which
    // show the back buffer as the frame before left it), the sound at the same instant.
    FirstVideoFrame = VideoFramesAt(line);
    VideoFramesSent = FirstVideoFrame;
    AudioFramesSent = AudioSamplesAt(line, VideoSampleRate);
    if (backBuffer != nullptr && backBuffer->pixels != nullptr) KeepFilmImage(*backBuffer);
}

// Must not run before the AdvanceFilm of a preceding sleep, or the slots of that sleep would show
// the new picture too early. A frame smaller than the screen leaves the rest of the old image in
// place.
void KeepFilmImage(const PixelSurface &frame) {
    const int width = std::min<int>(frame.width, ScreenWidth);
    const int height = std::min<int>(frame.height, ScreenHeight);
    for (int y = 0; y < height; ++y) {
        std::copy(frame.pixels + static_cast<size_t>(y) * frame.pitch,
                  frame.pixels + static_cast<size_t>(y) * frame.pitch + width,
                  LastImage.begin() + static_cast<ptrdiff_t>(y) * ScreenWidth);
    }
}

void AdvanceFilm() {
    const int64_t frames = VideoFramesAt(RunTimeline());
    for (; VideoFramesSent < frames; ++VideoFramesSent) {
        if (!SendVideoFrame(LastImage.data(), ScreenWidth)) VideoFailed();
    }
    const int64_t samples = AudioSamplesAt(RunTimeline(), VideoSampleRate);
    while (AudioFramesSent < samples) {
        const int count =
            static_cast<int>(std::min<int64_t>(samples - AudioFramesSent, AudioChunkFrames));
        AudioChunk.resize(static_cast<size_t>(count) * 2);
        MixOfflineSound(AudioChunk.data(), count);
        if (!SendAudio(AudioChunk.data(), count)) VideoFailed();
        AudioFramesSent += count;
    }
    ShowProgress(VideoFramesSent - FirstVideoFrame, false);
}

void FinishFilming() {
    IsFilming = false;
    const int64_t made = VideoFramesSent - FirstVideoFrame;
    ShowProgress(made, true);
    std::string error;
    if (!FinishVideo(&error)) FilmFailed(error);
    std::fprintf(stderr, "velkaroshin-capture: wrote %s: %lld frames, %.3f s, in %.1f s\n",
                 Options.videoFile.c_str(), static_cast<long long>(made),
                 static_cast<double>(made) / 60.0, ProgressSeconds());
}
