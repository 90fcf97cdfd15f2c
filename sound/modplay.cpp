// modplay.cpp - the sound library: tracker modules decoded by libopenmpt, mixed and played through SDL audio.
//
// Threads: the main thread calls the exports; SDL's audio thread runs MixAudio, which
// renders every playing module. A module object is touched by the audio thread only while
// it is in the song table and playing, and the main thread changes the table and the
// playing flags only under SDL_LockAudioDevice. The master volume is an atomic value the
// mixer reads, so setting it never waits for the audio thread.
//
// Offline output (FSOUND_SetOffline before FSOUND_Init) opens no device and has no audio
// thread: the caller pulls the mix with FSOUND_RenderMix, which runs the very same mixer,
// so a volume change lands on the first sample rendered after it and ramps as it would live.
//
// The live output's clock (sound/heard_clock.h) is fed by the audio callback with the host
// time and the frames mixed so far, and read by the main thread (FSOUND_GetHeardMicros);
// a small mutex of its own keeps the two apart, held only for the arithmetic. Every
// position is counted in frames mixed since FSOUND_Init (MixedFrames): the heard position,
// a song's first frame, the write head. A device that went away (SDL then goes on calling
// the callback at the device's pace, its output thrown away) is seen by the callback, which
// then mixes nothing, so the music waits where it was; the next read of the clock closes it
// and opens the default device again, and the music and its clock go on from there.
//
// In the web page the live output is the page's AudioWorklet where the browser has one
// (modplay_web_output.cpp): the main thread runs the same mixer ahead of what is heard, and
// a song started there begins at the position heard now; SDL's emscripten audio otherwise.
#include "sound/modplay_exports.h"

#include <SDL.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

#include "sound/heard_clock.h"
#if defined(__EMSCRIPTEN__)
#include "sound/modplay_web_output.h"
#endif

#if defined(_WIN32)
#define MODPLAY_EXPORT extern "C" __declspec(dllexport)
#else
#define MODPLAY_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

constexpr int SongSlotCount = 16;           // handles 1..16
constexpr int BufferFrames = 1024;          // audio buffer, in sample frames
constexpr int ChunkFrames = 256;            // frames rendered per libopenmpt call
constexpr long MaxModuleBytes = 64L << 20;  // larger files are refused unread
constexpr float FullVolume = 256.0f;
// The gain follows the master volume by at most this much per sample frame: a full swing
// from 0 to 256 takes 10 ms at 44.1 kHz, so a change never clicks, and the slowest fade
// the program makes (1/256 per video frame) is followed exactly.
constexpr float GainStepPerMs = 1.0f / 10.0f;
// The limiter (LimitFrames): a frame is brought down to just below full scale, so that
// rounding never carries it past; the gain recovers with this time constant, and counts
// as back at 1 once this close to it (-0.0009 dB: far below hearing).
constexpr float LimiterCeiling = 0.999999f;
constexpr float LimiterReleaseMs = 150.0f;
constexpr float LimiterSnap = 0.0001f;

struct Song {
    openmpt_module *module;        // null: the slot is free
    bool playing;                  // rendered by the mixer
    int64_t startFrame;            // the mixed frame its first frame lies on; -1 before it plays
    float ahead[ChunkFrames * 2];  // the grid chunk read last from libopenmpt (ReadSong)
    int aheadAt, aheadEnd;         // the frames of it handed out, and read
    float gain;                    // current gain 0..1; touched by the mixer only
    std::atomic<int> volume;       // target master volume 0..256
};

SDL_AudioDeviceID Device = 0;  // the live output's device; 0 when offline or closed
bool OutputOpen = false;       // FSOUND_Init succeeded and FSOUND_Close was not called
bool OfflineChosen = false;    // FSOUND_SetOffline(1): the next FSOUND_Init opens no device
bool Offline = false;          // the open output is offline
int MixRate = 0;
float GainStep = 0.0f;
float LimiterGain = 1.0f;      // the limiter's gain now; 1 while the mix stays in full scale
float LimiterRecovery = 0.0f;  // share of the gap to 1 the gain recovers each sample frame
Song Songs[SongSlotCount];
std::atomic<long> ClippedSamples{0};
// Frames the mixer has made since FSOUND_Init: the write head. Changed by the mixer only
// (the audio thread, or FSOUND_RenderMix); read by the main thread under the mixer lock.
int64_t MixedFrames = 0;

