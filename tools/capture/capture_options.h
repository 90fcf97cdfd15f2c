// capture_options.h - the headless runner's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FrameRange {
    long first;
    long last;   // inclusive
};

struct CaptureOptions {
    std::string outFolder;              // --out: where frames are saved
    bool allFrames = false;             // --frames all
    std::vector<FrameRange> frames;     // --frames LIST
    std::string traceFile;              // --trace
    uint32_t seed = 1;                  // --seed
    std::vector<FrameRange> escape;     // --escape A:B: down while A <= presented < B (last = B - 1)
    long closeAfter = 300;              // --close-after
    std::string libraryFolder;          // --lib-dir ("" : the runner's own folder)
    long maxFrames = 0;                 // --max-frames (0: no limit)
    std::string picturesFolder;         // --pictures
    std::string videoFile;              // --video: the whole run as a video file
    std::string ffmpegProgram = "ffmpeg";  // --ffmpeg: the encoder program (path or name)
    long scale = 1;                     // --scale: whole enlargement of the video's frames
    bool help = false;                  // --help: print the usage and exit
    bool version = false;               // --version: print the name and version and exit
};

// Reads argv[1..argc-1]; false with a one-line reason in *error on a bad option.
bool ParseCaptureOptions(int argc, char **argv, CaptureOptions *options, std::string *error);

// True when frame number (0 = first presented) is to be saved.
bool FrameWanted(const CaptureOptions &options, long frame);

// The text --help prints.
const char *CaptureUsage();
