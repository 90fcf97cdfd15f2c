// modplay.cpp - the sound library's exports (sound/modplay_exports.h): tracker modules
// decoded by libopenmpt and mixed (sound/mixer.h) into one of its outputs
// (sound/sound_output.h: the SDL device, the offline output, the page's AudioWorklet).
//
// Every change of the mix (a song played, put, freed, a volume) is made between the
// output's Lock and Unlock, on the first frame the output still lets it land on or, for a
// volume given its frame (FSOUND_SetNextChangeMicros), on that frame when it is later; an
// output that had mixed ahead past that frame (the worklet) is handed the frames mixed again.
#include "sound/modplay_exports.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sound/mixer.h"
#include "sound/sound_output.h"

#if defined(_WIN32)
#define MODPLAY_EXPORT extern "C" __declspec(dllexport)
#else
#define MODPLAY_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

constexpr long MaxModuleBytes = 64L << 20;  // larger files are refused unread

bool OfflineChosen = false;           // FSOUND_SetOffline(1): the next FSOUND_Init opens no device
const SoundOutput *Output = nullptr;  // the open output; null when none is
bool NextChangeFrameSet = false;      // FSOUND_SetNextChangeMicros gave the next change a frame
int64_t NextChangeFrame = 0;
LateChanges Late;

OutputKind Kind() { return Output != nullptr ? Output->kind : OutputKind::None; }

// A change of the mix under way: where it lands, and the frames mixed before it that are
// mixed again when it is made.
struct Change {
    int64_t changeable;  // the first frame the output let it land on
    int64_t at;          // the frame it lands on
    int64_t from;        // the head went back to here (a block's start) ...
    int64_t end;         // ... from here
};

// Starts a change that would land on `wanted` (MixerNoFrame: as soon as it can): at the
// output's first changeable frame, or later when it asks for a later one.
Change BeginChange(int64_t wanted) {
    if (Output->Lock) Output->Lock();
    const int64_t changeable = Output->FirstChangeable ? Output->FirstChangeable() : MixerHead();
    Change change{changeable, std::max(wanted, changeable), 0, MixerHead()};
    change.from = MixerRewind(change.at);
    change.at = std::max(change.at, change.from);
    return change;
}

// Ends a change: what was mixed again is handed to the output in place of what it had.
void EndChange(const Change &change) {
    if (change.from < change.end && Output->Replace) {
        // Kept between changes: the fade makes one a frame, each the ring's unplayed length.
        static std::vector<float> again;
        again.resize(size_t(change.end - change.from) * 2);
        MixFrames(again.data(), int(change.end - change.from));
        Output->Replace(change.from, again.data(), int(change.end - change.from));
    }
    if (Output->Unlock) Output->Unlock();
}

// A volume change landed on `at`: how late (negative: early), against the frame it asked for
// or, without one, the position heard now; and where it would have landed without its frame.
void CountLate(int64_t at, bool framed, int64_t asked, int64_t changeable) {
    long long heard = 0;
    if (!framed) {
        if (!Output->HeardMicros || Output->HeardMicros(&heard) == 0) return;
        asked = MicrosToFrames(heard);
    }
    const double ms = double(at - asked) * 1000.0 / MixerRate();
    const double unframedMs = double(changeable - asked) * 1000.0 / MixerRate();
    if (Late.count == 0) {
        Late.minMs = Late.maxMs = ms;
        Late.unframedMinMs = Late.unframedMaxMs = unframedMs;
    }
    ++Late.count;
    Late.sumMs += ms;
    Late.minMs = std::min(Late.minMs, ms);
    Late.maxMs = std::max(Late.maxMs, ms);
    Late.lastMs = ms;
    Late.unframedSumMs += unframedMs;
    Late.unframedMinMs = std::min(Late.unframedMinMs, unframedMs);
    Late.unframedMaxMs = std::max(Late.unframedMaxMs, unframedMs);
    if (framed) ++Late.framed;
}

// Reads a whole file; false when it cannot be read or is empty or too large.
bool ReadWholeFile(const char *name, std::vector<char> *bytes) {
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

}  // namespace

