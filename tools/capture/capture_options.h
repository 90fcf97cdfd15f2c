// capture_options.h - the headless runner's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/option_table.h"

enum CaptureOptionId {
    CaptureOut,
    CaptureFrames,
    CaptureTrace,
    CaptureSeed,
    CaptureEscape,
    CaptureCloseAfter,
    CaptureLibDir,
    CaptureMaxFrames,
    CaptureAt,
    CapturePictures,
    CaptureVideo,
    CaptureScale,
    CaptureFfmpeg,
    CaptureStats,
    CaptureHelp,
    CaptureVersion,
};

// Every option of the headless runner, in the order the usage lists them.
inline constexpr OptionInfo CaptureOptionTable[] = {
    {CaptureOut, "--out", "DIR", "folder for saved frames (made if missing)",
     "Folder for the saved frames; it is made if missing."},
    {CaptureFrames, "--frames", "LIST|all",
     "frames to save as DIR/frame-NNNNNN.png: numbers and ranges a-b, comma-separated; 0 is "
     "the first presented",
     "The presented frames to save, as *DIR*/frame-*NNNNNN*.png (six digits): numbers and "
     "ranges *a*-*b*, separated by commas, or `all`. Frame 0 is the first frame presented. "
     "Needs `--out`."},
    {CaptureTrace, "--trace", "FILE",
     "write the run as JSON lines (steps, boxes, sleeps, sound-library calls, end)",
     "Write the run as one JSON object per line, each with the number of frames presented so "
     "far as `frame`: the calls of the sequence (`\"ev\":\"step\"`), the message boxes "
     "(`box`), the sleeps (`sleep`), every call into the sound library with its arguments and "
     "result (`sound`; a module is named as the program asks for it, for example "
     "`fandiro.mod`), and the end (`end`)."},
    {CaptureSeed, "--seed", "N", "seed of the random numbers (default 1)",
     "Seed of the random numbers (default 1; the demo itself seeds from the clock)."},
    {CaptureEscape, "--escape", "A:B[,A:B...]", "Escape down while A <= frames presented < B",
     "Escape is down for every keyboard reading taken while at least *A* and fewer than *B* "
     "frames have been presented."},
    {CaptureCloseAfter, "--close-after", "N",
     "frames of the closing picture before its scroll (default 300)",
     "In the closing picture, Escape goes down once *N* of its frames have been presented and "
     "up one frame later, which starts the closing slide (default 300)."},
    {CaptureLibDir, "--lib-dir", "DIR",
     "folder of the engine and sound libraries and the modules (default: the program's own)",
     "The folder to open the engine and sound libraries from and to read the modules from "
     "(default: the folder the program lies in)."},
    {CaptureMaxFrames, "--max-frames", "N", "end the run once N frames are presented",
     "End the run, as Escape would, once *N* frames have been presented."},
    {CaptureAt, "--at", "TIME|STEP",
     "run unseen up to that moment (seconds, m:ss or a step, as velkaroshin --at), then on",
     "Run the frames before that moment unseen (as `velkaroshin --at` does: seconds, `m:ss`, "
     "or a step's name), then go on as a whole run does. Frames keep a whole run's numbers, "
     "so `--frames` and `--escape` count as they do without it; the keys read as up in the "
     "unseen frames. The trace lists the steps, message boxes and sound-library calls of the "
     "unseen frames too (not their sleeps, which are not taken), and then a `seek` line with "
     "the moment's `slot`; the video starts at the moment."},
    {CapturePictures, "--pictures", "DIR", "write the pictures as DIR/picture-NN.bmp and exit",
     "Write every picture carried inside the program as *DIR*/picture-*NN*.bmp (*NN* its slot "
     "number) and exit."},
    {CaptureVideo, "--video", "FILE", "film the run with its music (.mp4, .mkv or .mov)",
     "Film the whole run with its music into *FILE* at 60 frames a second: H.264 and AAC in "
     "`.mp4`, or `.mkv` or `.mov` by the name's ending. The demo's sleeps become held frames, "
     "and the music is rendered by the demo's own sound library in step with the frames. The "
     "video is encoded by `ffmpeg`; a progress line runs on standard error. No half-written "
     "file is left under *FILE* when the run fails."},
    {CaptureScale, "--scale", "N", "enlarge the video N times, 1 to 4 (with --video)",
     "Enlarge the video's frames *N* times with sharp pixels (1 to 4; 2 gives 1280 x 960). "
     "Needs `--video`."},
    {CaptureFfmpeg, "--ffmpeg", "PATH", "the ffmpeg program to encode with (with --video)",
     "The ffmpeg program to encode with (default `ffmpeg`, looked up on the search path). "
     "Needs `--video`."},
    {CaptureStats, "--stats", nullptr,
     "at exit, print how long the run took (and its seek, with --at) on stderr",
     "At exit, print one line on standard error: the frames presented, the seconds the run "
     "took from the program's start, and with `--at` the seconds it took to reach the moment, "
     "from the program's start and from the start of the seek (the libraries loaded). The "
     "trace never holds them: it stays the same from run to run."},
    {CaptureHelp, "--help", nullptr, "print this help and exit", "Print the usage and exit."},
    {CaptureVersion, "--version", nullptr, "print the version and exit",
     "Print `velkaroshin-capture` *VERSION* and exit."},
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
    int64_t atSlot = 0;              // --at: the slot the run goes to unseen (0: none)
    std::string picturesFolder;      // --pictures
    std::string videoFile;           // --video: the whole run as a video file
    std::string ffmpegProgram = "ffmpeg";  // --ffmpeg: the encoder program (path or name)
    long scale = 1;                        // --scale: whole enlargement of the video's frames
    bool stats = false;                    // --stats: print the run's times at exit
    bool help = false;                     // --help: print the usage and exit
    bool version = false;                  // --version: print the name and version and exit
};

// Reads argv[1..argc-1]; false with a one-line reason in *error on a bad option.
bool ParseCaptureOptions(int argc, char **argv, CaptureOptions *options, std::string *error);

// True when frame number (0 = first presented) is to be saved.
bool FrameWanted(const CaptureOptions &options, long frame);

// The text --help prints.
const char *CaptureUsage();
