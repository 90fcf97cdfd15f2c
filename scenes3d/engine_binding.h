// engine_binding.h - the program's side of the engine library (libqelto.so; qelto.dll on
// Windows).
//
// Every export of engine/qelto_exports.h becomes a function pointer of the same name,
// filled by LoadEngineLibrary, so the scenes call CreateMesh(15, 100.0f) as they would
// call the library directly. The library is opened by absolute path from one folder only
// (the executable's own, unless the headless runner names another).
#pragma once

#include "engine/qelto_exports.h"
#include "platform/platform.h"

// The pointers live in a namespace of their own, so a program that links the engine in
// (the web page) also holds the library's own functions of the same names.
namespace QeltoBinding {
#define QELTO_DECLARE_POINTER(group, ret, name, params) extern ret(*name) params;
QELTO_EXPORTS(QELTO_DECLARE_POINTER)
#undef QELTO_DECLARE_POINTER
}  // namespace QeltoBinding
using namespace QeltoBinding;

// Loads the engine library from folder (nullptr: the executable's folder), calls
// InitEngine3DFirst, then looks up each group and calls its Init. Nothing is tested here:
// a missing library leaves every pointer null and EngineReady() false.
void LoadEngineLibrary(const char *folder);
// True when the library was loaded and every export was found.
bool EngineLoaded();
// Unloads the library (shutdown); every pointer becomes null.
void UnloadEngineLibrary();

// A texture's surface as a paint target of the display service.
PaintTarget TextureTarget(int texture);

// Fills the screen half of a display backend with the engine's screen: OpenScreen3D,
// GetBackBuffer2, FlipBuffers2 and CloseScreen3D. The host half stays as it is.
struct PlatformBackend;
void FillEngineScreen(PlatformBackend *backend);
