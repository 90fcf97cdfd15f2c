// output_worklet.cpp - the sound library's output in the web page: the mix posted ahead to
// the page's AudioWorklet, changes mixed again over what it has not played, and the position
// heard read from the audio context. Only in the web build (the CMake adds it there).
//
// The main thread mixes (sound/mixer.h, keeping what it mixed) and posts the mix to the
// worklet until the ring holds the lead; the page's waits, presents and the worklet's
// reports call VelkSoundFill. A change lands on the first block the worklet surely has not
// taken yet (or a later frame it asks for): the mixer goes back there, the exports mix the
// rest again and this output posts it in place of what it had posted. Where the browser has
// no AudioWorklet the output does not open and the library opens SDL's audio instead.
//
// The page's side (Module.velkAudio: the worklet's node, its reports, the lead, the audio
// context's clock) is JavaScript, in web/js/output_worklet.js; the calls below that start
// with WebAudio are its functions, declared by the bridge list (platform/hosts/web_bridge.h).
#if defined(__EMSCRIPTEN__)

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/hosts/web_bridge.h"
#include "sound/mixer.h"
#include "sound/sound_output.h"
#include "sound/worklet_clock.h"

namespace {

bool Open = false;
int Rate = 0;
WorkletClock Clock;
constexpr int FillChunkFrames = 8 * MixBlockFrames;  // mixed and posted at a time
constexpr double MessageMarginMs = 15;  // how long a message may take to reach the worklet

// The facts of a read at performance time atMs (now when negative).
WorkletFacts ReadFacts(double atMs) {
    double f[13];
    WebAudioFacts(atMs < 0 ? WebAudioNowMs() : atMs, f);
    return WorkletFacts{f[0],      f[1], f[2] != 0, f[3] != 0, f[4],  f[5], f[6] != 0,
                        f[7] != 0, f[8], f[9],      f[10],     f[11], f[12]};
}

bool ClockRuns(const WorkletFacts &facts) {
    bool broke = false;
    const bool runs = Open && WorkletClockRuns(&Clock, facts, &broke);
    if (broke) emscripten_log(EM_LOG_WARN, "sound: the worklet does not report");
    return runs;
}

// The ring frame heard at atMs (now when negative); -1 while the clock does not run.
double HeardFrame(double atMs) {
    if (!Open) return -1;
    const WorkletFacts facts = ReadFacts(atMs);
    return ClockRuns(facts) ? WorkletHeardFrame(&Clock, facts) : -1;
}

// Ring frames the worklet has played, as best known now, and marginMs more while it plays.
double PlayedFrames(const WorkletFacts &facts, double marginMs) {
    double played = 0;
    if (facts.reported) {
        played = facts.played;
        if (!facts.stalled && facts.running)
            played +=
                std::max(0.0, facts.contextMs * Rate / 1000 - facts.frame) + marginMs * Rate / 1000;
    }
    return std::min(played, facts.posted);
}

int OpenWorklet(int rate) {
    (void)rate;  // the audio context has its own
    const int opened = WebAudioOpen();
    Open = opened > 0;
    if (!Open) {
        WebAudioFallback();
        return 0;
    }
    Rate = opened;
    StartWorkletClock(&Clock, Rate);
    return opened;
}

void CloseWorklet() {
    if (!Open) return;
    Open = false;
    WebAudioClose();
}

int HeardMicros(long long *micros) {
    const double frames = HeardFrame(-1);
    if (frames < 0) return 0;
    *micros = (long long)FramesToMicros(int64_t(std::floor(frames)));
    return 1;
}

// The first block the worklet surely has not taken yet, up to what was mixed.
int64_t FirstChangeable() {
    if (!Open) return MixerHead();
    const WorkletFacts facts = ReadFacts(-1);
    const double played = PlayedFrames(facts, facts.running ? MessageMarginMs : 0);
    const int64_t from = BlockAfter(int64_t(std::ceil(played)));
    return from < MixerHead() ? from : MixerHead();
}

// A song started now begins at the position heard now, its frames up to the first
// changeable one left out; where nothing is heard yet, on that one.
int64_t SongStartNow(int64_t changeable) {
    const double heard = HeardFrame(-1);
    return heard < 0 || int64_t(std::floor(heard)) > changeable ? changeable
                                                                : int64_t(std::floor(heard));
}

void Replace(int64_t from, const float *stereo, int frames) {
    if (Open && frames > 0) WebAudioReplace(double(from), stereo, frames);
}

const SoundOutput Table = {
    OutputKind::Worklet, OpenWorklet, CloseWorklet,    nullptr,      nullptr,
    HeardMicros,         nullptr,     FirstChangeable, SongStartNow, Replace};

}  // namespace

const SoundOutput &WorkletOutput() { return Table; }

// Mixes and posts until the ring holds the lead, after forgetting what the worklet played:
// called by the page (its waits, presents and the worklet's reports) through
// Module.velkAudio.fill.
extern "C" EMSCRIPTEN_KEEPALIVE void VelkSoundFill() {
    static float chunk[FillChunkFrames * 2];
    if (!Open) return;
    const double playedNow = PlayedFrames(ReadFacts(-1), 0);
    const int64_t played = int64_t(playedNow);
    MixerForgetBefore(played);
    const double lead = WebAudioLeadMs() * Rate / 1000;
    int64_t want = BlockAfter(int64_t(std::ceil(lead - (double(MixerHead()) - playedNow))));
    while (want > 0) {
        const int frames = want < FillChunkFrames ? int(want) : FillChunkFrames;
        MixFrames(chunk, frames);
        WebAudioPost(chunk, frames);
        want -= frames;
    }
}

// The heard position at performance time t in ms of mixed output, for the page's clock
// (Module.velkAudio.heardMs); -1 while the clock does not run.
extern "C" EMSCRIPTEN_KEEPALIVE double VelkSoundHeardMs(double t) {
    const double frames = HeardFrame(t);
    return frames < 0 ? -1 : frames * 1000 / Rate;
}

// The page's figures of the sound (Module.velkAudio.figures()). The volume changes' lateness
// (negative: early): 0 how many, 1 how many had their frame, 2 to 5 the mean, the least, the
// most and the last (ms), 6 to 8 the mean, the least and the most had they had no frame; the
// clock: 9 the heard position given last (ms), 10 whether it runs, 11 its source (0 none, 1
// the output timestamp, 2 the current time); 12 the ring's depth (ms).
extern "C" EMSCRIPTEN_KEEPALIVE double VelkSoundFigure(int which) {
    const LateChanges &late = VolumeChangesLate();
    const double count = late.count > 0 ? double(late.count) : 1.0;
    const double rate = Rate > 0 ? Rate : 1;
    const WorkletFacts facts = ReadFacts(-1);
    const double figures[] = {double(late.count),
                              double(late.framed),
                              late.sumMs / count,
                              late.minMs,
                              late.maxMs,
                              late.lastMs,
                              late.unframedSumMs / count,
                              late.unframedMinMs,
                              late.unframedMaxMs,
                              Clock.heard * 1000 / rate,
                              ClockRuns(facts) ? 1.0 : 0.0,
                              double(int(Clock.source)),
                              (facts.posted - PlayedFrames(facts, 0)) * 1000 / rate};
    return which >= 0 && which < int(sizeof figures / sizeof figures[0]) ? figures[which] : 0;
}

#endif  // __EMSCRIPTEN__