// The live output's clock, between the audio callback and FSOUND_GetHeardMicros.
std::mutex ClockMutex;
HeardClock Clock;
SDL_AudioSpec DeviceWanted{};   // what the device was opened with, to open it again
int64_t LastReopenAttempt = 0;  // host time of the last try to open a lost device again
constexpr int64_t ReopenEveryMicros = 1000000;  // a lost device is tried again once a second

// The host's steady clock in microseconds (the clock's own time base, never handed out).
int64_t HostMicros() {
    static const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t counter = SDL_GetPerformanceCounter();
    return int64_t(counter / frequency * 1000000 + counter % frequency * 1000000 / frequency);
}

// A position in microseconds of output as the nearest frame at the mix rate (a position
// before the output's start is a negative frame). A frame lasts over 20 us, so the time of a
// frame rounded to the microsecond (the time of a slot of the 60 Hz timeline, say) comes back
// as that very frame.
int64_t MicrosToFrames(int64_t micros) {
    const int64_t size = micros < 0 ? -micros : micros;
    const int64_t frames = size / 1000000 * MixRate + (size % 1000000 * MixRate + 500000) / 1000000;
    return micros < 0 ? -frames : frames;
}

#if defined(__EMSCRIPTEN__)
bool WebLive = false;                      // the open output is the page's worklet
long long SongStartMicros[SongSlotCount];  // where each song's first frame lies, heard
#endif

// The song of a handle, or null when the handle names no loaded song.
Song *SongOf(int handle) {
    if (handle < 1 || handle > SongSlotCount) return nullptr;
    Song *song = &Songs[handle - 1];
    return song->module != nullptr ? song : nullptr;
}

// Keeps the audio thread out while the main thread changes a song (live output only).
void LockMixer() {
    if (Device != 0) SDL_LockAudioDevice(Device);
}
void UnlockMixer() {
    if (Device != 0) SDL_UnlockAudioDevice(Device);
}

// Reads a song's next frames (interleaved stereo) into out, silence past the end of a module
// that ends. libopenmpt is always asked for a whole chunk of ChunkFrames, on a grid counted
// from the song's start, and hands them out from there: the last bit of its float output can
// depend on where a read begins and ends, and so a song's frames come out the same whoever
// reads them (the mixer a video frame's worth at a time, a song put at its place in one go).
void ReadSong(Song *song, float *out, int64_t frames) {
    for (int64_t done = 0; done < frames;) {
        if (song->aheadAt == song->aheadEnd) {
            const size_t got = openmpt_module_read_interleaved_float_stereo(
                song->module, MixRate, ChunkFrames, song->ahead);
            for (size_t i = got * 2; i < size_t(ChunkFrames) * 2; ++i) song->ahead[i] = 0.0f;
            song->aheadAt = 0;
            song->aheadEnd = ChunkFrames;
        }
        const int64_t left = song->aheadEnd - song->aheadAt;
        const int64_t take = frames - done < left ? frames - done : left;
        std::copy(song->ahead + song->aheadAt * 2, song->ahead + (song->aheadAt + take) * 2,
                  out + done * 2);
        song->aheadAt += static_cast<int>(take);
        done += take;
    }
}

// Starts a song's reading over from its beginning.
void RewindSong(Song *song) {
    openmpt_module_set_position_order_row(song->module, 0, 0);
    song->aheadAt = song->aheadEnd = 0;
}

// Adds one module's next frames into the mix, ramping its gain toward its volume.
void MixSong(Song *song, float *mix, int frames) {
    float chunk[ChunkFrames * 2];
    const float target =
        static_cast<float>(song->volume.load(std::memory_order_relaxed)) / FullVolume;
    int done = 0;
    while (done < frames) {
        int want = frames - done < ChunkFrames ? frames - done : ChunkFrames;
        ReadSong(song, chunk, want);  // at the end of a module that does not repeat: silence
        float *out = mix + done * 2;
        for (int f = 0; f < want; ++f) {
            float gain = song->gain;
            if (gain < target)
                gain = gain + GainStep < target ? gain + GainStep : target;
            else if (gain > target)
                gain = gain - GainStep > target ? gain - GainStep : target;
            song->gain = gain;
            out[f * 2] += chunk[f * 2] * gain;
            out[f * 2 + 1] += chunk[f * 2 + 1] * gain;
        }
        done += want;
    }
}

