// demo_options.cpp - reads and checks the demo's command line and makes its usage text.
#include "runner/demo_options.h"

#include <iterator>

#include "runner/moments.h"

namespace {

// Turns the command line into a DemoOptions and builds the usage text, both from DemoOptionTable.
// ParseDemoOptions lets ReadOption match each argument, then checks and stores the value by the
// option's id, ending at the first failure.
constexpr int MaxDisplay = 63;

}  // namespace

// Options accepted before a bad one stay written in *options when this returns false.
bool ParseDemoOptions(int argc, char **argv, DemoOptions *options, std::string *error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view value;
        // ReadOption gets i by address, so it can move the loop past arguments it has used itself.
        const OptionInfo *option =
            ReadOption(DemoOptionTable, std::size(DemoOptionTable), argc, argv, &i, &value, error);
        if (option == nullptr) return false;
        switch (option->id) {
            case DemoWindow: options->window = true; break;
            case DemoStats: options->stats = true; break;
            case DemoHelp: options->help = true; break;
            case DemoVersion: options->version = true; break;
            case DemoDisplay:
                if (!ReadWholeNumber(value, 0, MaxDisplay, &options->display)) {
                    *error = BadOptionValue(*option, value);
                    return false;
                }
                break;
            // The braces give reason its own scope; without them the later case labels would jump
            // past its initialization, which C++ forbids.
            case DemoAt: {
                std::string reason;
                if (!ReadMoment(value, &options->atSlot, &reason)) {
                    *error = "--at: " + reason;
                    return false;
                }
                break;
            }
            case DemoSeed:
                if (!ReadWholeNumber(value, 0, UINT32_MAX, &options->seed)) {
                    *error = BadOptionValue(*option, value);
                    return false;
                }
                // Tells a given seed of 0 from no seed at all.
                options->seeded = true;
                break;
            case DemoAudioOffset:
                if (!ReadWholeNumber(value, -MaxAudioOffsetMs, MaxAudioOffsetMs,
                                     &options->audioOffsetMs)) {
                    *error = BadOptionValue(*option, value);
                    return false;
                }
                break;
        }
    }
    return true;
}

const char *DemoUsage() {
    // Built on the first call and kept, so the pointer returned stays valid after the function
    // ends.
    static const std::string usage = OptionUsage(
        "Usage: velkaroshin [OPTION]...\n"
        "Plays the Velkaroshin demo full screen with its music. Escape ends it.\n",
        DemoOptionTable, std::size(DemoOptionTable), 16,
        "Alt+Enter switches between full screen and window.\n"
        "Exit status: 0 when the demo ran (or help or version was printed),\n"
        "2 for a bad option.\n");
    return usage.c_str();
}
