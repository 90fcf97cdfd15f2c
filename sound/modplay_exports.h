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
//
// With VELK_SOUND_FIGURES set in the environment, FSOUND_Close says on stderr how late the
// volume changes landed against the frames they asked for (FSOUND_SetNextChangeMicros) and
// where they would have landed without them; the page's Module.velkAudio.figures() says it
// as lateChanges.
//
// Offline output, for tools that render the music in step with a virtual clock (the
// headless runner's video capture). The demo itself never calls these; it plays live.
//
//   FSOUND_SetOffline(0 or 1)               before FSOUND_Init: 1 makes it open no device
//   FSOUND_RenderMix(buffer, frames)        mixes the next frames into buffer
//
// The live output's clock: the music as it is heard, for the program to pace its pictures on.
// Times are microseconds of mixed output since FSOUND_Init (frames * 1,000,000 / mix rate, the
// mix rate given to FSOUND_Init): the same count for the position heard now, the position a
// song started at, and the position a song is put at. The music layer calls these without
// telling its observer (they ask, they play nothing; the run's trace never lists them).
//
//   FSOUND_GetHeardMicros(&micros)
//       1 while a live output is open, with micros = the position of the sound reaching the
//       listener now: what the mixer has handed to the device and when, less the output's
//       latency (taken as one device buffer), smoothed over the device's bursts of callbacks
//       and never going back. It runs at the device's pace and holds while the device is
//       stalled or starved (never more than the frames handed over), and while a device that
//       went away waits for FSOUND_KeepOutput to open it again (the music then goes on where
//       it was, the count going on from there). 0, micros untouched, when there is no live
//       output: offline, closed, no device, or a lost device that could not be opened again.
//       The caller then paces by its own wall clock. A read only: it never opens or closes a
//       device.
//   FSOUND_KeepOutput()
//       The step that keeps the live output going, for the caller to make once a frame
//       outside the frame's timing (after its present): a device that went away is closed
//       and the default device opened again, tried at most once a second while it fails.
//       Nothing offline or while the device plays.
//   FSOUND_SetNextChangeMicros(micros)
//       The next FMUSIC_SetMasterVolume starts on the frame at mixed position micros (the
//       music layer: the clock time of the next picture's slot, where the video has it),
//       when that frame is not yet handed to the output; else on the first frame that is
//       not (on a device, at most a buffer later). Once: a change without it starts on the
//       first frame not yet handed over. 1 while an output is open, else 0.
//   FSOUND_GetSongStartMicros(song, &micros)
//       1 with micros = where the song's first frame lies on that count: the mixed position
//       at which FMUSIC_PlaySong took effect (the mixer's write head when it was called), or
//       the one FSOUND_AlignSong put it at. 0 for an unknown song or one not started.
//   FSOUND_AlignSong(song, startMicros)
//       Starts a playing song over as if its first frame lay at mixed position startMicros,
//       exact to the frame (frame = startMicros * rate / 1,000,000, rounded to the nearest):
//       when the mixer's write head is already past that frame, the song is rendered forward
//       from its beginning by the difference at once (rendered and thrown away, so what is
//       mixed next is what would be playing had it started there; on a live output more
//       than 4 s of it is crossed first by libopenmpt's seek, with its samples synchronised,
//       to a row start 2 s before the place, and rendered from there, which can land a few
//       frames off where a tick is not a whole number of frames); when the write head has
//       not reached it, the song stays silent until that very frame and starts on it. The
//       caller uses it right after FMUSIC_PlaySong, with a position near the write head
//       (the music layer: the clock time of the next picture's slot). Offline output takes
//       it the same way, at its own write head (the frames rendered so far). The position
//       may lie before the output's start (negative): a song put at its place in a run that
//       went to a later moment. 1 on success; 0, and nothing changed, for an unknown or
//       not-started song.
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
    X(void, FSOUND_Close, (void))

// X(return type, name, parameter list)
#define MODPLAY_OFFLINE_EXPORTS(X)                                                                 \
    X(int, FSOUND_SetOffline, (int offline))                                                       \
    X(int, FSOUND_RenderMix, (float *stereo, int frames))

// X(return type, name, parameter list)
#define MODPLAY_CLOCK_EXPORTS(X)                                                                   \
    X(int, FSOUND_GetHeardMicros, (long long *micros))                                             \
    X(void, FSOUND_KeepOutput, (void))                                                             \
    X(int, FSOUND_SetNextChangeMicros, (long long micros))                                         \
    X(int, FSOUND_GetSongStartMicros, (int song, long long *micros))                               \
    X(int, FSOUND_AlignSong, (int song, long long startMicros))
