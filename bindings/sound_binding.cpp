// sound_binding.cpp - binds the sound library's exports (libmodplay.so, modplay.dll on
// Windows) for the music layer and for the headless runner's offline mix.
#include "bindings/sound_binding.h"

#include "platform/system/libraries.h"
#include "platform/system/library_binder.h"

namespace modplay {
// One list entry such as (int, f, (int a)) expands to int(*f)(int a) = nullptr, so each pointer is
// null until a bind fills it.
#define MODPLAY_DEFINE_POINTER(ret, name, params) ret(*name) params = nullptr;
MODPLAY_EXPORTS(MODPLAY_DEFINE_POINTER)
MODPLAY_OFFLINE_EXPORTS(MODPLAY_DEFINE_POINTER)
MODPLAY_CLOCK_EXPORTS(MODPLAY_DEFINE_POINTER)
#undef MODPLAY_DEFINE_POINTER
}  // namespace modplay

namespace {

#define MODPLAY_IMPORT(ret, name, params) LIBRARY_IMPORT(modplay, name),
// No name can be in both tables, since the pointer definitions above would then clash; unbinding
// one hold therefore leaves the other's pointers alone.
const LibraryImport PlayingImports[] = {MODPLAY_EXPORTS(MODPLAY_IMPORT)
                                            MODPLAY_CLOCK_EXPORTS(MODPLAY_IMPORT)};
const LibraryImport OfflineImports[] = {MODPLAY_OFFLINE_EXPORTS(MODPLAY_IMPORT)};
#undef MODPLAY_IMPORT

void *PlayingHold = nullptr;  // the music layer's
void *OfflineHold = nullptr;  // the headless runner's, never closed

}  // namespace

std::string SoundLibraryPath() { return LibraryFolder() + LibraryFileName("modplay"); }

bool OpenSoundLibrary() {
    // Releases an earlier hold first, as the assignment below would lose its handle; on the first
    // call the hold is still null.
    CloseSoundLibrary();
    PlayingHold = BindLibrary(SoundLibraryPath(), PlayingImports);
    return PlayingHold != nullptr;
}

bool SoundLibraryOpen() { return PlayingHold != nullptr; }

void CloseSoundLibrary() {
    UnbindLibrary(PlayingHold, PlayingImports);
    PlayingHold = nullptr;
}

bool OpenOfflineSoundLibrary(std::string *error) {
    const std::string path = SoundLibraryPath();
    // Still null after a failed bind means the file did not open; otherwise an export was lacking.
    // This picks the message.
    const char *missing = nullptr;
    UnbindLibrary(OfflineHold, OfflineImports);
    OfflineHold = BindLibrary(path, OfflineImports, &missing);
    // *error is written only on failure, so success leaves the caller's text unchanged.
    if (OfflineHold != nullptr) return true;
    *error = missing == nullptr ? "cannot open the sound library " + path
                                : "the sound library " + path + " cannot render offline";
    return false;
}