// A song's next `frames` frames passed over, leaving it where reading them would: read and
// thrown away. On a live output a long way is crossed first by libopenmpt's seek, to a row
// start within SkipReadSeconds of the place (with the samples set playing where they would
// be there: seek.sync_samples), then read up to the frame: the mixer is held meanwhile, and
// reading minutes of a song would starve the device. The seek lands where libopenmpt reckons
// the row's time, which can be a sample or two a second away from where reading gets to
// when a tick is not a whole number of frames: nothing a listener hears, but the offline
// output (a film that must be a whole run's, sample for sample) reads all the way. So does
// a module that would loop on the way.
constexpr double SkipReadSeconds = 2.0;
void SkipSongFrames(Song *song, int64_t frames) {
    if (frames <= 0) return;
    // Where the song's reading stands: libopenmpt's position less what was read ahead.
    const double here = openmpt_module_get_position_seconds(song->module) -
                        double(song->aheadEnd - song->aheadAt) / MixRate;
    const double place = here + double(frames) / MixRate;
    if (!Offline && double(frames) / MixRate > 2 * SkipReadSeconds &&
        place < openmpt_module_get_duration_seconds(song->module)) {
        openmpt_module_ctl_set_boolean(song->module, "seek.sync_samples", 1);
        const double landed =
            openmpt_module_set_position_seconds(song->module, place - SkipReadSeconds);
        frames = static_cast<int64_t>(std::llround((place - landed) * MixRate));
        song->aheadAt = song->aheadEnd = 0;  // the grid starts again where the seek landed
    }
    float chunk[ChunkFrames * 2];
    for (int64_t left = frames; left > 0; left -= ChunkFrames)
        ReadSong(song, chunk, left < ChunkFrames ? left : ChunkFrames);
}

// Keeps a loud mix from clipping hard: a stereo-linked peak limiter that touches nothing
// while the mix stays within full scale. A sample frame whose louder channel would pass
// full scale lowers the gain at once, just enough to bring that frame to full scale (no
// look-ahead, so no delay); the gain then recovers toward 1 with a time constant of
// LimiterReleaseMs and is exactly 1 again once it is within LimiterSnap of it. A mix that
// never passes full scale leaves the gain at 1 and goes out sample for sample as mixed.
void LimitFrames(float *mix, int frames) {
    for (int f = 0; f < frames; ++f) {
        float *frame = mix + f * 2;
        const float peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
        if (peak * LimiterGain > 1.0f) LimiterGain = LimiterCeiling / peak;
        if (LimiterGain == 1.0f) continue;
        frame[0] *= LimiterGain;
        frame[1] *= LimiterGain;
        LimiterGain += (1.0f - LimiterGain) * LimiterRecovery;
        if (LimiterGain > 1.0f - LimiterSnap) LimiterGain = 1.0f;
    }
}

// Holds any sample still beyond full scale after the limiter (none, short of a rounding slip)
// at full scale, and counts it (reported on close).
void HoldAtFullScale(float *mix, int64_t frames) {
    long clipped = 0;
    for (int64_t i = 0; i < frames * 2; ++i) {
        if (mix[i] > 1.0f) {
            mix[i] = 1.0f;
            ++clipped;
        } else if (mix[i] < -1.0f) {
            mix[i] = -1.0f;
            ++clipped;
        }
    }
    if (clipped != 0) ClippedSamples.fetch_add(clipped, std::memory_order_relaxed);
}

