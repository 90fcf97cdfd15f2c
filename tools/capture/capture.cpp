// capture.cpp - the headless runner: the demo's own sequence, scenes and libraries with an
// offscreen screen, a virtual clock, a scripted keyboard, saved frames and a JSON trace.
#include <SDL.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/pictures.h"
#include "platform/backend.h"
#include "runner/music.h"
#include "runner/runner.h"
#include "scenes3d/engine_binding.h"
#include "tools/capture/capture_options.h"

namespace {

CaptureOptions Options;
PlatformBackend Backend{};
void (*EngineFlip)() = nullptr;    // the engine's own flip, wrapped by CaptureFlip
std::FILE *Trace = nullptr;
long FramesPresented = 0;
long SleptMs = 0;
bool ClosingStarted = false;
long ClosingStartFrame = 0;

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
    if (EngineFlip != nullptr) EngineFlip();
    ++FramesPresented;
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
    if (ms > 0) SleptMs += ms;
}

void CaptureShowMessage(const char *text, int flags) {
    TraceLine("\"ev\":\"box\",\"text\":" + JsonText(text) + ",\"flags\":" + std::to_string(flags));
    std::fprintf(stderr, "%s\n", text);
}

// The virtual clock: 1/60 s per presented frame plus the time slept.
uint32_t CaptureTicks() {
    return static_cast<uint32_t>(FramesPresented * 1000 / 60 + SleptMs);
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

}  // namespace

int main(int argc, char **argv) {
    std::string error;
    if (!ParseCaptureOptions(argc, argv, &Options, &error)) BadOption(error);

    if (!Options.picturesFolder.empty()) {
        if (!MakeFolder(Options.picturesFolder)) BadOption("cannot make folder " + Options.picturesFolder);
        return WritePictures(Options.picturesFolder);
    }
    if (!Options.outFolder.empty() && !MakeFolder(Options.outFolder))
        BadOption("cannot make folder " + Options.outFolder);
    if (!Options.traceFile.empty()) {
        Trace = std::fopen(Options.traceFile.c_str(), "w");
        if (Trace == nullptr) BadOption("cannot write trace " + Options.traceFile);
    }
    if (!Options.libraryFolder.empty()) {
        std::error_code ignored;
        std::string folder = std::filesystem::absolute(Options.libraryFolder, ignored).string();
        SetLibraryFolder(folder.c_str());
    }

    // No window and no sound device needed: SDL's dummy drivers unless the caller chose.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);

    SeedRandom(Options.seed);
    SetStepObserver(TraceStep);
    SetSoundCallObserver(TraceSoundCall);
    SetShutdownObserver(TraceEnd);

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