const LateChanges &VolumeChangesLate() { return Late; }

// Opens the audio output: float32 stereo at mixrate, a buffer of at most 1,024 frames.
// The channel count and flags are accepted for the caller's sake; modules are mixed in
// software whatever their channel count. 0 when the output cannot be opened. After
// FSOUND_SetOffline(1) no device is opened: the mix is pulled with FSOUND_RenderMix. In the
// page the output is its AudioWorklet where the browser has one, else SDL's audio.
MODPLAY_EXPORT int FSOUND_Init(int mixrate, int channels, int flags) {
    (void)channels;
    (void)flags;
    if (Output != nullptr) return 0;  // already open: close it first
    if (mixrate < 8000 || mixrate > 192000) return 0;
    std::vector<const SoundOutput *> choices;
    if (OfflineChosen) {
        choices.push_back(&OfflineOutput());
    } else {
#if defined(__EMSCRIPTEN__)
        choices.push_back(&WorkletOutput());
#endif
        choices.push_back(&DeviceOutput());
    }
    for (const SoundOutput *output : choices) {
        if (output->Open == nullptr) continue;
        // The mixer runs before the output opens (a device may call back at once), at the
        // output's rate once it says (the page's audio context has its own).
        MixerStart(mixrate, output->kind == OutputKind::Offline,
                   output->kind == OutputKind::Worklet);
        const int rate = output->Open(mixrate);
        if (rate <= 0) continue;
        if (rate != mixrate)
            MixerStart(rate, output->kind == OutputKind::Offline,
                       output->kind == OutputKind::Worklet);
        Output = output;
        NextChangeFrameSet = false;
        Late = LateChanges{};
        return 1;
    }
    MixerStop();
    return 0;
}

// Loads a module file (any format libopenmpt reads: MOD, XM, S3M, IT, ...); it repeats
// forever once played. 0 when the output is not open, the file cannot be read or is not a
// module, or every handle is in use.
MODPLAY_EXPORT int FMUSIC_LoadSong(const char *name) {
    if (Output == nullptr || name == nullptr || name[0] == '\0') return 0;
    int loaded = 0;
    for (int handle = 1; handle <= SongSlotCount; ++handle) loaded += MixerSongLoaded(handle);
    if (loaded == SongSlotCount) return 0;
    std::vector<char> bytes;
    if (!ReadWholeFile(name, &bytes)) return 0;
    openmpt_module *module = MakeModule(bytes.data(), bytes.size());
    if (module == nullptr) return 0;
    if (Output->Lock) Output->Lock();
    const int handle = MixerAddSong(module);
    if (Output->Unlock) Output->Unlock();
    return handle;
}

// Starts (or restarts from the beginning) a loaded song. 0 for an unknown handle.
MODPLAY_EXPORT int FMUSIC_PlaySong(int handle) {
    if (Output == nullptr || !MixerSongLoaded(handle)) return 0;
    const Change change = BeginChange(MixerNoFrame);
    int64_t start = change.at;  // the next frame the mixer makes
    if (Output->SongStartNow) start = Output->SongStartNow(change.at);
    MixerPlaySong(handle, start);
    EndChange(change);
    return 1;
}

// Master volume 0..256 (values outside are held at the nearest end); the mixer ramps to it
// from the frame FSOUND_SetNextChangeMicros gave, or the first it can.
MODPLAY_EXPORT int FMUSIC_SetMasterVolume(int handle, int volume) {
    if (Output == nullptr || !MixerSongLoaded(handle)) return 0;
    volume = std::clamp(volume, 0, FullVolume);
    const bool framed = NextChangeFrameSet;
    const int64_t asked = framed ? NextChangeFrame : MixerNoFrame;
    NextChangeFrameSet = false;
    const Change change = BeginChange(asked);
    MixerSetVolume(handle, volume, change.at);
    EndChange(change);
    CountLate(change.at, framed, asked, std::max(change.changeable, change.from));
    return 1;
}

