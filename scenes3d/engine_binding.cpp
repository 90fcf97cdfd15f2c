// engine_binding.cpp - opens the engine library (libqelto.so, qelto.dll on Windows) and
// looks up every export by name.
#include "scenes3d/engine_binding.h"

#include "platform/backend.h"
#include "platform/libraries.h"

#include <string>

namespace QeltoBinding {
// The export list expands once per use with a different macro, so definition, lookup and clearing
// cover the same names. Each pointer starts null, which the guards below rely on before any load.
#define QELTO_DEFINE_POINTER(group, ret, name, params) ret(*name) params = nullptr;
QELTO_EXPORTS(QELTO_DEFINE_POINTER)
#undef QELTO_DEFINE_POINTER
}  // namespace QeltoBinding

namespace {

void *Library = nullptr;
bool AllFound = false;

// Looks up every export of one group; false when one is missing.
bool LookUpGroup(const char *wanted) {
    // Starts true, so a group name that matches no entry also returns true; the strings passed in
    // must match the group tags in the export list exactly.
    bool found = true;
// The lookup comes before the test of found, so one missing export doesn't stop the rest of the
// group from being filled.
#define QELTO_LOOK_UP(group, ret, name, params)                                           \
    if (std::string(#group) == wanted) {                                                  \
        name = reinterpret_cast<ret(*) params>(LibraryExport(Library, #name));           \
        found = found && name != nullptr;                                                 \
    }
    QELTO_EXPORTS(QELTO_LOOK_UP)
#undef QELTO_LOOK_UP
    return found;
}

void ClearPointers() {
#define QELTO_CLEAR(group, ret, name, params) name = nullptr;
    QELTO_EXPORTS(QELTO_CLEAR)
#undef QELTO_CLEAR
}

std::string LibraryPath(const char *folder) {
    std::string dir = folder != nullptr ? AsFolder(folder) : ProgramFolder();
    return dir + LibraryFileName("qelto");
}

}  // namespace

void LoadEngineLibrary(const char *folder) {
    // Shuts down any earlier library first, so a second load neither loses its handle nor keeps
    // its pointers.
    UnloadEngineLibrary();
    // Only ever an absolute path: OpenLibrary refuses anything else.
    Library = OpenLibrary(LibraryPath(folder));
    if (Library == nullptr) return;
    bool found = LookUpGroup("Start");
    // The library may be partly filled, so each initialiser is tested by itself and a missing one
    // is skipped.
    if (InitEngine3DFirst != nullptr) InitEngine3DFirst();
    // Each group is looked up and then initialised, in the engine's order.
    found = LookUpGroup("Camera") && found;
    if (InitCamera != nullptr) InitCamera();
    found = LookUpGroup("Texture") && found;
    if (InitTexture != nullptr) InitTexture();
    found = LookUpGroup("Entity") && found;
    if (InitEntity != nullptr) InitEntity();
    found = LookUpGroup("Light") && found;
    if (InitLight != nullptr) InitLight();
    found = LookUpGroup("Material") && found;
    if (InitMaterial != nullptr) InitMaterial();
    found = LookUpGroup("Mesh") && found;
    if (InitMesh != nullptr) InitMesh();
    found = LookUpGroup("World") && found;
    // Set only after the last group, so EngineLoaded() stays false while the initialisers run.
    AllFound = found;
}

bool EngineLoaded() { return Library != nullptr && AllFound; }

void UnloadEngineLibrary() {
    if (Library != nullptr) {
        // The engine must end while its code is still mapped; the pointers are cleared last
        // because this call needs one.
        if (EndEngine3D != nullptr) EndEngine3D();
        CloseLibrary(Library);
    }
    Library = nullptr;
    AllFound = false;
    ClearPointers();
}

PaintTarget TextureTarget(int texture) {
    // QeltoSurface and PixelSurface share one layout.
    static_assert(sizeof(QeltoSurface) == sizeof(PixelSurface));
    // Without the export, a null surface goes on to SurfaceTarget.
    QeltoSurface *surface = TextureOutput != nullptr ? TextureOutput(texture) : nullptr;
    return SurfaceTarget(reinterpret_cast<PixelSurface *>(surface));
}

namespace {

int EngineOpenScreen(int width, int height, int depth, const char *title) {
    if (OpenScreen3D == nullptr) return 0;
    return OpenScreen3D(width, height, depth, title, 1, nullptr, 0);
}

PixelSurface *EngineBackBuffer() {
    QeltoSurface *surface = GetBackBuffer2 != nullptr ? GetBackBuffer2() : nullptr;
    return reinterpret_cast<PixelSurface *>(surface);
}

void EngineFlip() {
    if (FlipBuffers2 != nullptr) FlipBuffers2();
}

void EngineCloseScreen() {
    if (CloseScreen3D != nullptr) CloseScreen3D();
}

}  // namespace

void FillEngineScreen(PlatformBackend *backend) {
    // These wrappers test their pointers at each call, so the backend can be filled before or
    // after the library is loaded.
    backend->OpenScreen = EngineOpenScreen;
    backend->BackBuffer = EngineBackBuffer;
    backend->Flip = EngineFlip;
    backend->CloseScreen = EngineCloseScreen;
}