// The mixer: float32 stereo at the mix rate. Every playing song is summed in float, the
// limiter keeps the sum within full scale, and any sample still beyond it (none, short of
// a rounding slip) is held at full scale and counted (reported on close).
void MixFrames(float *mix, int frames) {
    for (int i = 0; i < frames * 2; ++i) mix[i] = 0.0f;
    for (Song &song : Songs) {
        if (song.module == nullptr || !song.playing) continue;
        // A song put at a later frame (FSOUND_AlignSong) stays silent until it.
        const int64_t wait = song.startFrame - MixedFrames;
        if (wait <= 0)
            MixSong(&song, mix, frames);
        else if (wait < frames)
            MixSong(&song, mix + wait * 2, frames - static_cast<int>(wait));
    }
    MixedFrames += frames;
    LimitFrames(mix, frames);
    HoldAtFullScale(mix, frames);
}

#if defined(__EMSCRIPTEN__)
// The page's live mix (the worklet output). The mixer runs a lead ahead of the listener; so
// that a change made now (a volume, a song started or freed) is heard now and not a lead
// later, what is mixed and not yet played is kept: each playing song's frames as libopenmpt
// rendered them, its gain at each block's start, and the limiter's. A change mixes again from
// the first block the worklet has surely not taken yet (what is heard, the output's latency
// and a margin later) to the end of the mix, and the worklet plays the new frames in place of
// the old. libopenmpt renders nothing twice, so no module is ever rewound.
constexpr int LiveBlock = 128;  // frames; gains are kept at each block's start
struct LiveTrack {
    int64_t from = 0;          // ring frame of raw's first frame, a block's start
    std::vector<float> raw;    // stereo frames as rendered, from `from` to the mix's end
    std::vector<float> gains;  // the song's gain at each block's start
    int64_t silentUntil = 0;   // ring frame the song starts on: silence before it
};
LiveTrack Tracks[SongSlotCount];  // of the playing songs, by handle - 1
int64_t LiveFrom = 0;             // first ring frame kept, a block's start
int64_t LiveMixed = 0;            // ring frames mixed, a block's start
std::vector<float> LiveLimiter;   // the limiter's gain at each block's start from LiveFrom

int64_t BlockAfter(int64_t frame) { return (frame + LiveBlock - 1) / LiveBlock * LiveBlock; }

float RampGain(float gain, float target) {
    if (gain < target) return gain + GainStep < target ? gain + GainStep : target;
    if (gain > target) return gain - GainStep > target ? gain - GainStep : target;
    return gain;
}

// Renders a song's next frames onto its track (silence before the song's start and past the
// end of a module that ends). Nothing for a count of 0 or less.
void RenderTrack(Song *song, LiveTrack *track, int64_t frames) {
    if (frames <= 0) return;
    const size_t at = track->raw.size();
    track->raw.resize(at + size_t(frames) * 2);
    int64_t done = 0;
    const int64_t first = track->from + int64_t(at / 2);
    for (; done < frames && first + done < track->silentUntil; ++done) {
        track->raw[at + size_t(done) * 2] = 0.0f;
        track->raw[at + size_t(done) * 2 + 1] = 0.0f;
    }
    if (done < frames) ReadSong(song, track->raw.data() + at + size_t(done) * 2, frames - done);
}

// What MixFrames does, from the kept frames [from, LiveMixed) into out: each playing song's
// gain ramps from its kept gain at `from` toward its volume now, the limiter goes on from its
// kept gain there, and what is kept follows the new mix.
void MixKept(int64_t from, float *out) {
    const int64_t frames = LiveMixed - from;
    for (int64_t i = 0; i < frames * 2; ++i) out[i] = 0.0f;
    for (int i = 0; i < SongSlotCount; ++i) {
        Song &song = Songs[i];
        LiveTrack &track = Tracks[i];
        if (song.module == nullptr || !song.playing || track.gains.empty()) continue;
        const int64_t start = from > track.from ? from : track.from;
        const float target =
            static_cast<float>(song.volume.load(std::memory_order_relaxed)) / FullVolume;
        float gain = track.gains[size_t((start - track.from) / LiveBlock)];
        for (int64_t f = start; f < LiveMixed; ++f) {
            if ((f - track.from) % LiveBlock == 0)
                track.gains[size_t((f - track.from) / LiveBlock)] = gain;
            gain = RampGain(gain, target);
            const float *in = track.raw.data() + size_t(f - track.from) * 2;
            float *o = out + (f - from) * 2;
            o[0] += in[0] * gain;
            o[1] += in[1] * gain;
        }
        song.gain = gain;
    }
    LimiterGain = LiveLimiter[size_t((from - LiveFrom) / LiveBlock)];
    for (int64_t f = from; f < LiveMixed; f += LiveBlock) {
        LiveLimiter[size_t((f - LiveFrom) / LiveBlock)] = LimiterGain;
        LimitFrames(out + (f - from) * 2,
                    LiveMixed - f < LiveBlock ? int(LiveMixed - f) : LiveBlock);
    }
    HoldAtFullScale(out, frames);
}

