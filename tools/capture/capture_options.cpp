// capture_options.cpp - reads and checks the headless runner's command line.
#include "tools/capture/capture_options.h"

#include <iterator>
#include <string_view>

#include "runner/moments.h"

namespace {

// One billion still fits a 32-bit long, so frame numbers up to this bound are held alike on every
// platform.
constexpr long FrameLimit = 1000000000L;
constexpr long MaxScale = 4;  // 2,560 x 1,920 at most

// "all", or numbers and ranges a-b separated by commas.
bool ParseFrameList(std::string_view text, CaptureOptions *options) {
    // Only the flag is set here. Ranges from another --frames stay in the list, but FrameWanted
    // looks at the flag first, so "all" wins in either order.
    if (text == "all") {
        options->allFrames = true;
        return true;
    }
    if (text.empty()) return false;
    while (true) {
        size_t comma = text.find(',');
        // With no comma left, comma is npos and substr takes the whole rest. For "3,10-12" the
        // first item "3" gives {3, 3}, and the second, "10-12", gives {10, 12}.
        std::string_view item = text.substr(0, comma);
        size_t dash = item.find('-');
        FrameRange range{};
        if (dash == std::string_view::npos) {
            if (!ReadWholeNumber(item, 0, FrameLimit, &range.first)) return false;
            range.last = range.first;
        } else {
            if (!ReadWholeNumber(item.substr(0, dash), 0, FrameLimit, &range.first)) return false;
            if (!ReadWholeNumber(item.substr(dash + 1), 0, FrameLimit, &range.last)) return false;
            // A reversed range such as 12-10 is refused, while 10-10 is the same as 10.
            if (range.last < range.first) return false;
        }
        // Ranges are added as they are read, so a bad later item leaves the earlier ones in
        // options. That does no harm because the caller gives up on false. Repeated --frames
        // options add up for the same reason.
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
        if (!ReadWholeNumber(item.substr(0, colon), 0, FrameLimit, &from)) return false;
        if (!ReadWholeNumber(item.substr(colon + 1), 0, FrameLimit, &to)) return false;
        // A equal to B is let through: 5:5 is stored as {5, 4}, a range that holds no frame.
        if (to < from) return false;
        // B is exclusive on the command line but FrameRange.last is inclusive, hence the minus
        // one: 10:12 becomes {10, 11}, so Escape is down at 10 and 11 presented frames.
        options->escape.push_back(FrameRange{from, to - 1});
        if (comma == std::string_view::npos) return true;
        text = text.substr(comma + 1);
    }
}

}  // namespace

bool ParseCaptureOptions(int argc, char **argv, CaptureOptions *options, std::string *error) {
    bool sawVideoOnly = false;  // --scale or --ffmpeg, which mean nothing without --video
    for (int i = 1; i < argc; ++i) {
        std::string_view value;
        // The index goes in by address so that ReadOption can step over a value that stands as its
        // own argument.
        const OptionInfo *option = ReadOption(CaptureOptionTable, std::size(CaptureOptionTable),
                                              argc, argv, &i, &value, error);
        if (option == nullptr) return false;
        // Options that take no value leave this true; the others set it from their own check, and
        // the one test after the switch reports a failure.
        bool good = true;
        // There is no default case: an id without a case would be accepted and ignored, so a new
        // row in CaptureOptionTable needs a case here as well.
        switch (option->id) {
            case CaptureHelp: options->help = true; break;
            case CaptureStats: options->stats = true; break;
            case CaptureVersion: options->version = true; break;
            case CaptureOut:
                options->outFolder = value;
                // An empty folder name is refused because an empty string in CaptureOptions stands
                // for an option that was not given. The other path options follow the same rule.
                good = !value.empty();
                break;
            case CaptureFrames: good = ParseFrameList(value, options); break;
            case CaptureTrace:
                options->traceFile = value;
                good = !value.empty();
                break;
            case CaptureSeed: good = ReadWholeNumber(value, 0, UINT32_MAX, &options->seed); break;
            case CaptureEscape: good = ParseEscapeList(value, options); break;
            case CaptureCloseAfter:
                good = ReadWholeNumber(value, 0, FrameLimit, &options->closeAfter);
                break;
            case CaptureLibDir:
                options->libraryFolder = value;
                good = !value.empty();
                break;
            case CaptureMaxFrames:
                good = ReadWholeNumber(value, 0, FrameLimit, &options->maxFrames) &&
                       options->maxFrames > 0;
                break;
            case CaptureAt: {
                std::string reason;
                // ReadMoment supplies its own reason, so this case returns directly instead of
                // going through BadOptionValue.
                if (!ReadMoment(value, &options->atSlot, &reason)) {
                    *error = "--at: " + reason;
                    return false;
                }
                break;
            }
            case CapturePictures:
                options->picturesFolder = value;
                good = !value.empty();
                break;
            case CaptureVideo:
                options->videoFile = value;
                good = !value.empty();
                break;
            case CaptureFfmpeg:
                options->ffmpegProgram = value;
                good = !value.empty();
                // A flag is needed because the stored values cannot tell: "--scale 1" or "--ffmpeg
                // ffmpeg" leaves the same options as the defaults do.
                sawVideoOnly = true;
                break;
            case CaptureScale:
                good = ReadWholeNumber(value, 0, MaxScale, &options->scale) && options->scale >= 1;
                sawVideoOnly = true;
                break;
        }
        if (!good) {
            *error = BadOptionValue(*option, value);
            return false;
        }
    }
    // This comes after the loop, so a bad value elsewhere on the line still fails even when --help
    // is given.
    if (options->help || options->version) return true;  // nothing runs: the rest need not fit
    // Options that depend on each other are checked once all are read, so --frames may stand
    // before or after --out.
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
    // The ranges may overlap and come in any order, since the first that holds the frame decides.
    // Both ends count: 10-12 takes 10, 11 and 12.
    for (const FrameRange &range : options.frames) {
        if (frame >= range.first && frame <= range.last) return true;
    }
    return false;
}

const char *CaptureUsage() {
    // The string is static so that the pointer returned stays valid after the call; the text is
    // built once, on the first call.
    static const std::string usage = OptionUsage(
        "Usage: velkaroshin-capture [OPTION]...\n"
        "Runs the Velkaroshin demo headless on a virtual 60 Hz clock: saves frames,\n"
        "writes a trace, or films the whole run with its music.\n",
        CaptureOptionTable, std::size(CaptureOptionTable), 25,
        "Exit status: 0 when the run ended (or help or version was printed),\n"
        "1 when a picture of --pictures cannot be written, 2 for a bad option or\n"
        "a folder, trace or video that cannot be made or written.\n");
    return usage.c_str();
}
