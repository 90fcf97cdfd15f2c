// engine_binding.h - the 3D scenes' side of the engine binding: every export called by its
// own name, as the scenes are written (CreateMesh(15, 100.0f)).
//
// The pointers live in the namespace qelto (bindings/engine_binding.h); this brings the
// name of each export of the list into the files that include it. Code outside the 3D
// scenes includes the binding itself and writes qelto::InitEngine3D().
#pragma once

#include "bindings/engine_binding.h"

#define QELTO_USE_POINTER(group, ret, name, params) using qelto::name;
QELTO_EXPORTS(QELTO_USE_POINTER)
#undef QELTO_USE_POINTER