// A change made now: mixes again what the worklet has not taken and hands it over.
void MixAgainFromNow() {
    int64_t from = BlockAfter(WebOutputReplaceableFrom());
    if (from < LiveFrom) from = LiveFrom;
    WebOutputNoteChange(from < LiveMixed ? from : LiveMixed);
    if (from >= LiveMixed) return;
    // Kept between changes: the fade makes one a frame, each the ring's unplayed length.
    static std::vector<float> out;
    out.resize(size_t(LiveMixed - from) * 2);
    MixKept(from, out.data());
    WebOutputReplace(from, out.data(), int(LiveMixed - from));
}

// Puts a song (at its beginning) so that its first frame lies at ring frame `start` (it may
// lie before the ring's start), or at the position heard now when `now` is set: on its track from the first block the worklet has not taken,
// its frames before that left out when the start lies before it (so that from there on it
// plays where it would had it started there), silence up to the start when it lies after.
// Without a running clock "now" is where the worklet stands.
void StartLiveSong(int handle, Song *song, int64_t start, bool now) {
    int64_t from = BlockAfter(WebOutputReplaceableFrom());
    if (from < LiveFrom) from = LiveFrom;
    if (from > LiveMixed) from = LiveMixed;
    if (now) {
        start = WebOutputHeardFrames();
        if (start < 0 || start > from) start = from;
    }
    LiveTrack &track = Tracks[handle - 1];
    track.raw.clear();
    track.silentUntil = 0;
    SkipSongFrames(song, from - start);  // the part the listener has passed already
    track.from = from;
    track.silentUntil = start;
    RenderTrack(song, &track, LiveMixed - from);
    track.gains.assign(size_t((LiveMixed - from) / LiveBlock), song->gain);
    SongStartMicros[handle - 1] = WebOutputMicrosOf(start);
    WebOutputNoteStart(start, from);
    MixAgainFromNow();
}

// A song started on the worklet output begins at the position heard when it was started,
// or where WebAlignSong put it: 1 with that position, 0 for a song not playing.
int WebSongStartMicros(int handle, long long *micros) {
    if (SongOf(handle) == nullptr || !SongOf(handle)->playing) return 0;
    if (micros != nullptr) *micros = SongStartMicros[handle - 1];
    return 1;
}

// FSOUND_AlignSong on the worklet output: the song starts over with its first frame at
// startMicros on the heard clock.
int WebAlignSong(int handle, long long startMicros) {
    Song *song = SongOf(handle);
    if (song == nullptr || !song->playing) return 0;
    RewindSong(song);
    song->gain = static_cast<float>(song->volume.load(std::memory_order_relaxed)) / FullVolume;
    StartLiveSong(handle, song, MicrosToFrames(startMicros), false);
    SongStartMicros[handle - 1] = startMicros;
    return 1;
}

void ResetLiveMix() {
    for (LiveTrack &track : Tracks) track = LiveTrack{};
    LiveFrom = LiveMixed = 0;
    LiveLimiter.clear();
}
#endif

// SDL's audio callback (live output): the clock learns what is handed over and when, then
// the mixer fills the buffer. A device that went away gets silence and the music waits.
void SDLCALL MixAudio(void *, Uint8 *stream, int length) {
    const int frames = length / static_cast<int>(2 * sizeof(float));
    if (SDL_GetAudioDeviceStatus(Device) == SDL_AUDIO_STOPPED) {
        std::fill(reinterpret_cast<float *>(stream), reinterpret_cast<float *>(stream) + frames * 2,
                  0.0f);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(ClockMutex);
        HeardClockCallback(&Clock, HostMicros(), MixedFrames, frames);
    }
    MixFrames(reinterpret_cast<float *>(stream), frames);
}

