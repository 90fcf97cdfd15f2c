// sound_binding.h - the program's side of the sound library (libmodplay.so; modplay.dll on
// Windows): its exports as function pointers, bound by absolute path from the library folder.
//
// Every export of sound/modplay_exports.h becomes a function pointer of the same name in the
// namespace modplay (apart from the library's own extern "C" functions, as in
// bindings/engine_binding.h). Two holds on the library fill them:
//   - the music layer's (runner/music.cpp): the six playing exports and the five of the
//     live output's clock, from InitSound to the end of the music;
//   - the headless runner's (tools/capture): the two offline exports, kept until the
//     process ends, so the library stays loaded while the capture mixes the music itself.
#pragma once

#include <string>

#include "sound/modplay_exports.h"

namespace modplay {
#define MODPLAY_DECLARE_POINTER(ret, name, params) extern ret(*name) params;
MODPLAY_EXPORTS(MODPLAY_DECLARE_POINTER)
MODPLAY_OFFLINE_EXPORTS(MODPLAY_DECLARE_POINTER)
MODPLAY_CLOCK_EXPORTS(MODPLAY_DECLARE_POINTER)
#undef MODPLAY_DECLARE_POINTER
}  // namespace modplay

// The sound library's path: in the library folder (platform/system/libraries.h).
std::string SoundLibraryPath();

// The music layer's hold: opens the library and binds the exports of MODPLAY_EXPORTS and
// MODPLAY_CLOCK_EXPORTS;
// false, with nothing left open and those pointers null, when the file is missing or lacks
// one of them. A hold still open is closed first.
bool OpenSoundLibrary();
// True between an OpenSoundLibrary that succeeded and CloseSoundLibrary.
bool SoundLibraryOpen();
// Closes the music layer's hold; its pointers become null.
void CloseSoundLibrary();

// The headless runner's hold: opens the library and binds the two exports of
// MODPLAY_OFFLINE_EXPORTS; it is kept until the process ends (a second call replaces it).
// False, with a one-line reason in *error and those pointers null, when the file cannot be
// opened or lacks one of them.
bool OpenOfflineSoundLibrary(std::string *error);
