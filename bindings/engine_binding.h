// engine_binding.h - the program's side of the engine library (libqelto.so; qelto.dll on
// Windows): its exports as function pointers, loaded by absolute path from the library folder.
//
// Every export of engine/qelto_exports.h becomes a function pointer of the same name in the
// namespace qelto, filled by LoadEngineLibrary. The namespace keeps the pointers apart from
// the library's own extern "C" functions of those names, which a build that links the
// engine into the program has beside them. The 3D scenes call the pointers by their bare
// names (scenes3d/engine_binding.h); the runner and the tools write qelto::InitEngine3D().
#pragma once

#include "engine/qelto_exports.h"
#include "platform/display/platform.h"

namespace qelto {
#define QELTO_DECLARE_POINTER(group, ret, name, params) extern ret(*name) params;
QELTO_EXPORTS(QELTO_DECLARE_POINTER)
#undef QELTO_DECLARE_POINTER
}  // namespace qelto

// Loads the engine library from folder (nullptr: the library folder, platform/system/libraries.h)
// and binds it group by group in the engine's order: Start, then InitEngine3DFirst; Camera,
// then InitCamera; Texture, Entity, Light, Material and Mesh likewise; World. Nothing is
// tested here: a missing library leaves every pointer null and EngineLoaded() false, and a
// library that lacks an export keeps the rest bound and EngineLoaded() false.
void LoadEngineLibrary(const char *folder);
// True when the library was loaded and every export was found.
bool EngineLoaded();
// Unloads the library (shutdown, or a failed start): EndEngine3D, then every pointer
// becomes null.
void UnloadEngineLibrary();

// A texture's surface as a paint target of the display service.
PaintTarget TextureTarget(int texture);

// The engine's screen as a display backend's screen: OpenScreen3D, GetBackBuffer2,
// FlipBuffers2 and CloseScreen3D, and the window mode: ToggleScreen3D and ShowCursor3D.
struct BackendScreen;
BackendScreen EngineScreen();
