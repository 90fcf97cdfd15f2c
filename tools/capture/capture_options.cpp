// capture_options.cpp - reads and checks the headless runner's command line.
#include "tools/capture/capture_options.h"

#include <charconv>
#include <string_view>

#include "runner/demo_options.h"

namespace {

// A whole non-negative decimal number up to limit; false for anything else.
bool ParseNumber(std::string_view text, long limit, long *value) {
    if (text.empty()) return false;
    long number = 0;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (status != std::errc() || end != text.data() + text.size()) return false;
    if (number < 0 || number > limit) return false;
    *value = number;
    return true;
}

constexpr long FrameLimit = 1000000000L;
constexpr long MaxScale = 4;   // 2,560 x 1,920 at most

// "all", or numbers and ranges a-b separated by commas.
bool ParseFrameList(std::string_view text, CaptureOptions *options) {
    if (text == "all") {
        options->allFrames = true;
        return true;
    }
    if (text.empty()) return false;
    while (true) {
        size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        size_t dash = item.find('-');
        FrameRange range{};
        if (dash == std::string_view::npos) {
            if (!ParseNumber(item, FrameLimit, &range.first)) return false;
            range.last = range.first;
        } else {
            if (!ParseNumber(item.substr(0, dash), FrameLimit, &range.first)) return false;
            if (!ParseNumber(item.substr(dash + 1), FrameLimit, &range.last)) return false;
            if (range.last < range.first) return false;
        }
        options->frames.push_back(range);
        if (comma == std::string_view::npos) return true;
        text = text.substr(comma + 1);
    }
}

// A:B[,A:B...] with A <= B: Escape down while A <= presented < B.
bool ParseEscapeList(std::string_view text, CaptureOptions *options) {
    if (text.empty()) return false;
    while (true) {
        size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        size_t colon = item.find(':');
        if (colon == std::string_view::npos) return false;
        long from = 0;
        long to = 0;
        if (!ParseNumber(item.substr(0, colon), FrameLimit, &from)) return false;
        if (!ParseNumber(item.substr(colon + 1), FrameLimit, &to)) return false;
        if (to < from) return false;
        options->escape.push_back(FrameRange{from, to - 1});
        if (comma == std::string_view::npos) return true;
        text = text.substr(comma + 1);
    }
}

}  // namespace

bool ParseCaptureOptions(int argc, char **argv, CaptureOptions *options, std::string *error) {
    bool sawVideoOnly = false;   // --scale or --ffmpeg, which mean nothing without --video
    for (int i = 1; i < argc; ++i) {
        std::string_view name, value;
        // Both "--name value" and "--name=value".
        const bool inlineValue = SplitOptionWord(argv[i], &name, &value);
        if (name == "--help" || name == "--version") {
            if (inlineValue) {
                *error = "option " + std::string(name) + " takes no value";
                return false;
            }
            (name == "--help" ? options->help : options->version) = true;
            continue;
        }
        const bool known = name == "--out" || name == "--frames" || name == "--trace" ||
                           name == "--seed" || name == "--escape" || name == "--close-after" ||
                           name == "--lib-dir" || name == "--max-frames" || name == "--pictures" ||
                           name == "--video" || name == "--ffmpeg" || name == "--scale";
        if (!known) {
            *error = "unknown option " + std::string(argv[i]);
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) {
                *error = "option " + std::string(name) + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        bool good = true;
        long number = 0;
        if (name == "--out") {
            options->outFolder = value;
            good = !value.empty();
        } else if (name == "--frames") {
            good = ParseFrameList(value, options);
        } else if (name == "--trace") {
            options->traceFile = value;
            good = !value.empty();
        } else if (name == "--seed") {
            good = ParseNumber(value, 0xFFFFFFFFL, &number);
            options->seed = static_cast<uint32_t>(number);
        } else if (name == "--escape") {
            good = ParseEscapeList(value, options);
        } else if (name == "--close-after") {
            good = ParseNumber(value, FrameLimit, &options->closeAfter);
        } else if (name == "--lib-dir") {
            options->libraryFolder = value;
            good = !value.empty();
        } else if (name == "--max-frames") {
            good = ParseNumber(value, FrameLimit, &options->maxFrames) && options->maxFrames > 0;
        } else if (name == "--pictures") {
            options->picturesFolder = value;
            good = !value.empty();
        } else if (name == "--video") {
            options->videoFile = value;
            good = !value.empty();
        } else if (name == "--ffmpeg") {
            options->ffmpegProgram = value;
            good = !value.empty();
            sawVideoOnly = true;
        } else if (name == "--scale") {
            good = ParseNumber(value, MaxScale, &options->scale) && options->scale >= 1;
            sawVideoOnly = true;
        }
        if (!good) {
            *error = "bad value for " + std::string(name) + ": '" + std::string(value) + "'";
            return false;
        }
    }
    if (options->help || options->version) return true;   // nothing runs: the rest need not fit
    if ((options->allFrames || !options->frames.empty()) && options->outFolder.empty()) {
        *error = "--frames needs --out";
        return false;
    }
    if (sawVideoOnly && options->videoFile.empty()) {
        *error = "--scale and --ffmpeg need --video";
        return false;
    }
    return true;
}

bool FrameWanted(const CaptureOptions &options, long frame) {
    if (options.allFrames) return true;
    for (const FrameRange &range : options.frames) {
        if (frame >= range.first && frame <= range.last) return true;
    }
    return false;
}

const char *CaptureUsage() {
    return "Usage: velkaroshin-capture [OPTION]...\n"
           "Runs the Velkaroshin demo headless on a virtual 60 Hz clock: saves frames,\n"
           "writes a trace, or films the whole run with its music.\n"
           "\n"
           "  --out DIR              folder for saved frames (made if missing)\n"
           "  --frames LIST|all      frames to save as DIR/frame-NNNNNN.png: numbers and\n"
           "                         ranges a-b, comma-separated; 0 is the first presented\n"
           "  --trace FILE           write the run as JSON lines (steps, boxes, sleeps,\n"
           "                         sound-library calls, end)\n"
           "  --seed N               seed of the random numbers (default 1)\n"
           "  --escape A:B[,A:B...]  Escape down while A <= frames presented < B\n"
           "  --close-after N        frames of the closing picture before its scroll\n"
           "                         (default 300)\n"
           "  --lib-dir DIR          folder of the engine and sound libraries and the\n"
           "                         modules (default: the program's own)\n"
           "  --max-frames N         end the run once N frames are presented\n"
           "  --pictures DIR         write every carried picture as DIR/picture-NN.bmp and exit\n"
           "  --video FILE           film the run with its music (.mp4, .mkv or .mov)\n"
           "  --scale N              enlarge the video's frames N times (1 to 4; with --video)\n"
           "  --ffmpeg PATH          the ffmpeg program to encode with (with --video)\n"
           "  --help                 print this help and exit\n"
           "  --version              print the version and exit\n"
           "\n"
           "Exit status: 0 when the run ended (or help or version was printed),\n"
           "2 for a bad option or a video that cannot be written.\n";
}
