// demo_options.h - the demo's command line (window, display, audio offset, moment, seed,
// statistics, help and version): its option table, what it reads into and its parser.
//
// Without any option the demo plays the whole run from its start, full screen on the first
// display, its random numbers started from the clock. --window and --display choose where
// it is shown, --audio-offset moves the pictures against the music, --at starts the run at
// a moment of it and --seed chooses which run it is; --stats adds a line at exit.
#pragma once

#include <cstdint>
#include <string>

#include "runner/moments.h"
#include "runner/option_table.h"

enum DemoOptionId {
    DemoWindow,
    DemoDisplay,
    DemoAudioOffset,
    DemoAt,
    DemoSeed,
    DemoStats,
    DemoHelp,
    DemoVersion
};

// The widest --audio-offset either way, in milliseconds.
inline constexpr int MaxAudioOffsetMs = 2000;

// --at's texts, which list the steps' names (runner/sequence_steps.h).
inline constexpr MomentNamesText DemoAtHelpText{"start at that moment: seconds, m:ss, or a step (",
                                                "", ")"};
inline constexpr auto DemoAtHelp = MomentNames<DemoAtHelpText.Size()>(DemoAtHelpText);
inline constexpr MomentNamesText DemoAtManualText{
    "Start at that moment of the demo, with exactly the pictures and music a whole run has "
    "there: *TIME* in seconds (`83.5`) or minutes and seconds (`1:23`), or *STEP*, the start "
    "of one of ",
    "`",
    ". The frames before it run unseen, in a fraction of a second. A time past the closing "
    "picture's start is that start."};
inline constexpr auto DemoAtManual = MomentNames<DemoAtManualText.Size()>(DemoAtManualText);

inline constexpr OptionInfo DemoOptionTable[] = {
    {DemoWindow, "--window", nullptr, "play in a resizable 1280 x 960 window (cursor shown)",
     "Play in a resizable 1280 x 960 window, the picture's aspect kept with black bars, the "
     "mouse cursor shown."},
    {DemoDisplay, "--display", "N", "open on monitor N (0 = the first, the default)",
     "Open on monitor *N* (0 is the first, the default; a monitor that is not there falls "
     "back to 0)."},
    {DemoAudioOffset, "--audio-offset", "MS",
     "show the pictures MS ms later (negative: earlier), for a sound output that adds a delay "
     "of its own",
     "Show the pictures *MS* milliseconds later than the music's clock says (a negative *MS*: "
     "earlier), from -2000 to 2000, 0 by default. The pictures follow the music as the sound "
     "device plays it, but some outputs add a delay no program can see, such as wireless "
     "headphones (often 150 to 250 ms): give that delay here."},
    {DemoAt, "--at", "TIME|STEP", DemoAtHelp.data(), DemoAtManual.data()},
    {DemoSeed, "--seed", "N",
     "play the run whose random numbers start from N (default: from the clock)",
     "Play the run whose random numbers start from *N*, from 0 to 4294967295, as "
     "`velkaroshin-capture --seed` does: the same *N* shows the same pictures every time. "
     "Without it each run takes its own from the clock."},
    {DemoStats, "--stats", nullptr,
     "at exit, print one line of frame and present figures on stderr",
     "At exit, print one line on standard error: the frames run, presented and dropped, the "
     "drift from the 60 Hz timeline at the end in milliseconds, and the median, 95th and 99th "
     "percentile of the present time."},
    {DemoHelp, "--help", nullptr, "print this help and exit",
     "Print the usage and exit, without opening a window."},
    {DemoVersion, "--version", nullptr, "print the version and exit",
     "Print `velkaroshin` *VERSION* and exit, without opening a window."},
};

struct DemoOptions {
    bool window = false;    // --window: a resizable 1280 x 960 window, cursor shown
    int display = 0;        // --display N: the monitor to open on (0 = the first)
    int audioOffsetMs = 0;  // --audio-offset MS: the pictures shown MS later than the music's clock
    int64_t atSlot = 0;     // --at TIME|STEP: the slot of the timeline to start at (0: the start)
    bool seeded = false;    // --seed N given
    uint32_t seed = 0;      // --seed N: where the random numbers start
    bool stats = false;     // --stats: one line of frame and present figures on stderr at exit
    bool help = false;      // --help: print the usage and exit
    bool version = false;   // --version: print the name and version and exit
};

// Reads argv[1..argc-1]; false with a one-line reason in *error on a bad option.
bool ParseDemoOptions(int argc, char **argv, DemoOptions *options, std::string *error);

// The text --help prints.
const char *DemoUsage();
