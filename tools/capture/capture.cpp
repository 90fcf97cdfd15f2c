// capture.cpp - the headless runner: the demo's own sequence, scenes and libraries with an
// offscreen screen, a virtual clock on the 60 Hz timeline, a scripted keyboard, saved
// frames, a JSON trace and a video file with the music.
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/pictures.h"
#include "platform/backend.h"
#include "platform/libraries.h"
#include "runner/music.h"
#include "runner/runner.h"
#include "scenes3d/engine_binding.h"
#include "sound/modplay_exports.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/video_clock.h"
#include "tools/capture/video_out.h"

namespace {

CaptureOptions Options;
PlatformBackend Backend{};
void (*EngineFlip)() = nullptr;    // the engine's own flip, wrapped by CaptureFlip
std::FILE *Trace = nullptr;
long FramesPresented = 0;
Timeline Line;   // the run on the 60 Hz timeline: presents and the sleeps between them
bool ClosingStarted = false;
long ClosingStartFrame = 0;
const char *CurrentStep = "";

// ---------------------------------------------------------------------------------------
// Video: what the run shows and plays, on the virtual clock, piped into ffmpeg.
// ---------------------------------------------------------------------------------------

constexpr int VideoSampleRate = 44100;   // the rate the runner opens the sound output at
constexpr int AudioChunkFrames = 4096;   // sample frames mixed per call
// A whole run with the default --close-after 300 presents 14,371 frames; the curtain's 229
// frames that sleep 50 ms take two slots more each, all before presented frame 2,452; the
// closing picture's wait adds to the frames one for one. Used only to estimate the time left.
constexpr long RunFramesBesideClosingWait = 14071;
constexpr long RunSlotsOfSleeps = 229 * 2;
constexpr long LastSleepFrame = 2452;

bool Filming = false;
std::vector<uint32_t> LastImage;          // the last presented frame, ScreenWidth x ScreenHeight
int64_t VideoFramesSent = 0;
int64_t AudioFramesSent = 0;
std::vector<float> AudioChunk;
void *OfflineSoundLibrary = nullptr;      // our own hold on the sound library
#define MODPLAY_POINTER(ret, name, params) ret(*Offline##name) params = nullptr;
MODPLAY_OFFLINE_EXPORTS(MODPLAY_POINTER)
#undef MODPLAY_POINTER
int64_t ExpectedVideoFrames = 0;
std::chrono::steady_clock::time_point FilmStart;
std::chrono::steady_clock::time_point LastProgress;
bool ProgressOnTerminal = false;

// ---------------------------------------------------------------------------------------
// Trace: one JSON object per line, each with the number of frames presented so far.
// ---------------------------------------------------------------------------------------

std::string JsonText(const char *text) {
    std::string out = "\"";
    for (const char *c = text; *c != '\0'; ++c) {
        unsigned char u = static_cast<unsigned char>(*c);
        if (u == '"' || u == '\\') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += static_cast<char>(u);
        }
    }
    return out + "\"";
}

void TraceLine(const std::string &fields) {
    if (Trace == nullptr) return;
    std::fprintf(Trace, "{%s,\"frame\":%ld}\n", fields.c_str(), FramesPresented);
}

void TraceStep(const SequenceStep &step) {
    CurrentStep = step.name;
    if (std::string(step.name) == "ClosingScene") {
        ClosingStarted = true;
        ClosingStartFrame = FramesPresented;
    }
    std::string fields = "\"ev\":\"step\",\"name\":" + JsonText(step.name);
    if (step.hasArgument) {
        fields += ",\"arg\":";
        fields += step.text != nullptr ? JsonText(step.text) : std::to_string(step.number);
    }
    TraceLine(fields);
}

void TraceSoundCall(const SoundCall &call) {
    std::string fields = "\"ev\":\"sound\",\"call\":" + JsonText(call.name) + ",\"args\":[";
    for (int i = 0; i < call.argumentCount; ++i) {
        if (i > 0) fields += ',';
        const SoundArgument &argument = call.arguments[i];
        fields += argument.text != nullptr ? JsonText(argument.text) : std::to_string(argument.number);
    }
    fields += "],\"result\":";
    fields += call.hasResult ? std::to_string(call.result) : "null";
    TraceLine(fields);
}

