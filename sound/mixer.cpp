// mixer.cpp - the sound library's mixer: songs read on their chunk grid, summed with their
// gain ramps in float, limited, held at full scale; and the kept mix an output may replace.
#include "sound/mixer.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int ChunkFrames = 256;  // frames rendered per libopenmpt call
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
// A song put this far before the head is crossed by libopenmpt's seek (SkipSongFrames) to a
// row start SkipReadSeconds before its place, and read from there.
constexpr double SkipReadSeconds = 2.0;
constexpr double SkipSeekAbove = 2 * SkipReadSeconds;

struct VolumeChange {
    int64_t frame;  // the first frame mixed at the new volume
    float target;   // 0..1
};

struct Song {
    openmpt_module *module = nullptr;   // null: the slot is free
    bool playing = false;               // rendered by the mixer
    int64_t startFrame = -1;            // the mix frame its first frame lies on
    float ahead[ChunkFrames * 2] = {};  // the grid chunk read last from libopenmpt (ReadSong)
    int aheadAt = 0, aheadEnd = 0;      // the frames of it handed out, and read
    float gain = 1.0f;                  // current gain 0..1
    float target = 1.0f;                // the volume the gain ramps toward now
    int volume = FullVolume;            // the volume asked for last
    std::vector<VolumeChange> changes;  // asked for, from `applied` on still to come
    size_t applied = 0;
    // Keeping: the song's frames as read, for mix frames keptFrom on (up to where its
    // reading stands).
    int64_t keptFrom = 0;
    std::vector<float> kept;
};

// The mixer's state at a block's start, kept to mix again from there.
struct BlockState {
    float limiter;
    float gain[SongSlotCount];
    float target[SongSlotCount];
};

int Rate = 0;
bool ExactSkips = false;
bool Keeping = false;
float GainStep = 0.0f;
float LimiterGain = 1.0f;      // the limiter's gain now; 1 while the mix stays in full scale
float LimiterRecovery = 0.0f;  // share of the gap to 1 the gain recovers each sample frame
Song Songs[SongSlotCount];
std::atomic<long> ClippedSamples{0};
int64_t Head = 0;                // the next frame MixFrames makes
int64_t KeptFrom = 0;            // keeping: the first frame still kept, a block's start
int64_t RewindFloor = 0;         // keeping: no rewind before this (a song's start or end)
std::vector<BlockState> Blocks;  // keeping: at each block's start from KeptFrom

Song *SongOf(int handle) {
    if (handle < 1 || handle > SongSlotCount) return nullptr;
    Song *song = &Songs[handle - 1];
    return song->module != nullptr ? song : nullptr;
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
                song->module, Rate, ChunkFrames, song->ahead);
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

// The song's frames for mix frames [at, at + frames): kept ones as kept, the rest read (and
// kept, when keeping).
void SongFramesAt(Song *song, int64_t at, float *out, int64_t frames) {
    if (!Keeping) {
        ReadSong(song, out, frames);
        return;
    }
    if (song->kept.empty()) song->keptFrom = at;
    const int64_t keptEnd = song->keptFrom + int64_t(song->kept.size() / 2);
    int64_t done = 0;
    if (at >= song->keptFrom && at < keptEnd) {
        done = std::min(frames, keptEnd - at);
        const float *from = song->kept.data() + (at - song->keptFrom) * 2;
        std::copy(from, from + done * 2, out);
    }
    if (done < frames) {
        ReadSong(song, out + done * 2, frames - done);
        song->kept.insert(song->kept.end(), out + done * 2, out + frames * 2);
    }
}

// Starts a song's reading over from its beginning.
void RewindSong(Song *song) {
    openmpt_module_set_position_order_row(song->module, 0, 0);
    song->aheadAt = song->aheadEnd = 0;
    song->kept.clear();
}

float RampGain(float gain, float target) {
    if (gain < target) return gain + GainStep < target ? gain + GainStep : target;
    if (gain > target) return gain - GainStep > target ? gain - GainStep : target;
    return gain;
}

// Adds a song's frames for mix frames [at, at + frames) into the mix, its gain ramping toward
// its volume, each change taking over on its own frame.
void MixSong(Song *song, float *mix, int64_t at, int frames) {
    float chunk[ChunkFrames * 2];
    int done = 0;
    while (done < frames) {
        const int want = frames - done < ChunkFrames ? frames - done : ChunkFrames;
        SongFramesAt(song, at + done, chunk, want);  // at the end of a module that ends: silence
        float *out = mix + done * 2;
        for (int f = 0; f < want;) {
            while (song->applied < song->changes.size() &&
                   song->changes[song->applied].frame <= at + done + f)
                song->target = song->changes[song->applied++].target;
            int until = want;
            if (song->applied < song->changes.size())
                until =
                    int(std::min<int64_t>(want, song->changes[song->applied].frame - at - done));
            const float target = song->target;
            float gain = song->gain;
            for (; f < until; ++f) {
                gain = RampGain(gain, target);
                out[f * 2] += chunk[f * 2] * gain;
                out[f * 2 + 1] += chunk[f * 2 + 1] * gain;
            }
            song->gain = gain;
        }
        done += want;
    }
    if (!Keeping) {
        song->changes.erase(song->changes.begin(),
                            song->changes.begin() + static_cast<long>(song->applied));
        song->applied = 0;
    }
}

