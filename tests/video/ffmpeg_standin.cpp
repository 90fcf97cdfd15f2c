// ffmpeg_standin.cpp - a stand-in for ffmpeg in the video tests, built for the system under
// test: it reads the capture's two inputs at once, as ffmpeg does, and writes what it got
// into the output file, so that a test can check the frames and the sound without ffmpeg.
//
// From ffmpeg's arguments it takes the frame size (-video_size WxH), the two inputs (-i:
// "pipe:N" for a descriptor it has open, or a file name such as a Windows named pipe) and
// the output (the last argument). The output file is text:
//   frames N            whole frames read
//   frame I HASH        for each frame, a 64-bit FNV-1a hash of its blue, green, red bytes
//   partial N           bytes after the last whole frame
//   samples N           stereo sample frames read (float32, two channels)
//   peak P              the largest magnitude among the samples
//   unfinite N          samples that are not finite numbers
// VELK_STANDIN_SOUND=FILE also writes the samples as they came (float32 stereo) into FILE;
// VELK_STANDIN_EXIT=N makes it exit with code N at once, before it opens anything;
// VELK_STANDIN_EXIT_AFTER=N makes it exit with code 3 once it has read N bytes of frames.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Input {
    std::string name;
    std::FILE *file = nullptr;
};

// The frames: every whole frame's hash, and the bytes left over.
struct FrameTally {
    size_t frameBytes = 0;
    long exitAfter = -1;
    std::vector<uint64_t> hashes;
    size_t partial = 0;
};

struct SoundTally {
    std::FILE *copy = nullptr;  // VELK_STANDIN_SOUND's file, or none
    uint64_t samples = 0;
    double peak = 0.0;
    uint64_t unfinite = 0;
};

std::FILE *OpenInput(const std::string &name) {
    // ffmpeg's "pipe:N" is descriptor N, which the system shows as a file too.
    const std::string path = name.rfind("pipe:", 0) == 0 ? "/dev/fd/" + name.substr(5) : name;
    return std::fopen(path.c_str(), "rb");
}

uint64_t HashColours(const uint8_t *pixels, size_t bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < bytes; ++i) {
        if (i % 4 == 3) continue;  // bgr0: the fourth byte is not part of the picture
        hash = (hash ^ pixels[i]) * 1099511628211ull;
    }
    return hash;
}

void ReadFrames(std::FILE *file, FrameTally *tally) {
    std::vector<uint8_t> frame(tally->frameBytes);
    size_t filled = 0;
    long total = 0;
    for (;;) {
        size_t got = std::fread(frame.data() + filled, 1, frame.size() - filled, file);
        if (got == 0) break;
        filled += got;
        total += static_cast<long>(got);
        if (tally->exitAfter >= 0 && total >= tally->exitAfter) std::_Exit(3);
        if (filled == frame.size()) {
            tally->hashes.push_back(HashColours(frame.data(), frame.size()));
            filled = 0;
        }
    }
    tally->partial = filled;
}

void ReadSound(std::FILE *file, SoundTally *tally) {
    std::vector<float> block(8192);
    std::vector<uint8_t> bytes(block.size() * sizeof(float));
    size_t filled = 0;  // bytes of a sample frame carried over
    for (;;) {
        size_t got = std::fread(bytes.data() + filled, 1, bytes.size() - filled, file);
        if (got == 0) break;
        filled += got;
        const size_t whole = filled / 8 * 8;
        if (tally->copy != nullptr) std::fwrite(bytes.data(), 1, whole, tally->copy);
        for (size_t at = 0; at < whole; at += 4) {
            float value;
            std::memcpy(&value, bytes.data() + at, sizeof value);
            if (!std::isfinite(value))
                ++tally->unfinite;
            else
                tally->peak = std::max(tally->peak, std::fabs(static_cast<double>(value)));
        }
        tally->samples += whole / 8;
        std::memmove(bytes.data(), bytes.data() + whole, filled - whole);
        filled -= whole;
    }
}

}  // namespace

int main(int argc, char **argv) {
    if (const char *code = std::getenv("VELK_STANDIN_EXIT")) return std::atoi(code);
    FrameTally frames;
    if (const char *after = std::getenv("VELK_STANDIN_EXIT_AFTER"))
        frames.exitAfter = std::atol(after);
    std::vector<Input> inputs;
    int width = 0, height = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-i") inputs.push_back(Input{argv[i + 1]});
        if (arg == "-video_size") std::sscanf(argv[i + 1], "%dx%d", &width, &height);
    }
    if (inputs.size() != 2 || width <= 0 || height <= 0 || argc < 2) {
        std::fprintf(stderr, "ffmpeg stand-in: expected -video_size WxH and two -i inputs\n");
        return 4;
    }
    // Opened in ffmpeg's order: the frames, then the sound.
    for (Input &input : inputs) {
        input.file = OpenInput(input.name);
        if (input.file == nullptr) {
            std::fprintf(stderr, "ffmpeg stand-in: cannot open %s\n", input.name.c_str());
            return 5;
        }
    }
    frames.frameBytes = static_cast<size_t>(width) * height * 4;
    SoundTally sound;
    if (const char *copy = std::getenv("VELK_STANDIN_SOUND")) {
        sound.copy = std::fopen(copy, "wb");
        if (sound.copy == nullptr) {
            std::fprintf(stderr, "ffmpeg stand-in: cannot write %s\n", copy);
            return 6;
        }
    }
    std::thread frameReader(ReadFrames, inputs[0].file, &frames);
    ReadSound(inputs[1].file, &sound);
    frameReader.join();
    if (sound.copy != nullptr && std::fclose(sound.copy) != 0) return 6;

    std::FILE *out = std::fopen(argv[argc - 1], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "ffmpeg stand-in: cannot write %s\n", argv[argc - 1]);
        return 6;
    }
    std::fprintf(out, "frames %zu\n", frames.hashes.size());
    for (size_t i = 0; i < frames.hashes.size(); ++i)
        std::fprintf(out, "frame %zu %016llx\n", i,
                     static_cast<unsigned long long>(frames.hashes[i]));
    std::fprintf(out, "partial %zu\nsamples %llu\npeak %.6f\nunfinite %llu\n", frames.partial,
                 static_cast<unsigned long long>(sound.samples), sound.peak,
                 static_cast<unsigned long long>(sound.unfinite));
    return std::fclose(out) == 0 ? 0 : 6;
}
