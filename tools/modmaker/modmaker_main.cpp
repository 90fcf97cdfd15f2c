// modmaker_main.cpp - the module maker's command: velk-modmaker SCORE OUT [SCORE OUT ...]
#include "tools/modmaker/modmaker.h"

#include <cstdio>

int main(int argc, char **argv) {
    // Arguments after the program name come in pairs, so an odd number of them is a usage error.
    if (argc < 3 || (argc - 1) % 2 != 0) {
        std::fprintf(stderr, "usage: velk-modmaker SCORE OUT [SCORE OUT ...]\n");
        return 2;
    }
    // The first failure ends the run with 1; modules finished before it stay written.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string error;
        if (!MakeModule(argv[i], argv[i + 1], error)) {
            std::fprintf(stderr, "velk-modmaker: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