// A song's next `frames` frames passed over, leaving it where reading them would: read and
// thrown away. Unless skips are exact, a long way is crossed first by libopenmpt's seek, to a
// row start within SkipReadSeconds of the place (with the samples set playing where they
// would be there: seek.sync_samples), then read up to the frame: the output is held
// meanwhile, and reading minutes of a song would starve a device. The seek lands where
// libopenmpt reckons the row's time, which can be a sample or two a second away from where
// reading gets to when a tick is not a whole number of frames: nothing a listener hears, but
// the film (a whole run's, sample for sample) reads all the way. So does a module that would
// loop on the way.
void SkipSongFrames(Song *song, int64_t frames) {
    if (frames <= 0) return;
    // Where the song's reading stands: libopenmpt's position less what was read ahead.
    const double here = openmpt_module_get_position_seconds(song->module) -
                        double(song->aheadEnd - song->aheadAt) / Rate;
    const double place = here + double(frames) / Rate;
    if (!ExactSkips && double(frames) / Rate > SkipSeekAbove &&
        place < openmpt_module_get_duration_seconds(song->module)) {
        openmpt_module_ctl_set_boolean(song->module, "seek.sync_samples", 1);
        const double landed =
            openmpt_module_set_position_seconds(song->module, place - SkipReadSeconds);
        frames = static_cast<int64_t>(std::llround((place - landed) * Rate));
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

// Every playing song summed in float for the next frames, the limiter over the sum.
void MixRun(float *mix, int frames) {
    for (int i = 0; i < frames * 2; ++i) mix[i] = 0.0f;
    for (Song &song : Songs) {
        if (song.module == nullptr || !song.playing) continue;
        // A song put at a later frame stays silent until it.
        const int64_t wait = song.startFrame - Head;
        if (wait <= 0)
            MixSong(&song, mix, Head, frames);
        else if (wait < frames)
            MixSong(&song, mix + wait * 2, song.startFrame, frames - static_cast<int>(wait));
    }
    Head += frames;
    LimitFrames(mix, frames);
}

// Keeping: the state at the head, a block's start, kept for a rewind to it.
void KeepBlockState() {
    const size_t at = size_t((Head - KeptFrom) / MixBlockFrames);
    if (Blocks.size() <= at) Blocks.resize(at + 1);
    BlockState &state = Blocks[at];
    state.limiter = LimiterGain;
    for (int i = 0; i < SongSlotCount; ++i) {
        state.gain[i] = Songs[i].gain;
        state.target[i] = Songs[i].target;
    }
}

// Keeping: a song started or ended from the head on; the mix before it is never mixed again.
void HoldRewindsAtHead() {
    if (Keeping) RewindFloor = std::max(RewindFloor, Head);
}

}  // namespace

void MixerStart(int rate, bool exactSkips, bool keep) {
    MixerStop();
    Rate = rate > 0 ? rate : 1;
    ExactSkips = exactSkips;
    Keeping = keep;
    GainStep = GainStepPerMs * 1000.0f / static_cast<float>(Rate);
    LimiterGain = 1.0f;
    LimiterRecovery = 1.0f - std::exp(-1000.0f / (LimiterReleaseMs * static_cast<float>(Rate)));
    ClippedSamples.store(0);
    Head = KeptFrom = RewindFloor = 0;
    Blocks.clear();
}

long MixerStop() {
    for (int handle = 1; handle <= SongSlotCount; ++handle)
        if (SongOf(handle) != nullptr) MixerFreeSong(handle);
    Blocks.clear();
    return ClippedSamples.exchange(0);
}

int MixerRate() { return Rate; }

int64_t MixerHead() { return Head; }

int64_t MicrosToFrames(int64_t micros) {
    const int64_t size = micros < 0 ? -micros : micros;
    const int64_t frames = size / 1000000 * Rate + (size % 1000000 * Rate + 500000) / 1000000;
    return micros < 0 ? -frames : frames;
}

int64_t FramesToMicros(int64_t frames) {
    const int64_t rate = Rate > 0 ? Rate : 1;
    return frames / rate * 1000000 + frames % rate * 1000000 / rate;
}

int64_t BlockAfter(int64_t frame) {
    return (frame + MixBlockFrames - 1) / MixBlockFrames * MixBlockFrames;
}

openmpt_module *MakeModule(const void *bytes, size_t size) {
    int error = 0;
    const char *message = nullptr;
    openmpt_module *module = openmpt_module_create_from_memory2(
        bytes, size, openmpt_log_func_silent, nullptr, openmpt_error_func_ignore, nullptr, &error,
        &message, nullptr);
    if (message != nullptr) openmpt_free_string(message);
    if (module != nullptr) openmpt_module_set_repeat_count(module, -1);
    return module;
}

void PrepareModuleTables() {
    // The smallest module libopenmpt reads: a ProTracker module with one empty pattern and
    // no sample (the name, 31 sample headers, the order list, "M.K.", the pattern).
    constexpr size_t OrderCountAt = 950, TagAt = 1080, PatternBytes = 64 * 4 * 4;
    std::vector<unsigned char> bytes(TagAt + 4 + PatternBytes, 0);
    bytes[OrderCountAt] = 1;
    std::memcpy(&bytes[TagAt], "M.K.", 4);
    openmpt_module *module = MakeModule(bytes.data(), bytes.size());
    if (module != nullptr) openmpt_module_destroy(module);
}

int MixerAddSong(openmpt_module *module) {
    int free = 0;
    while (free < SongSlotCount && Songs[free].module != nullptr) ++free;
    if (free == SongSlotCount || module == nullptr) {
        openmpt_module_destroy(module);
        return 0;
    }
    Songs[free] = Song{};  // full volume until told otherwise
    Songs[free].module = module;
    return free + 1;
}

bool MixerSongLoaded(int handle) { return SongOf(handle) != nullptr; }

bool MixerSongPlaying(int handle) {
    const Song *song = SongOf(handle);
    return song != nullptr && song->playing;
}

void MixerFreeSong(int handle) {
    Song *song = SongOf(handle);
    if (song == nullptr) return;
    openmpt_module_destroy(song->module);
    *song = Song{};
    HoldRewindsAtHead();
}

void MixerPlaySong(int handle, int64_t start) {
    Song *song = SongOf(handle);
    if (song == nullptr) return;
    RewindSong(song);
    // Start at the volume set so far; later changes ramp from there.
    song->gain = song->target = static_cast<float>(song->volume) / FullVolume;
    song->changes.clear();
    song->applied = 0;
    song->playing = true;
    SkipSongFrames(song, Head - start);
    song->startFrame = start;
    HoldRewindsAtHead();
}

int64_t MixerSongStart(int handle) {
    const Song *song = SongOf(handle);
    return song != nullptr ? song->startFrame : 0;
}

void MixerSetVolume(int handle, int volume, int64_t at) {
    Song *song = SongOf(handle);
    if (song == nullptr) return;
    song->volume = volume;
    if (at < Head) at = Head;
    while (song->changes.size() > song->applied && song->changes.back().frame >= at)
        song->changes.pop_back();
    song->changes.push_back(VolumeChange{at, static_cast<float>(volume) / FullVolume});
}

void MixFrames(float *stereo, int frames) {
    if (!Keeping) {
        MixRun(stereo, frames);
    } else {
        for (int done = 0; done < frames; done += MixBlockFrames) {
            KeepBlockState();
            MixRun(stereo + done * 2, std::min(MixBlockFrames, frames - done));
        }
    }
    HoldAtFullScale(stereo, frames);
}

int64_t MixerRewind(int64_t at) {
    if (!Keeping || at >= Head) return Head;
    int64_t to = at / MixBlockFrames * MixBlockFrames;
    to = std::max(to, std::max(KeptFrom, BlockAfter(RewindFloor)));
    if (to >= Head || size_t((to - KeptFrom) / MixBlockFrames) >= Blocks.size()) return Head;
    const BlockState &state = Blocks[size_t((to - KeptFrom) / MixBlockFrames)];
    LimiterGain = state.limiter;
    for (int i = 0; i < SongSlotCount; ++i) {
        Song &song = Songs[i];
        song.gain = state.gain[i];
        song.target = state.target[i];
        song.applied = 0;
        while (song.applied < song.changes.size() && song.changes[song.applied].frame < to)
            ++song.applied;
    }
    Blocks.resize(size_t((to - KeptFrom) / MixBlockFrames));
    Head = to;
    return Head;
}

void MixerForgetBefore(int64_t frame) {
    if (!Keeping) return;
    const int64_t to = std::min(frame, Head) / MixBlockFrames * MixBlockFrames;
    if (to <= KeptFrom) return;
    for (Song &song : Songs) {
        if (song.module == nullptr) continue;
        const int64_t drop = std::min<int64_t>(to - song.keptFrom, int64_t(song.kept.size() / 2));
        if (drop > 0) {
            song.kept.erase(song.kept.begin(), song.kept.begin() + drop * 2);
            song.keptFrom += drop;
        }
        size_t gone = 0;  // changes taken over before it: the blocks' states hold them
        while (gone < song.applied && song.changes[gone].frame < to) ++gone;
        song.changes.erase(song.changes.begin(), song.changes.begin() + static_cast<long>(gone));
        song.applied -= gone;
    }
    const size_t blocks = std::min(Blocks.size(), size_t((to - KeptFrom) / MixBlockFrames));
    Blocks.erase(Blocks.begin(), Blocks.begin() + static_cast<long>(blocks));
    KeptFrom = to;
}
