// modplay_exports.h - the one list of what the sound library libmodplay.so exports.
//
// The library defines every entry as an extern "C" function of that name; the program's
// binding (bindings/sound_binding.*) looks each one up by name at run time for the runner's
// music layer.
//
//   FSOUND_Init(mix rate, channels, flags)  nonzero when the output is open
//   FMUSIC_LoadSong(file name)              handle of the loaded module, 0 when not loaded
//   FMUSIC_PlaySong(song)                   starts it; a module loops at its end
//   FMUSIC_SetMasterVolume(song, 0..256)    applied smoothly by the mixer
//   FMUSIC_FreeSong(song)                   stops and frees it
//   FSOUND_Close()                          frees every module, closes the output
//   FSOUND_GetHeardMicros(&micros)          1 while a live output's clock runs: the position
//                                           heard now, in microseconds of mixed output since
//                                           FSOUND_Init (monotone, held while it stalls);
//                                           0 without one (pace by the wall clock then)
//   FSOUND_GetSongStartMicros(song, &micros) where the song's first frame lies on that clock
//
// Offline output, for tools that render the music in step with a virtual clock (the
// headless runner's video capture). The demo itself never calls these; it plays live.
//
//   FSOUND_SetOffline(0 or 1)               before FSOUND_Init: 1 makes it open no device
//   FSOUND_RenderMix(buffer, frames)        mixes the next frames into buffer
#pragma once

// These names are the ones the demo's callers expect: keep them as they are, and do not
// "fix" them to the house style.
// X(return type, name, parameter list)
#define MODPLAY_EXPORTS(X)                                                                         \
    X(int, FSOUND_Init, (int mixrate, int channels, int flags))                                    \
    X(int, FMUSIC_LoadSong, (const char *name))                                                    \
    X(int, FMUSIC_PlaySong, (int song))                                                            \
    X(int, FMUSIC_SetMasterVolume, (int song, int volume))                                         \
    X(int, FMUSIC_FreeSong, (int song))                                                            \
    X(void, FSOUND_Close, (void))                                                                  \
    X(int, FSOUND_GetHeardMicros, (long long *micros))                                             \
    X(int, FSOUND_GetSongStartMicros, (int song, long long *micros))

// X(return type, name, parameter list)
#define MODPLAY_OFFLINE_EXPORTS(X)                                                                 \
    X(int, FSOUND_SetOffline, (int offline))                                                       \
    X(int, FSOUND_RenderMix, (float *stereo, int frames))