// Last words of every run: the shutdown is done, the process exits with code 0.
void TraceEnd() {
    TraceLine("\"ev\":\"end\",\"code\":0");
    if (Trace != nullptr) std::fclose(Trace);
    Trace = nullptr;
}

// ---------------------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------------------

// Saves a surface (blue, green, red, fourth byte) as an RGB PNG; false on failure.
bool SavePng(const PixelSurface &surface, const std::string &path) {
    std::vector<uint8_t> rgb(static_cast<size_t>(surface.width) * surface.height * 3);
    for (int y = 0; y < surface.height; ++y) {
        const uint32_t *row = surface.pixels + static_cast<size_t>(y) * surface.pitch;
        uint8_t *out = rgb.data() + static_cast<size_t>(y) * surface.width * 3;
        for (int x = 0; x < surface.width; ++x) {
            uint32_t p = row[x];
            out[x * 3] = static_cast<uint8_t>(p >> 16);     // red
            out[x * 3 + 1] = static_cast<uint8_t>(p >> 8);  // green
            out[x * 3 + 2] = static_cast<uint8_t>(p);       // blue
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(surface.width);
    image.height = static_cast<png_uint_32>(surface.height);
    image.format = PNG_FORMAT_RGB;
    int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
    png_image_free(&image);
    return ok != 0;
}

// ---------------------------------------------------------------------------------------
// Video
// ---------------------------------------------------------------------------------------

// Opens the sound library from the library folder, as the runner will, and makes it render
// offline: the runner's own FSOUND_Init then opens no device, and the mix is pulled here
// in step with the virtual clock. The library stays open until the process ends, so the
// runner closing it at the end of the music does not unload it.
bool OpenOfflineSound(std::string *error) {
    std::string path = LibraryFolder() + LibraryFileName("modplay");
    OfflineSoundLibrary = OpenLibrary(path);
    if (OfflineSoundLibrary == nullptr) {
        *error = "cannot open the sound library " + path;
        return false;
    }
    bool found = true;
#define MODPLAY_LOOK_UP(ret, name, params)                                                  \
    Offline##name = reinterpret_cast<ret(*) params>(LibraryExport(OfflineSoundLibrary, #name)); \
    found = found && Offline##name != nullptr;
    MODPLAY_OFFLINE_EXPORTS(MODPLAY_LOOK_UP)
#undef MODPLAY_LOOK_UP
    if (!found || OfflineFSOUND_SetOffline(1) == 0) {
        *error = "the sound library " + path + " cannot render offline";
        return false;
    }
    return true;
}

// Video frames a run with these options is expected to make (for the progress line).
int64_t EstimateVideoFrames() {
    long presented = RunFramesBesideClosingWait + Options.closeAfter;
    if (Options.maxFrames > 0) presented = std::min(presented, Options.maxFrames);
    return presented + (presented >= LastSleepFrame ? RunSlotsOfSleeps : 0);
}

// The progress line on stderr: the step running, frames done of the expected total, time
// spent and time left. Redrawn in place on a terminal (twice a second), a new line every
// five seconds otherwise.
void ShowProgress(bool last) {
    const auto now = std::chrono::steady_clock::now();
    const auto every = ProgressOnTerminal ? std::chrono::milliseconds(500) : std::chrono::milliseconds(5000);
    if (!last && now - LastProgress < every) return;
    LastProgress = now;
    const double elapsed = std::chrono::duration<double>(now - FilmStart).count();
    const int64_t total = std::max(ExpectedVideoFrames, VideoFramesSent);
    const double left = VideoFramesSent > 0 ? elapsed * static_cast<double>(total - VideoFramesSent) /
                                                  static_cast<double>(VideoFramesSent)
                                            : 0.0;
    std::fprintf(stderr, "%s%-20s frame %6lld of %lld  %5.1f s elapsed, %5.1f s left%s",
                 ProgressOnTerminal ? "\r" : "", CurrentStep, static_cast<long long>(VideoFramesSent),
                 static_cast<long long>(total), elapsed, left, ProgressOnTerminal && !last ? "" : "\n");
}

// ffmpeg stopped taking data in the middle of the run: say why and end with code 2.
[[noreturn]] void VideoFailed() {
    std::string error;
    FinishVideo(&error);
    if (ProgressOnTerminal) std::fprintf(stderr, "\n");
    std::fprintf(stderr, "velkaroshin-capture: %s\n", error.c_str());
    if (Trace != nullptr) std::fclose(Trace);
    Trace = nullptr;
    std::exit(2);
}

// Brings the video up to the timeline: a frame for every slot reached (the last presented
// image again for the slots a sleep holds), and the music mixed up to the same instant.
// Called after every present and every sleep, so a volume change made between two of
// them lands on the first sample of the slot the next present lands on.
void AdvanceFilm() {
    const int64_t frames = VideoFramesAt(Line);
    for (; VideoFramesSent < frames; ++VideoFramesSent) {
        if (!SendVideoFrame(LastImage.data(), ScreenWidth)) VideoFailed();
    }
    const int64_t samples = AudioSamplesAt(Line, VideoSampleRate);
    while (AudioFramesSent < samples) {
        const int count = static_cast<int>(std::min<int64_t>(samples - AudioFramesSent, AudioChunkFrames));
        AudioChunk.resize(static_cast<size_t>(count) * 2);
        // Once the output is closed (the music stopped), the rest is silence.
        int mixed = OfflineFSOUND_RenderMix(AudioChunk.data(), count);
        if (mixed != count) std::fill(AudioChunk.begin(), AudioChunk.end(), 0.0f);
        if (!SendAudio(AudioChunk.data(), count)) VideoFailed();
        AudioFramesSent += count;
    }
    ShowProgress(false);
}

// The last presented image, kept for the frames the sleeps hold.
void KeepImage(const PixelSurface &frame) {
    const int width = std::min<int>(frame.width, ScreenWidth);
    const int height = std::min<int>(frame.height, ScreenHeight);
    for (int y = 0; y < height; ++y) {
        std::copy(frame.pixels + static_cast<size_t>(y) * frame.pitch,
                  frame.pixels + static_cast<size_t>(y) * frame.pitch + width,
                  LastImage.begin() + static_cast<ptrdiff_t>(y) * ScreenWidth);
    }
}

// Starts ffmpeg and prepares the offline music; any failure ends with code 2.
void StartFilming();

// ---------------------------------------------------------------------------------------
// The backend: the engine's screen with a wrapped flip, and a scripted host.
// ---------------------------------------------------------------------------------------

void CaptureFlip() {
    // The frame about to be shown is the back buffer as it stands before the flip.
    if (!Options.outFolder.empty() && FrameWanted(Options, FramesPresented)) {
        PixelSurface *frame = Backend.BackBuffer != nullptr ? Backend.BackBuffer() : nullptr;
        if (frame != nullptr && frame->pixels != nullptr) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%06ld.png", FramesPresented);
            std::string path = Options.outFolder + "/" + name;
            if (!SavePng(*frame, path))
                std::fprintf(stderr, "velkaroshin-capture: cannot write %s\n", path.c_str());
        }
    }
    if (Filming) {
        PixelSurface *frame = Backend.BackBuffer != nullptr ? Backend.BackBuffer() : nullptr;
        if (frame != nullptr && frame->pixels != nullptr) KeepImage(*frame);
    }
    if (EngineFlip != nullptr) EngineFlip();
    TimelineFrame(&Line);
    ++FramesPresented;
    if (Filming) AdvanceFilm();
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
    TraceLine("\"ev\":\"sleep\",\"ms\":" + std::to_string(ms));
    TimelineSleep(&Line, ms);
    if (Filming && ms > 0) AdvanceFilm();
}

void CaptureShowMessage(const char *text, int flags) {
    TraceLine("\"ev\":\"box\",\"text\":" + JsonText(text) + ",\"flags\":" + std::to_string(flags));
    std::fprintf(stderr, "%s\n", text);
}

// The virtual clock: the time of the slot the next present lands on.
uint32_t CaptureTicks() {
    return static_cast<uint32_t>(SlotMicros(TimelineNextSlot(Line)) / 1000);
}

// --pictures: every carried picture as DIR/picture-NN.bmp.
int WritePictures(const std::string &folder) {
    for (int i = 0; i < CarriedPictureCount; ++i) {
        CarriedBlock block = PictureBytes(CarriedPictures[i]);
        char name[32];
        std::snprintf(name, sizeof name, "picture-%02d.bmp", CarriedPictures[i]);
        std::string path = folder + "/" + name;
        std::FILE *file = std::fopen(path.c_str(), "wb");
        bool ok = file != nullptr && block.bytes != nullptr &&
                  std::fwrite(block.bytes, 1, block.size, file) == block.size;
        if (file != nullptr) ok = std::fclose(file) == 0 && ok;
        if (!ok) {
            std::fprintf(stderr, "velkaroshin-capture: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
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

void StartFilming() {
    std::string error;
    if (!OpenOfflineSound(&error)) BadOption(error);
    VideoSettings settings;
    settings.file = Options.videoFile;
    settings.ffmpeg = Options.ffmpegProgram;
    settings.width = ScreenWidth;
    settings.height = ScreenHeight;
    settings.scale = static_cast<int>(Options.scale);
    settings.sampleRate = VideoSampleRate;
    if (!StartVideo(settings, &error)) BadOption(error);
    LastImage.assign(static_cast<size_t>(ScreenWidth) * ScreenHeight, 0);   // black until the first present
    ExpectedVideoFrames = EstimateVideoFrames();
    ProgressOnTerminal = StandardErrorIsTerminal() != 0;
    FilmStart = std::chrono::steady_clock::now();
    LastProgress = FilmStart;
    Filming = true;
}

// The shutdown is done: the video is finished (flushed, encoded, named), then the trace.
void CaptureEnd() {
    if (!Filming) {
        TraceEnd();
        return;
    }
    Filming = false;
    ShowProgress(true);
    std::string error;
    const bool written = FinishVideo(&error);
    TraceEnd();
    if (!written) {
        std::fprintf(stderr, "velkaroshin-capture: %s\n", error.c_str());
        std::exit(2);
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - FilmStart).count();
    std::fprintf(stderr, "velkaroshin-capture: wrote %s: %lld frames, %.3f s, in %.1f s\n",
                 Options.videoFile.c_str(), static_cast<long long>(VideoFramesSent),
                 static_cast<double>(VideoFramesSent) / 60.0, elapsed);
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
        if (!MakeFolder(Options.picturesFolder)) BadOption("cannot make folder " + Options.picturesFolder);
        return WritePictures(Options.picturesFolder);
    }
    if (!Options.outFolder.empty() && !MakeFolder(Options.outFolder))
        BadOption("cannot make folder " + Options.outFolder);
    if (!Options.traceFile.empty()) {
        Trace = std::fopen(Options.traceFile.c_str(), "wb");   // "\n" line ends on every system
        if (Trace == nullptr) BadOption("cannot write trace " + Options.traceFile);
    }
    if (!Options.libraryFolder.empty()) {
        std::error_code ignored;
        std::string folder = std::filesystem::absolute(Options.libraryFolder, ignored).string();
        SetLibraryFolder(folder.c_str());
    }

    if (!Options.videoFile.empty()) StartFilming();

    // No window and no sound device needed: SDL's dummy drivers unless the caller chose.
    ChooseHeadlessDrivers();

    SeedRandom(Options.seed);
    SetStepObserver(TraceStep);
    SetSoundCallObserver(TraceSoundCall);
    SetShutdownObserver(CaptureEnd);

    FillEngineScreen(&Backend);
    EngineFlip = Backend.Flip;
    Backend.Flip = CaptureFlip;
    Backend.PumpMessages = CapturePumpMessages;
    Backend.ReadKeys = CaptureReadKeys;
    Backend.Sleep = CaptureSleep;
    Backend.ShowMessage = CaptureShowMessage;
    Backend.Ticks = CaptureTicks;
    Backend.Presented = nullptr;
    SetPlatformBackend(&Backend);

    PrepareProgram();
    // The engine renders into memory only: no window is opened.
    if (UseOffscreen3D != nullptr) UseOffscreen3D(1);
    RunSequence();
}
