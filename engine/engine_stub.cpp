// engine_stub.cpp - every export answering "nothing yet"; replaced by the engine proper.
#include <type_traits>

#include "engine/qelto_exports.h"

#define QELTO_STUB(group, ret, name, params) \
    extern "C" __attribute__((visibility("default"))) ret name params { return std::type_identity_t<ret>{}; }
QELTO_EXPORTS(QELTO_STUB)