// Opens the default device with what FSOUND_Init asked for (Device) and starts it; false
// when it cannot. SDL opens it paused, so the callback first runs once Device is set.
bool OpenDevice() {
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts our float stereo to whatever the device takes, once.
    Device = SDL_OpenAudioDevice(nullptr, 0, &DeviceWanted, &have, 0);
    if (Device != 0) SDL_PauseAudioDevice(Device, 0);
    return Device != 0;
}

// A live device that went away is closed and the default device opened in its place, at
// most once a second while it fails. False while there is no device.
bool KeepDevice() {
    if (Device != 0 && SDL_GetAudioDeviceStatus(Device) != SDL_AUDIO_STOPPED) return true;
    const int64_t now = HostMicros();
    if (Device == 0 && now - LastReopenAttempt < ReopenEveryMicros) return false;
    LastReopenAttempt = now;
    if (Device != 0) SDL_CloseAudioDevice(Device);  // its thread ends here
    Device = 0;
    {
        std::lock_guard<std::mutex> hold(ClockMutex);
        HeardClockNewDevice(&Clock);
    }
    return OpenDevice();
}

// Reads a whole file; false when it cannot be read or is empty or too large.
bool ReadWholeFile(const char *name, std::vector<uint8_t> *bytes) {
    SDL_RWops *file = SDL_RWFromFile(name, "rb");
    if (file == nullptr) return false;
    Sint64 size = SDL_RWsize(file);
    bool ok = size > 0 && size <= MaxModuleBytes;
    if (ok) {
        bytes->resize(static_cast<size_t>(size));
        ok = SDL_RWread(file, bytes->data(), 1, bytes->size()) == bytes->size();
    }
    SDL_RWclose(file);
    return ok;
}

// Takes a song out of the table (under the mixer lock) and destroys its module.
void DestroySong(Song *song) {
    LockMixer();
    openmpt_module *module = song->module;
    song->module = nullptr;
    song->playing = false;
    UnlockMixer();
    openmpt_module_destroy(module);
}

}  // namespace

// Opens the audio output: float32 stereo at mixrate, a buffer of at most 1,024 frames.
// The channel count and flags are accepted for the caller's sake; modules are mixed in
// software whatever their channel count. 0 when the output cannot be opened. After
// FSOUND_SetOffline(1) no device is opened: the mix is pulled with FSOUND_RenderMix.
MODPLAY_EXPORT int FSOUND_Init(int mixrate, int channels, int flags) {
    (void)channels;
    (void)flags;
    if (OutputOpen) return 0;  // already open: close it first
    if (mixrate < 8000 || mixrate > 192000) return 0;
    MixedFrames = 0;
    StartHeardClock(&Clock, mixrate);
    LimiterGain = 1.0f;
    LimiterRecovery = 1.0f - std::exp(-1000.0f / (LimiterReleaseMs * static_cast<float>(mixrate)));
    if (OfflineChosen) {
        MixRate = mixrate;
        GainStep = GainStepPerMs * 1000.0f / static_cast<float>(mixrate);
        ClippedSamples.store(0);
        Offline = true;
        OutputOpen = true;
        return 1;
    }
#if defined(__EMSCRIPTEN__)
    if (const int rate = WebOutputOpen(); rate > 0) {
        MixRate = rate;
        GainStep = GainStepPerMs * 1000.0f / static_cast<float>(rate);
        LimiterRecovery = 1.0f - std::exp(-1000.0f / (LimiterReleaseMs * static_cast<float>(rate)));
        ClippedSamples.store(0);
        Offline = false;
        WebLive = true;
        ResetLiveMix();
        OutputOpen = true;
        return 1;
    }
    WebOutputUseFallback();
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    DeviceWanted = SDL_AudioSpec{};
    DeviceWanted.freq = mixrate;
    DeviceWanted.format = AUDIO_F32SYS;
    DeviceWanted.channels = 2;
    DeviceWanted.samples = BufferFrames;
    DeviceWanted.callback = MixAudio;
    MixRate = mixrate;
    GainStep = GainStepPerMs * 1000.0f / static_cast<float>(mixrate);
    ClippedSamples.store(0);
    Offline = false;
    if (!OpenDevice()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    OutputOpen = true;
    return 1;
}

// Loads a module file (any format libopenmpt reads: MOD, XM, S3M, IT, ...); it repeats
// forever once played. 0 when the output is not open, the file cannot be read or is not a
// module, or every handle is in use.
MODPLAY_EXPORT int FMUSIC_LoadSong(const char *name) {
    if (!OutputOpen || name == nullptr || name[0] == '\0') return 0;
    int free = 0;
    while (free < SongSlotCount && Songs[free].module != nullptr) ++free;
    if (free == SongSlotCount) return 0;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(name, &bytes)) return 0;
    int error = 0;
    const char *message = nullptr;
    openmpt_module *module = openmpt_module_create_from_memory2(
        bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
        nullptr, &error, &message, nullptr);
    if (message != nullptr) openmpt_free_string(message);
    if (module == nullptr) return 0;
    openmpt_module_set_repeat_count(module, -1);
    Song *song = &Songs[free];
    song->playing = false;
    song->startFrame = -1;
    song->aheadAt = song->aheadEnd = 0;
    song->gain = 1.0f;
    song->volume.store(256);  // full volume until told otherwise
    LockMixer();
    song->module = module;
    UnlockMixer();
    return free + 1;
}

