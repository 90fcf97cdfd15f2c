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
#if defined(__EMSCRIPTEN__)

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "sound/mixer.h"
#include "sound/sound_output.h"
#include "sound/worklet_clock.h"

// ---------------------------------------------------------------------------------------
// The page's side, in the browser's own language (Module.velkAudio). It keeps what only the
// browser knows: the worklet's node, what it reported having played and when, the lead, and
// the heard position read from the audio context. The page loads the worklet's processor
// (web/page/sound-worklet.js) into the audio context it makes for the run and says so
// (Module.velkAudioWorklet); the output's node is made here, at once.
//
// The ring: what is played is known from the worklet's reports (ring frame `played` is the
// first one of context frame `frame`) and, between two reports, from the context's clock.
// The lead starts at LeadMs and grows by a step after each dropout, up to MaxLeadMs: deep
// enough to ride over the slow frames of a slow machine. A ring frame is a frame of the mix.
//
// The heard position: the context frame reaching the listener at performance time t comes
// from getOutputTimestamp (contextTime at performanceTime: the frame the output device plays
// then, its latency included); where that gives nothing yet, from currentTime less
// baseLatency and outputLatency. Mapped back through the last report, it gives the ring
// frame heard, kept monotone and held while the ring is dry or the context suspended.
// (Not formatted as C++: the format would split JavaScript's operators, such as ===.)
// ---------------------------------------------------------------------------------------
// clang-format off

EM_JS(int, WebAudioOpen, (), {
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (!Module.velkAudioWorklet || !ctx || typeof AudioWorkletNode === 'undefined') return 0;
    var node;
    try {
        node = new AudioWorkletNode(ctx, 'velk-ring', {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2]});
    } catch (e) {
        console.warn('sound: no worklet output: ' + e);
        return 0;
    }
    node.connect(ctx.destination);
    var rate = ctx.sampleRate;
    var a = Module.velkAudio = {
        path: 'worklet', ctx: ctx, node: node, rate: rate, open: true,
        leadMs: 200, leadStepMs: 50, maxLeadMs: 400,
        replaced: 0,                // frames mixed again and handed over in place of others
        posted: 0,                  // ring frames mixed and posted
        report: null,               // the worklet's last report
        filling: false,
    };
    // The facts of a read of the clock at performance time t, into the program's memory at
    // `out` (sound/worklet_clock.h, WorkletFacts, in its order).
    a.facts = function(t, out) {
        var ts = ctx.getOutputTimestamp ? ctx.getOutputTimestamp() : null;
        var stamped = ts && ts.performanceTime > 0 && ts.contextTime > 0;
        var r = a.report;
        HEAPF64.set([t, performance.now(), ctx.state === 'running' ? 1 : 0, r ? 1 : 0, r ? r.played : 0,
                     r ? r.frame : 0, r && r.stalled ? 1 : 0, stamped ? 1 : 0, stamped ? ts.contextTime * 1000 : 0,
                     stamped ? ts.performanceTime : 0, ctx.currentTime * 1000,
                     ((ctx.baseLatency || 0) + (ctx.outputLatency || 0)) * 1000, a.posted], out >> 3);
    };
    // Heard position in ms of mixed output, for the page's clock; -1 when it does not run.
    a.heardMs = function(t) { return a.open ? _VelkSoundHeardMs(t === undefined ? performance.now() : t) : -1; };
    a.fill = function() {
        if (!a.open || a.filling) return;
        a.filling = true;
        try { _VelkSoundFill(); } finally { a.filling = false; }
    };
    a.dropouts = 0;
    a.droppedFrames = 0;
    node.port.onmessage = function(event) {
        var r = event.data;
        if (r.dropouts > a.dropouts) a.leadMs = Math.min(a.maxLeadMs, a.leadMs + a.leadStepMs * (r.dropouts - a.dropouts));
        a.dropouts = r.dropouts;
        a.droppedFrames = r.droppedFrames;
        a.report = r;
        a.fill();
    };
    a.figures = function() {
        return {
            path: a.path, rate: rate, leadMs: a.leadMs, depthMs: _VelkSoundFigure(12),
            queuedMs: a.report ? a.report.queued * 1000 / rate : 0,
            dropouts: a.dropouts, droppedMs: a.droppedFrames * 1000 / rate,
            postedMs: a.posted * 1000 / rate, heardMs: _VelkSoundFigure(9),
            outputLatencyMs: (ctx.outputLatency || 0) * 1000, baseLatencyMs: (ctx.baseLatency || 0) * 1000,
            timestampBehindMs: (function() {
                var ts = ctx.getOutputTimestamp ? ctx.getOutputTimestamp() : null;
                return ts && ts.contextTime > 0 ? (ctx.currentTime - ts.contextTime) * 1000 : null;
            })(),
            clockSource: ['none', 'output-timestamp', 'current-time'][_VelkSoundFigure(11)],
            clockRuns: _VelkSoundFigure(10) !== 0,
            replacedMs: a.replaced * 1000 / rate,
            replacedLateMs: a.report ? a.report.lateFrames * 1000 / rate : 0,
            // The volume changes: how late each landed against the frame it asked for (the
            // position heard, when it asked for none), and where it would have without it.
            lateChanges: {count: _VelkSoundFigure(0), framed: _VelkSoundFigure(1), meanMs: _VelkSoundFigure(2),
                          minMs: _VelkSoundFigure(3), maxMs: _VelkSoundFigure(4), lastMs: _VelkSoundFigure(5),
                          unframedMeanMs: _VelkSoundFigure(6), unframedMinMs: _VelkSoundFigure(7),
                          unframedMaxMs: _VelkSoundFigure(8)},
        };
    };
    return rate;
});

EM_JS(void, WebAudioClose, (), {
    var a = Module.velkAudio;
    if (!a || !a.open) return;
    a.open = false;
    a.node.port.postMessage({end: true});
    a.node.disconnect();
});

EM_JS(void, WebAudioFallback, (), {
    Module.velkAudio = {path: 'script-processor', open: false,
                        figures: function() { return {path: 'script-processor'}; }};
});

EM_JS(double, WebAudioLeadMs, (), { return Module.velkAudio.leadMs; });

EM_JS(void, WebAudioPost, (const float *stereo, int frames), {
    var a = Module.velkAudio;
    var chunk = HEAPF32.slice(stereo >> 2, (stereo >> 2) + frames * 2);
    a.node.port.postMessage({chunk: chunk}, [chunk.buffer]);
    a.posted += frames;
});

EM_JS(void, WebAudioFacts, (double atMs, double *out), { Module.velkAudio.facts(atMs, out); });

EM_JS(double, WebAudioNowMs, (), { return performance.now(); });

EM_JS(void, WebAudioReplace, (double from, const float *stereo, int frames), {
    var a = Module.velkAudio;
    var chunk = HEAPF32.slice(stereo >> 2, (stereo >> 2) + frames * 2);
    a.node.port.postMessage({replace: from, chunk: chunk}, [chunk.buffer]);
    a.replaced += frames;
});

// clang-format on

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
