// sound_output.h - the sound library's outputs behind one small table: the SDL device, the
// offline output (the film pulls the mix), the page's AudioWorklet (only in the web build).
//
// The exports (modplay.cpp) open one output, hand every change of the mix through it and
// read its clock; the output takes the mix from the mixer (sound/mixer.h) as it needs it.
// An entry left null does nothing: what it would answer is said below.
#pragma once

#include <cstdint>

enum class OutputKind { None, Device, Offline, Worklet };

struct SoundOutput {
    OutputKind kind;
    // Opens the output for a mix at `rate`: the rate the mix runs at (an output may have its
    // own: the page's audio context), 0 when it cannot open. The mixer is started first.
    int (*Open)(int rate);
    // Closes it; the mixer is stopped after.
    void (*Close)();
    // Keep the output's own thread out of the mixer while a change is made (the device).
    void (*Lock)();
    void (*Unlock)();
    // The position heard now, in microseconds of mix since the start: 1 with it while the
    // output has a clock that runs, 0 otherwise. A read only: it opens and closes nothing.
    int (*HeardMicros)(long long *micros);
    // The explicit step that keeps the output: a device that went away is opened again
    // (at most once a second while it fails), outside any frame's timing.
    void (*Keep)();
    // The first frame a change can still land on (null: the mixer's head). An output that
    // has frames mixed and not yet played may take a change on them (the page's worklet).
    int64_t (*FirstChangeable)();
    // Where a song started now begins (null: the first changeable frame): the page's
    // worklet starts it at the position heard, its frames before the change left out.
    int64_t (*SongStartNow)(int64_t changeable);
    // The mix from frame `from` on was mixed again: these frames take the place of those
    // handed over before (null: none can be).
    void (*Replace)(int64_t from, const float *stereo, int frames);
};

// How late the volume changes landed (modplay.cpp counts them; negative: early): against the
// frame each asked for (FSOUND_SetNextChangeMicros), or the position heard when it asked for
// none; and where each would have landed without its frame (the first changeable one).
struct LateChanges {
    long count = 0, framed = 0;  // changes counted, those among them that had a frame
    double sumMs = 0, minMs = 0, maxMs = 0, lastMs = 0;
    double unframedSumMs = 0, unframedMinMs = 0, unframedMaxMs = 0;
};
const LateChanges &VolumeChangesLate();

const SoundOutput &DeviceOutput();
const SoundOutput &OfflineOutput();
#if defined(__EMSCRIPTEN__)
// Its Open says 0 when the page has no AudioWorklet: SDL's audio is opened then.
const SoundOutput &WorkletOutput();
#endif