// Starts (or restarts from the beginning) a loaded song. 0 for an unknown handle.
MODPLAY_EXPORT int FMUSIC_PlaySong(int handle) {
    Song *song = SongOf(handle);
    if (song == nullptr) return 0;
    LockMixer();
    RewindSong(song);
    // Start at the volume set so far; later changes ramp from there.
    song->gain = static_cast<float>(song->volume.load(std::memory_order_relaxed)) / FullVolume;
    song->playing = true;
    song->startFrame = MixedFrames;  // the next frame the mixer makes
#if defined(__EMSCRIPTEN__)
    if (WebLive) StartLiveSong(handle, song, 0, true);
#endif
    UnlockMixer();
    return 1;
}

// Master volume 0..256 (values outside are held at the nearest end); the mixer ramps to it.
MODPLAY_EXPORT int FMUSIC_SetMasterVolume(int handle, int volume) {
    Song *song = SongOf(handle);
    if (song == nullptr) return 0;
    if (volume < 0) volume = 0;
    if (volume > 256) volume = 256;
    song->volume.store(volume, std::memory_order_relaxed);
#if defined(__EMSCRIPTEN__)
    if (WebLive) MixAgainFromNow();
#endif
    return 1;
}

// Stops and frees a song; its handle becomes free. 0 for an unknown handle.
MODPLAY_EXPORT int FMUSIC_FreeSong(int handle) {
    Song *song = SongOf(handle);
    if (song == nullptr) return 0;
    DestroySong(song);
#if defined(__EMSCRIPTEN__)
    if (WebLive) {
        Tracks[handle - 1] = LiveTrack{};
        MixAgainFromNow();
    }
#endif
    return 1;
}