// Stops and frees a song; its handle becomes free. 0 for an unknown handle.
MODPLAY_EXPORT int FMUSIC_FreeSong(int handle) {
    if (Output == nullptr || !MixerSongLoaded(handle)) return 0;
    const Change change = BeginChange(MixerNoFrame);
    MixerFreeSong(handle);
    EndChange(change);
    return 1;
}

// Frees every song and closes the output. Harmless when nothing is open. With
// VELK_SOUND_FIGURES set, says how late the volume changes landed.
MODPLAY_EXPORT void FSOUND_Close(void) {
    if (Output == nullptr) return;
    if (Output->Lock) Output->Lock();
    const long clipped = MixerStop();
    if (Output->Unlock) Output->Unlock();
    if (Output->Close) Output->Close();
    Output = nullptr;
    if (clipped != 0) std::fprintf(stderr, "modplay: %ld samples held at full scale\n", clipped);
    if (std::getenv("VELK_SOUND_FIGURES") != nullptr && Late.count > 0)
        std::fprintf(stderr,
                     "modplay: %ld volume changes (%ld with their frame) landed %.1f ms after it "
                     "on average, from %.1f to %.1f; without their frame %.1f, from %.1f to "
                     "%.1f\n",
                     Late.count, Late.framed, Late.sumMs / double(Late.count), Late.minMs,
                     Late.maxMs, Late.unframedSumMs / double(Late.count), Late.unframedMinMs,
                     Late.unframedMaxMs);
}

// Chooses the kind of output the next FSOUND_Init opens: 1 offline (no device), 0 live.
// 0 (and nothing changed) while an output is open.
MODPLAY_EXPORT int FSOUND_SetOffline(int offline) {
    if (Output != nullptr) return 0;
    OfflineChosen = offline != 0;
    return 1;
}

// Offline output: mixes the next frames sample frames (float32 stereo, interleaved, at the
// mix rate given to FSOUND_Init) into stereo, exactly as the live output would play them.
// The number of frames written; 0 when no offline output is open or the arguments are bad.
MODPLAY_EXPORT int FSOUND_RenderMix(float *stereo, int frames) {
    if (Kind() != OutputKind::Offline || stereo == nullptr || frames <= 0) return 0;
    MixFrames(stereo, frames);
    return frames;
}

// The position heard now on the live output (modplay_exports.h): a read, nothing more.
MODPLAY_EXPORT int FSOUND_GetHeardMicros(long long *micros) {
    if (Output == nullptr || micros == nullptr || Output->HeardMicros == nullptr) return 0;
    return Output->HeardMicros(micros);
}

// The explicit step that keeps the live output going (modplay_exports.h).
MODPLAY_EXPORT void FSOUND_KeepOutput(void) {
    if (Output != nullptr && Output->Keep != nullptr) Output->Keep();
}

// The frame the next volume change starts on (modplay_exports.h).
MODPLAY_EXPORT int FSOUND_SetNextChangeMicros(long long micros) {
    if (Output == nullptr) return 0;
    NextChangeFrameSet = true;
    NextChangeFrame = MicrosToFrames(micros);
    return 1;
}

// Where a song's first frame lies, in microseconds of output (modplay_exports.h).
MODPLAY_EXPORT int FSOUND_GetSongStartMicros(int handle, long long *micros) {
    if (Output == nullptr || !MixerSongPlaying(handle) || micros == nullptr) return 0;
    *micros = FramesToMicros(MixerSongStart(handle));
    return 1;
}

// Starts a playing song over as if its first frame lay at startMicros (modplay_exports.h):
// the frames the write head is already past are rendered and thrown away, exact to the
// frame; a later start leaves the song silent until it.
MODPLAY_EXPORT int FSOUND_AlignSong(int handle, long long startMicros) {
    if (Output == nullptr || !MixerSongPlaying(handle)) return 0;
    const Change change = BeginChange(MixerNoFrame);
    MixerPlaySong(handle, MicrosToFrames(startMicros));
    EndChange(change);
    return 1;
}
