// demo_options.h - the demo's command line: window, display, statistics, help and version.
//
// None of the options changes what the demo shows or plays; without any, the demo takes
// the whole first display as before.
#pragma once

#include <string>
#include <string_view>

struct DemoOptions {
    bool window = false;    // --window: a resizable 1280 x 960 window, cursor shown
    int display = 0;        // --display N: the monitor to open on (0 = the first)
    bool stats = false;     // --stats: one line of frame and present figures on stderr at exit
    bool help = false;      // --help: print the usage and exit
    bool version = false;   // --version: print the name and version and exit
};

// One word of a command line, "--name value" or "--name=value": the name, and the value
// when it came after '=' (then the result is true).
bool SplitOptionWord(std::string_view word, std::string_view *name, std::string_view *value);

// Reads argv[1..argc-1]; false with a one-line reason in *error on a bad option.
bool ParseDemoOptions(int argc, char **argv, DemoOptions *options, std::string *error);

// The text --help prints.
const char *DemoUsage();