// Frees every song and closes the output. Harmless when nothing is open.
MODPLAY_EXPORT void FSOUND_Close(void) {
    if (!OutputOpen) return;
    for (Song &song : Songs) {
        if (song.module != nullptr) DestroySong(&song);
    }
    if (!Offline) {
        if (Device != 0) SDL_CloseAudioDevice(Device);
        Device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
#if defined(__EMSCRIPTEN__)
    if (WebLive) WebOutputClose();
    WebLive = false;
    ResetLiveMix();
#endif
    OutputOpen = false;
    Offline = false;
    long clipped = ClippedSamples.exchange(0);
    if (clipped != 0) std::fprintf(stderr, "modplay: %ld samples held at full scale\n", clipped);
}

// Chooses the kind of output the next FSOUND_Init opens: 1 offline (no device), 0 live.
// 0 (and nothing changed) while an output is open.
MODPLAY_EXPORT int FSOUND_SetOffline(int offline) {
    if (OutputOpen) return 0;
    OfflineChosen = offline != 0;
    return 1;
}

// Offline output: mixes the next frames sample frames (float32 stereo, interleaved, at the
// mix rate given to FSOUND_Init) into stereo, exactly as the live output would play them.
// The number of frames written; 0 when no offline output is open or the arguments are bad.
MODPLAY_EXPORT int FSOUND_RenderMix(float *stereo, int frames) {
    if (!OutputOpen || !Offline || stereo == nullptr || frames <= 0) return 0;
    MixFrames(stereo, frames);
    return frames;
}

#if defined(__EMSCRIPTEN__)
// The next frames of the live mix (a whole number of blocks), kept until played.
void MixLiveFrames(float *stereo, int frames) {
    const int64_t from = LiveMixed;
    for (int i = 0; i < SongSlotCount; ++i) {
        Song &song = Songs[i];
        LiveTrack &track = Tracks[i];
        if (song.module == nullptr || !song.playing) continue;
        if (track.gains.empty() && track.raw.empty()) track.from = from;
        RenderTrack(&song, &track, frames);
        track.gains.push_back(song.gain);
        track.gains.resize(track.gains.size() + size_t(frames / LiveBlock) - 1);
    }
    LiveLimiter.push_back(LimiterGain);
    LiveLimiter.resize(LiveLimiter.size() + size_t(frames / LiveBlock) - 1);
    LiveMixed += frames;
    MixKept(from, stereo);
}

// What the worklet has played is gone for good: kept no more.
void ForgetLiveBefore(int64_t played) {
    int64_t from = played / LiveBlock * LiveBlock;
    if (from > LiveMixed) from = LiveMixed;
    if (from <= LiveFrom) return;
    for (LiveTrack &track : Tracks) {
        if (track.from >= from) continue;
        const int64_t drop = from - track.from;
        if (track.raw.size() < size_t(drop) * 2) {
            track.raw.clear();
            track.gains.clear();
        } else {
            track.raw.erase(track.raw.begin(), track.raw.begin() + drop * 2);
            track.gains.erase(track.gains.begin(), track.gains.begin() + drop / LiveBlock);
        }
        track.from = from;
    }
    LiveLimiter.erase(LiveLimiter.begin(), LiveLimiter.begin() + (from - LiveFrom) / LiveBlock);
    LiveFrom = from;
}

#endif

// The position heard now on the live output (modplay_exports.h). A device that went away is
// opened again first; while none can be, 0.
MODPLAY_EXPORT int FSOUND_GetHeardMicros(long long *micros) {
#if defined(__EMSCRIPTEN__)
    if (WebLive) return WebOutputHeardMicros(micros);
#endif
    if (!OutputOpen || Offline || micros == nullptr || !KeepDevice()) return 0;
    std::lock_guard<std::mutex> hold(ClockMutex);
    *micros = ReadHeardClock(&Clock, HostMicros());
    return 1;
}

// Where a song's first frame lies, in microseconds of output (modplay_exports.h).
MODPLAY_EXPORT int FSOUND_GetSongStartMicros(int handle, long long *micros) {
#if defined(__EMSCRIPTEN__)
    if (WebLive) return WebSongStartMicros(handle, micros);
#endif
    Song *song = SongOf(handle);
    if (song == nullptr || !song->playing || micros == nullptr) return 0;
    *micros = HeardFramesToMicros(Clock, song->startFrame);
    return 1;
}

// Starts a playing song over as if its first frame lay at startMicros (modplay_exports.h):
// the frames the write head is already past are rendered and thrown away, exact to the
// frame; a later start leaves the song silent until it.
MODPLAY_EXPORT int FSOUND_AlignSong(int handle, long long startMicros) {
#if defined(__EMSCRIPTEN__)
    if (WebLive) return WebAlignSong(handle, startMicros);
#endif
    Song *song = SongOf(handle);
    if (song == nullptr || !song->playing) return 0;
    const int64_t start = MicrosToFrames(startMicros);
    LockMixer();
    RewindSong(song);
    song->gain = static_cast<float>(song->volume.load(std::memory_order_relaxed)) / FullVolume;
    SkipSongFrames(song, MixedFrames - start);
    song->startFrame = start;
    UnlockMixer();
    return 1;
}
