// linked_libraries.cpp - the table of the two libraries the web page's program has linked in,
// made from their own export lists: OpenLibrary("/libqelto.so") finds the engine here.
#include "engine/qelto_exports.h"
#include "platform/system/libraries.h"
#include "platform/system/web_libraries.h"
#include "sound/modplay_exports.h"

// Declares each listed export with C linkage, so its address can be taken below without the
// library's own headers; group is accepted only because the list passes it.
#define VELK_DECLARE_ENGINE(group, ret, name, params) extern "C" ret name params;
QELTO_EXPORTS(VELK_DECLARE_ENGINE)
#undef VELK_DECLARE_ENGINE
#define VELK_DECLARE_SOUND(ret, name, params) extern "C" ret name params;
MODPLAY_EXPORTS(VELK_DECLARE_SOUND)
MODPLAY_OFFLINE_EXPORTS(VELK_DECLARE_SOUND)
MODPLAY_CLOCK_EXPORTS(VELK_DECLARE_SOUND)
#undef VELK_DECLARE_SOUND

namespace {

// #name turns the identifier into the lookup string, so name and address can't drift apart.
#define VELK_ENGINE_ENTRY(group, ret, name, params) {#name, reinterpret_cast<void *>(&name)},
const LinkedExport EngineExports[] = {QELTO_EXPORTS(VELK_ENGINE_ENTRY)};
#undef VELK_ENGINE_ENTRY

#define VELK_SOUND_ENTRY(ret, name, params) {#name, reinterpret_cast<void *>(&name)},
// The three lists join without separators because each entry ends in its own comma.
const LinkedExport SoundExports[] = {MODPLAY_EXPORTS(VELK_SOUND_ENTRY) MODPLAY_OFFLINE_EXPORTS(
    VELK_SOUND_ENTRY) MODPLAY_CLOCK_EXPORTS(VELK_SOUND_ENTRY)};
#undef VELK_SOUND_ENTRY

}  // namespace

void LinkLibraries() {
    // Static, as the table below holds c_str() pointers into these strings after this function
    // returns.
    static const std::string engine = LibraryFileName("qelto");
    static const std::string sound = LibraryFileName("modplay");
    static const LinkedLibrary libraries[] = {
        {engine.c_str(), EngineExports, int(sizeof EngineExports / sizeof EngineExports[0])},
        {sound.c_str(), SoundExports, int(sizeof SoundExports / sizeof SoundExports[0])},
    };
    // The 2 must match the number of rows in libraries.
    SetLinkedLibraries(libraries, 2);
}
