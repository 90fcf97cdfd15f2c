// modplay_stub.cpp - every export answering "nothing yet"; replaced by the player proper.
#include "sound/modplay_exports.h"

#define MODPLAY_STUB(ret, name, params) \
    extern "C" __attribute__((visibility("default"))) ret name params { return ret(); }
MODPLAY_EXPORTS(MODPLAY_STUB)
