// mixer.h - the sound library's mixer: the songs, their volumes and gain ramps, the limiter,
// the chunk grid, in plain C++ for every output (sound/sound_output.h hands the mix on).
//
// Every position is a frame of the mix since MixerStart: the write head (MixerHead) is the
// next frame MixFrames makes; a song's first frame, a volume change's first frame and the
// outputs' heard positions are counted the same way. The mixer knows no thread: the caller
// keeps an output's audio thread out while it changes the songs (the output's Lock).
//
// An output that hands the mix over ahead of what is heard and may still replace it (the
// page's worklet) starts the mixer keeping: what was mixed and not yet played is kept (each
// playing song's frames as libopenmpt rendered them, and the gains at each block's start),
// so that MixerRewind can put the write head back on a block's start and the next MixFrames
// mix those frames again with what changed since; libopenmpt renders nothing twice.
#pragma once

#include <cstddef>
#include <cstdint>

struct openmpt_module;

inline constexpr int SongSlotCount = 16;    // handles 1..16
inline constexpr int MixBlockFrames = 128;  // a kept mix is mixed again from a block's start
inline constexpr int FullVolume = 256;      // the master volume of a song at full gain
inline constexpr int64_t MixerNoFrame = INT64_MIN;  // a change with no frame of its own: the head

// A new mix at `rate` frames a second, no song, the write head at 0. `exactSkips`: a song
// put far before the head is read all the way (the film), not crossed by libopenmpt's seek.
// `keep`: what is mixed is kept until MixerForgetBefore (see above).
void MixerStart(int rate, bool exactSkips, bool keep);
// Frees every song; samples held at full scale since MixerStart, to report.
long MixerStop();
int MixerRate();
int64_t MixerHead();

// A position in microseconds of output as the nearest frame (a negative position: a frame
// before the start), and a frame as microseconds (rounded down), whole seconds apart so that
// no product overflows in a long run.
int64_t MicrosToFrames(int64_t micros);
int64_t FramesToMicros(int64_t frames);
// The first block's start at or after a frame.
int64_t BlockAfter(int64_t frame);

// A module read from memory, repeating forever; null when the bytes are no module.
openmpt_module *MakeModule(const void *bytes, size_t size);
// Has libopenmpt build its resampling and Amiga filter tables, which it builds once, as the
// first module is read, otherwise (tens of milliseconds in the page: a task of their own
// there). The tables are the same whenever they are built; no module is kept.
void PrepareModuleTables();
// The module put in a free slot: its handle, at full volume, not playing; 0 (the module
// destroyed) when every slot is taken.
int MixerAddSong(openmpt_module *module);
// Whether a handle names a loaded song, and one that plays.
bool MixerSongLoaded(int handle);
bool MixerSongPlaying(int handle);
// Destroys a song's module and frees its handle.
void MixerFreeSong(int handle);
// Starts a loaded song over as if its first frame lay on `start`, at the volume asked last:
// the frames the head is past are read and thrown away, a later start is silent until it.
void MixerPlaySong(int handle, int64_t start);
// The frame a playing song's first frame lies on.
int64_t MixerSongStart(int handle);
// The song's master volume (0..256) from frame `at` on (the head when it is behind it);
// its gain ramps there from where it stands. A change supersedes the ones asked for at or
// after its frame.
void MixerSetVolume(int handle, int volume, int64_t at);

// Mixes the next frames (float32 stereo, interleaved) and moves the head past them.
// Keeping, the head stands on a block's start and `frames` is a whole number of blocks.
void MixFrames(float *stereo, int frames);

// Keeping: the head put back to the start of the block `at` lies in, never before what
// MixerForgetBefore forgot nor before a song's last start or end, nor past the head; the
// frame it stands on. Not keeping, the head stays. Either way the frame it stands on.
int64_t MixerRewind(int64_t at);
// Keeping: the frames before this one (down to a block's start) are played, kept no more.
void MixerForgetBefore(int64_t frame);
