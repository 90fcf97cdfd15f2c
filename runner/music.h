// music.h - the music layer: opens the sound library, plays the two modules by name and
// hands the library the master volume.
//
// The sound library (libmodplay.so; modplay.dll on Windows) is bound from the library folder
// (platform/system/libraries.h: by default the executable's own folder) through
// bindings/sound_binding.h. The modules are read from the same folder, so the program plays
// them from any working folder. The master volume and the handle of the playing module are
// this layer's own; the runner's fade and second module reach them through the procedures
// below. Every call into the library goes through this file, which tells the observer set by
// SetSoundCallObserver about each call that plays: the questions to the live output's
// clock (the exports of MODPLAY_CLOCK_EXPORTS) play nothing and are not told.
//
// Live, a module played after the first is put at the music's time of the next present's
// slot (FSOUND_AlignSong), as in the video, where it starts at the start of that slot: the
// mixer's write head runs one to two device buffers ahead of what is heard, and a song
// started there would stay that much late against the pictures for the rest of the run.
// A volume change (the fade's steps) is given the same place (FSOUND_SetNextChangeMicros),
// where the video has it at the start of the next slot: the library starts it on that frame
// where it is not yet handed to the device (the page's worklet, fed ahead, takes it there)
// and else on the first frame that is not, at most a device buffer later. After every
// present the library is asked to keep its output (FSOUND_KeepOutput: a device that went
// away is opened again there, never inside a read of its clock).
#pragma once

#include <cstdint>

// Opens the sound library and initialises its output; nonzero on success. 0 when the library
// cannot be opened, lacks one of its exports, or FSOUND_Init fails.
int InitSound(int mixrate, int channels, int flags);
// Master volume 256, ApplyMusicVolume, then PlayModule("fandiro.mod").
void StartFirstModule();
// Frees the playing module, loads and plays the named file from the library folder at the
// current master volume; "Mod yok" (flags 16) when it cannot be loaded. The observer sees
// the name as given.
void PlayModule(const char *fileName);
// The master volume, 0..256 (256 is full volume); 0 when the program starts.
int CurrentMusicVolume();
// Sets the master volume that the next ApplyMusicVolume or PlayModule hands over; calls
// nothing in the library.
void SetMusicVolume(int volume);
// Hands the master volume to the playing module, if there is one.
void ApplyMusicVolume();
// Frees the playing module, if there is one; afterwards none plays.
void FreeSong();
// The music's position heard now (FSOUND_GetHeardMicros): 1 while the sound library has a
// live output whose clock runs, else 0 (runner/music_clock.h paces on it).
int HeardMusicMicros(int64_t *micros);
// Where the first module played started on that clock (the one played before the timeline
// started, where slot 0 goes): 1 once it was played live, else 0.
int FirstModuleStartMicros(int64_t *micros);
// The run reached a moment (SeekToSlot) whose first frame lands on `slot`: the playing
// module goes to where a whole run has it there (the slot's time less the slot it started
// on), at the master volume set by then, exact to the frame (FSOUND_AlignSong renders it
// forward from its start). Live, the place is heard MomentLeadMicros from now, where the
// timeline's slot 0 then lies; offline it is mixed next.
void PutMusicAtSlot(int64_t slot);
// How far ahead of the music heard the first frame after a seek is put: time to draw it.
inline constexpr int64_t MomentLeadMicros = 50000;
// FreeSong, then CloseSound.
void StopMusic();
// FreeSong, FSOUND_Close, and closes the library.
void CloseSound();
// Shutdown: closes the sound library if it is still open. Output still running is closed
// first (FSOUND_Close), so no audio thread is left inside code being unloaded.
void ShutDownSound();

// One call into the sound library as the observer sees it: the export's name, up to
// three arguments (each a number, or a text when text is not null), and its result
// (hasResult 0 for FSOUND_Close, which has none).
struct SoundArgument {
    int number;
    const char *text;
};
struct SoundCall {
    const char *name;
    int argumentCount;
    SoundArgument arguments[3];
    int hasResult;
    int result;
};
// Called after every call into the sound library; nullptr for none.
void SetSoundCallObserver(void (*observer)(const SoundCall &call));
