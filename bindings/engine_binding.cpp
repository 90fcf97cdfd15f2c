// engine_binding.cpp - loads the engine library (libqelto.so, qelto.dll on Windows) and binds
// its exports group by group.
#include "bindings/engine_binding.h"

#include <cstring>
#include <iterator>
#include <string>

#include "platform/hosts/backend.h"
#include "platform/system/libraries.h"
#include "platform/system/library_binder.h"

namespace qelto {
#define QELTO_DEFINE_POINTER(group, ret, name, params) ret(*name) params = nullptr;
QELTO_EXPORTS(QELTO_DEFINE_POINTER)
#undef QELTO_DEFINE_POINTER
}  // namespace qelto

namespace {

// Every export, and the group of each, in the order of the list.
#define QELTO_IMPORT(group, ret, name, params) LIBRARY_IMPORT(qelto, name),
const LibraryImport Imports[] = {QELTO_EXPORTS(QELTO_IMPORT)};
#undef QELTO_IMPORT
#define QELTO_GROUP(group, ret, name, params) #group,
const char *const ImportGroups[] = {QELTO_EXPORTS(QELTO_GROUP)};
#undef QELTO_GROUP

// The groups in the order they are bound, each with the Init call that follows it.
struct EngineGroup {
    const char *name;
    int (**init)(void);
};
const EngineGroup Groups[] = {
    {"Start", &qelto::InitEngine3DFirst}, {"Camera", &qelto::InitCamera},
    {"Texture", &qelto::InitTexture},     {"Entity", &qelto::InitEntity},
    {"Light", &qelto::InitLight},         {"Material", &qelto::InitMaterial},
    {"Mesh", &qelto::InitMesh},           {"World", nullptr},
};

void *Library = nullptr;
bool AllFound = false;

// Binds every export of one group; false when one is missing.
bool BindGroup(const char *group) {
    bool found = true;
    for (size_t i = 0; i < std::size(Imports); ++i) {
        if (std::strcmp(ImportGroups[i], group) == 0)
            found = BindExports(Library, {&Imports[i], 1}) && found;
    }
    return found;
}

std::string LibraryPath(const char *folder) {
    std::string dir = folder != nullptr ? AsFolder(folder) : LibraryFolder();
    return dir + LibraryFileName("qelto");
}

}  // namespace

void LoadEngineLibrary(const char *folder) {
    UnloadEngineLibrary();
    // Only ever an absolute path: OpenLibrary refuses anything else.
    Library = OpenLibrary(LibraryPath(folder));
    if (Library == nullptr) return;
    bool found = true;
    for (const EngineGroup &group : Groups) {
        found = BindGroup(group.name) && found;
        if (group.init != nullptr && *group.init != nullptr) (*group.init)();
    }
    AllFound = found;
}

bool EngineLoaded() { return Library != nullptr && AllFound; }

void UnloadEngineLibrary() {
    if (Library != nullptr && qelto::EndEngine3D != nullptr) qelto::EndEngine3D();
    UnbindLibrary(Library, Imports);
    Library = nullptr;
    AllFound = false;
}

PaintTarget TextureTarget(int texture) {
    // QeltoSurface and PixelSurface share one layout.
    static_assert(sizeof(QeltoSurface) == sizeof(PixelSurface));
    QeltoSurface *surface =
        qelto::TextureOutput != nullptr ? qelto::TextureOutput(texture) : nullptr;
    return SurfaceTarget(reinterpret_cast<PixelSurface *>(surface));
}

namespace {

int EngineOpenScreen(int width, int height, int depth, const char *title) {
    if (qelto::OpenScreen3D == nullptr) return 0;
    return qelto::OpenScreen3D(width, height, depth, title, 1, nullptr, 0);
}

PixelSurface *EngineBackBuffer() {
    QeltoSurface *surface = qelto::GetBackBuffer2 != nullptr ? qelto::GetBackBuffer2() : nullptr;
    return reinterpret_cast<PixelSurface *>(surface);
}

void EngineFlip() {
    if (qelto::FlipBuffers2 != nullptr) qelto::FlipBuffers2();
}

void EngineCloseScreen() {
    if (qelto::CloseScreen3D != nullptr) qelto::CloseScreen3D();
}

void EngineToggleWindowMode() {
    if (qelto::ToggleScreen3D != nullptr) qelto::ToggleScreen3D();
}

void EngineShowCursor() {
    if (qelto::ShowCursor3D != nullptr) qelto::ShowCursor3D();
}

}  // namespace

BackendScreen EngineScreen() {
    return BackendScreen{EngineOpenScreen,  EngineBackBuffer,       EngineFlip,
                         EngineCloseScreen, EngineToggleWindowMode, EngineShowCursor};
}
