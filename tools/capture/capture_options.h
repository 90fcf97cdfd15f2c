// capture_options.h - the headless runner's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/demo_options.h"

enum CaptureOptionId {
    CaptureOut,
    CaptureFrames,
    CaptureTrace,
    CaptureSeed,
    CaptureEscape,
    CaptureCloseAfter,
    CaptureLibDir,
    CaptureMaxFrames,
    CapturePictures,
    CaptureVideo,
    CaptureScale,
    CaptureFfmpeg,
    CaptureHelp,
    CaptureVersion,
};

// Every option of the headless runner, in the order the usage lists them.
inline constexpr OptionInfo CaptureOptionTable[] = {
    {CaptureOut, "--out", "DIR", "folder for saved frames (made if missing)"},
    {CaptureFrames, "--frames", "LIST|all",
     "frames to save as DIR/frame-NNNNNN.png: numbers and ranges a-b, comma-separated; 0 is "
     "the first presented"},
    {CaptureTrace, "--trace", "FILE",
     "write the run as JSON lines (steps, boxes, sleeps, sound-library calls, end)"},
    {CaptureSeed, "--seed", "N", "seed of the random numbers (default 1)"},
    {CaptureEscape, "--escape", "A:B[,A:B...]", "Escape down while A <= frames presented < B"},
    {CaptureCloseAfter, "--close-after", "N",
     "frames of the closing picture before its scroll (default 300)"},
    {CaptureLibDir, "--lib-dir", "DIR",
     "folder of the engine and sound libraries and the modules (default: the program's own)"},
    {CaptureMaxFrames, "--max-frames", "N", "end the run once N frames are presented"},
    {CapturePictures, "--pictures", "DIR", "write the pictures as DIR/picture-NN.bmp and exit"},
    {CaptureVideo, "--video", "FILE", "film the run with its music (.mp4, .mkv or .mov)"},
    {CaptureScale, "--scale", "N", "enlarge the video N times, 1 to 4 (with --video)"},
    {CaptureFfmpeg, "--ffmpeg", "PATH", "the ffmpeg program to encode with (with --video)"},
    {CaptureHelp, "--help", nullptr, "print this help and exit"},
    {CaptureVersion, "--version", nullptr, "print the version and exit"},
};

struct FrameRange {
    long first;
    long last;  // inclusive
};

struct CaptureOptions {
    std::string outFolder;           // --out: where frames are saved
    bool allFrames = false;          // --frames all
    std::vector<FrameRange> frames;  // --frames LIST
    std::string traceFile;           // --trace
    uint32_t seed = 1;               // --seed
    std::vector<FrameRange> escape;  // --escape A:B: down while A <= presented < B (last = B - 1)
    long closeAfter = 300;           // --close-after
    std::string libraryFolder;       // --lib-dir ("" : the runner's own folder)
    long maxFrames = 0;              // --max-frames (0: no limit)
    std::string picturesFolder;      // --pictures
    std::string videoFile;           // --video: the whole run as a video file
    std::string ffmpegProgram = "ffmpeg";  // --ffmpeg: the encoder program (path or name)
    long scale = 1;                        // --scale: whole enlargement of the video's frames
    bool help = false;                     // --help: print the usage and exit
    bool version = false;                  // --version: print the name and version and exit
};

// Reads argv[1..argc-1]; false with a one-line reason in *error on a bad option.
bool ParseCaptureOptions(int argc, char **argv, CaptureOptions *options, std::string *error);

// True when frame number (0 = first presented) is to be saved.
bool FrameWanted(const CaptureOptions &options, long frame);

// The text --help prints.
const char *CaptureUsage();
