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

#include <cmath>

#include "sound/mixer.h"
#include "sound/sound_output.h"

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
        marginMs: 15,               // how long a message may take to reach the worklet
        replaced: 0,                // frames mixed again and handed over in place of others
        posted: 0,                  // ring frames mixed and posted
        report: null,               // the worklet's last report
        heard: 0,                   // the last heard ring frame given out
        offset: null,               // smoothed contextTime - performanceTime, in ms
        runningSince: -1,           // when the context was last seen running, no report since
        broken: false,              // the context runs but the worklet never reported
        filling: false,
    };
    // The context frame the listener hears at performance time t (fractional).
    a.contextFrameAt = function(t) {
        var ts = ctx.getOutputTimestamp ? ctx.getOutputTimestamp() : null;
        var o;
        if (ts && ts.performanceTime > 0 && ts.contextTime > 0) {
            o = ts.contextTime * 1000 - ts.performanceTime;
            a.source = 'output-timestamp';
        } else {
            var latency = (ctx.baseLatency || 0) + (ctx.outputLatency || 0);
            o = (ctx.currentTime - latency) * 1000 - performance.now();
            a.source = 'current-time';
        }
        // The estimate jitters by a little each read, and jumps when the context stops and
        // goes on: follow small changes slowly, big ones at once.
        if (a.offset === null || Math.abs(o - a.offset) > 20) a.offset = o;
        else a.offset += (o - a.offset) * 0.05;
        return (t + a.offset) * rate / 1000;
    };
    // The ring frame heard at performance time t; -1 when no output is open.
    a.heardAt = function(t) {
        if (!a.open) return -1;
        var r = a.report;
        if (!r || ctx.state !== 'running') return a.heard;
        var pos = r.played + (a.contextFrameAt(t) - r.frame);
        if (r.stalled && pos > r.played) pos = r.played;
        if (pos > a.posted) pos = a.posted;
        if (pos > a.heard) a.heard = pos;
        return a.heard;
    };
    // Whether the heard clock stands for the music: the output is open and the worklet
    // reports (or the context is suspended, so that both hold); false when the context has
    // run for a second without a report from the worklet.
    a.clockRuns = function() {
        if (!a.open || a.broken) return false;
        if (ctx.state !== 'running') { a.runningSince = -1; return true; }
        if (a.report) return true;
        var now = performance.now();
        if (a.runningSince < 0) a.runningSince = now;
        if (now - a.runningSince > 1000) { a.broken = true; console.warn('sound: the worklet does not report'); return false; }
        return true;
    };
    // Heard position in ms of mixed output, for the page's clock; -1 when it does not run.
    a.heardMs = function(t) {
        if (!a.clockRuns()) return -1;
        return a.heardAt(t === undefined ? performance.now() : t) * 1000 / rate;
    };
    // Ring frames the worklet has played, as best known now, and marginMs more while it plays.
    a.played = function(marginMs) {
        var r = a.report;
        var played = 0;
        if (r) {
            played = r.played;
            if (!r.stalled && ctx.state === 'running')
                played += Math.max(0, ctx.currentTime * rate - r.frame) + marginMs * rate / 1000;
        }
        return Math.min(played, a.posted);
    };
    // Ring frames posted and not yet played.
    a.depth = function() { return a.posted - a.played(0); };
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
        a.runningSince = -1;
        a.fill();
    };
    a.figures = function() {
        return {
            path: a.path, rate: rate, leadMs: a.leadMs, depthMs: a.depth() * 1000 / rate,
            queuedMs: a.report ? a.report.queued * 1000 / rate : 0,
            dropouts: a.dropouts, droppedMs: a.droppedFrames * 1000 / rate,
            postedMs: a.posted * 1000 / rate, heardMs: a.heard * 1000 / rate,
            outputLatencyMs: (ctx.outputLatency || 0) * 1000, baseLatencyMs: (ctx.baseLatency || 0) * 1000,
            timestampBehindMs: (function() {
                var ts = ctx.getOutputTimestamp ? ctx.getOutputTimestamp() : null;
                return ts && ts.contextTime > 0 ? (ctx.currentTime - ts.contextTime) * 1000 : null;
            })(),
            clockSource: a.source || 'none', clockRuns: a.clockRuns(),
            replacedMs: a.replaced * 1000 / rate,
            replacedLateMs: a.report ? a.report.lateFrames * 1000 / rate : 0,
            // The volume changes: how late each landed against the frame it asked for (the
            // position heard, when it asked for none), and where it would have without it.
            lateChanges: {count: _VelkSoundLate(0), framed: _VelkSoundLate(1), meanMs: _VelkSoundLate(2),
                          minMs: _VelkSoundLate(3), maxMs: _VelkSoundLate(4), lastMs: _VelkSoundLate(5),
                          unframedMeanMs: _VelkSoundLate(6), unframedMinMs: _VelkSoundLate(7),
                          unframedMaxMs: _VelkSoundLate(8)},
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

EM_JS(double, WebAudioLeadFrames, (), {
    var a = Module.velkAudio;
    return a && a.open ? a.leadMs * a.rate / 1000 : 0;
});

EM_JS(void, WebAudioPost, (const float *stereo, int frames), {
    var a = Module.velkAudio;
    var chunk = HEAPF32.slice(stereo >> 2, (stereo >> 2) + frames * 2);
    a.node.port.postMessage({chunk: chunk}, [chunk.buffer]);
    a.posted += frames;
});

EM_JS(double, WebAudioHeard, (), {
    var a = Module.velkAudio;
    if (!a || !a.open || !a.clockRuns()) return -1;
    return Math.floor(a.heardAt(performance.now()));
});

EM_JS(double, WebAudioPlayed, (), { return Module.velkAudio && Module.velkAudio.open ? Module.velkAudio.played(0) : 0; });

EM_JS(double, WebAudioReplaceableFrom, (), {
    var a = Module.velkAudio;
    return a && a.open ? Math.ceil(a.played(a.ctx.state === 'running' ? a.marginMs : 0)) : 0;
});

EM_JS(void, WebAudioReplace, (double from, const float *stereo, int frames), {
    var a = Module.velkAudio;
    var chunk = HEAPF32.slice(stereo >> 2, (stereo >> 2) + frames * 2);
    a.node.port.postMessage({replace: from, chunk: chunk}, [chunk.buffer]);
    a.replaced += frames;
});

// clang-format on

namespace {

bool Open = false;
constexpr int FillChunkFrames = 8 * MixBlockFrames;  // mixed and posted at a time

int OpenWorklet(int rate) {
    (void)rate;  // the audio context has its own
    const int opened = WebAudioOpen();
    Open = opened > 0;
    if (!Open) WebAudioFallback();
    return opened;
}

void CloseWorklet() {
    if (!Open) return;
    Open = false;
    WebAudioClose();
}

int HeardMicros(long long *micros) {
    const double frames = Open ? WebAudioHeard() : -1;
    if (frames < 0) return 0;
    *micros = (long long)FramesToMicros(int64_t(frames));
    return 1;
}

// The first block the worklet surely has not taken yet, up to what was mixed.
int64_t FirstChangeable() {
    const int64_t from = BlockAfter(int64_t(WebAudioReplaceableFrom()));
    return from < MixerHead() ? from : MixerHead();
}

// A song started now begins at the position heard now, its frames up to the first
// changeable one left out; where nothing is heard yet, on that one.
int64_t SongStartNow(int64_t changeable) {
    const int64_t heard = Open ? int64_t(WebAudioHeard()) : -1;
    return heard < 0 || heard > changeable ? changeable : heard;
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
    const int64_t played = int64_t(WebAudioPlayed());
    MixerForgetBefore(played);
    int64_t want = BlockAfter(int64_t(std::ceil(WebAudioLeadFrames())) - (MixerHead() - played));
    while (want > 0) {
        const int frames = want < FillChunkFrames ? int(want) : FillChunkFrames;
        MixFrames(chunk, frames);
        WebAudioPost(chunk, frames);
        want -= frames;
    }
}

// The volume changes' lateness for the page's figures (negative: early): 0 how many, 1 how
// many had their frame, 2 to 5 the mean, the least, the most and the last (ms), 6 to 8 the
// mean, the least and the most had they had no frame.
extern "C" EMSCRIPTEN_KEEPALIVE double VelkSoundLate(int which) {
    const LateChanges &late = VolumeChangesLate();
    const double count = late.count > 0 ? double(late.count) : 1.0;
    const double figures[] = {
        double(late.count), double(late.framed), late.sumMs / count,         late.minMs,
        late.maxMs,         late.lastMs,         late.unframedSumMs / count, late.unframedMinMs,
        late.unframedMaxMs};
    return which >= 0 && which < int(sizeof figures / sizeof figures[0]) ? figures[which] : 0;
}

#endif  // __EMSCRIPTEN__
