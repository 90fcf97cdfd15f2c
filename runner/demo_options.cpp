// demo_options.cpp - reads and checks the demo's command line.
#include "runner/demo_options.h"

#include <charconv>
#include <string_view>

namespace {

constexpr int MaxDisplay = 63;

}  // namespace

bool SplitOptionWord(std::string_view word, std::string_view *name, std::string_view *value) {
    const size_t equals = word.find('=');
    const bool inlineValue = word.substr(0, 2) == "--" && equals != std::string_view::npos;
    *name = inlineValue ? word.substr(0, equals) : word;
    *value = inlineValue ? word.substr(equals + 1) : std::string_view();
    return inlineValue;
}

bool ParseDemoOptions(int argc, char **argv, DemoOptions *options, std::string *error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view name, value;
        // "--display N" and "--display=N".
        const bool inlineValue = SplitOptionWord(argv[i], &name, &value);
        if (name == "--window" || name == "--stats" || name == "--help" || name == "--version") {
            if (inlineValue) {
                *error = "option " + std::string(name) + " takes no value";
                return false;
            }
            if (name == "--window") options->window = true;
            if (name == "--stats") options->stats = true;
            if (name == "--help") options->help = true;
            if (name == "--version") options->version = true;
            continue;
        }
        if (name != "--display") {
            *error = "unknown option " + std::string(argv[i]);
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) {
                *error = "option --display needs a value";
                return false;
            }
            value = argv[++i];
        }
        int number = -1;
        auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (value.empty() || status != std::errc() || end != value.data() + value.size() ||
            number < 0 || number > MaxDisplay) {
            *error = "bad value for --display: '" + std::string(value) + "'";
            return false;
        }
        options->display = number;
    }
    return true;
}

const char *DemoUsage() {
    return "Usage: velkaroshin [OPTION]...\n"
           "Plays the Velkaroshin demo full screen with its music. Escape ends it.\n"
           "\n"
           "  --window      play in a resizable 1280 x 960 window (cursor shown)\n"
           "  --display N   open on monitor N (0 = the first, the default)\n"
           "  --stats       at exit, print one line of frame and present figures on stderr\n"
           "  --help        print this help and exit\n"
           "  --version     print the version and exit\n"
           "\n"
           "Alt+Enter switches between full screen and window.\n"
           "Exit status: 0 when the demo ran (or help or version was printed),\n"
           "2 for a bad option.\n";
}
