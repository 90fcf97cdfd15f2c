// modplay_web_output.cpp - the sound library's live output in the web page: the mix posted
// ahead to the page's AudioWorklet, and the position heard read from the audio context.
#if defined(__EMSCRIPTEN__)

#include "sound/modplay_web_output.h"

#include <emscripten.h>

#include <cmath>

// ---------------------------------------------------------------------------------------
// The page's side, in the browser's own language (Module.velkAudio). The page loads the
// worklet's processor (web/page/sound-worklet.js) into the audio context it makes for the
// run and says so (Module.velkAudioWorklet); the output's node is made here, at once.
//
// The ring: the main thread mixes and posts chunks until the frames posted and not yet
// played reach the lead. What is played is known from the worklet's reports (ring frame
// `played` is the first one of context frame `frame`) and, between two reports, from the
// context's clock. The lead starts at LeadMs and grows by a step after each dropout, up to
// MaxLeadMs: deep enough to ride over the slow frames of a slow machine.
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
        replaced: 0,
        starts: [],                 // the songs started: where, what was heard and mixed then                // frames mixed again and handed over in place of others
        posted: 0,                  // ring frames mixed and posted
        report: null,               // the worklet's last report
        heard: 0,                   // the last heard ring frame given out
        offset: null,               // smoothed contextTime - performanceTime, in ms
        runningSince: -1,           // when the context was last seen running, no report since
        broken: false,              // the context runs but the worklet never reported
        late: {count: 0, sumMs: 0, maxMs: 0, lastMs: 0},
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
    a.want = function() {
        if (!a.open) return 0;
        return Math.max(0, Math.ceil(a.leadMs * rate / 1000 - a.depth()));
    };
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
            songStarts: a.starts.slice(-4),
            replacedMs: a.replaced * 1000 / rate,
            replacedLateMs: a.report ? a.report.lateFrames * 1000 / rate : 0,
            lateChanges: {count: a.late.count, meanMs: a.late.count ? a.late.sumMs / a.late.count : 0,
                          maxMs: a.late.maxMs, lastMs: a.late.lastMs},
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

EM_JS(int, WebAudioWant, (), { return Module.velkAudio && Module.velkAudio.open ? Module.velkAudio.want() : 0; });

EM_JS(void, WebAudioPost, (const float *stereo, int frames), {
    var a = Module.velkAudio;
    var chunk = HEAPF32.slice(stereo >> 2, (stereo >> 2) + frames * 2);
    a.node.port.postMessage({chunk: chunk}, [chunk.buffer]);
    a.posted += frames;
});

EM_JS(double, WebAudioPosted, (), { return Module.velkAudio && Module.velkAudio.open ? Module.velkAudio.posted : 0; });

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

EM_JS(void, WebAudioNoteStart, (double start, double from), {
    var a = Module.velkAudio;
    if (!a || !a.open) return;
    var heard = a.heardAt(performance.now());
    a.starts.push({atMs: start * 1000 / a.rate, heardMs: heard * 1000 / a.rate, mixedMs: a.posted * 1000 / a.rate,
                   leftOutMs: Math.max(0, from - start) * 1000 / a.rate});
});

EM_JS(void, WebAudioNoteChange, (double at), {
    var a = Module.velkAudio;
    if (!a || !a.open) return;
    var ms = Math.max(0, at - a.heardAt(performance.now())) * 1000 / a.rate;
    a.late.count++;
    a.late.sumMs += ms;
    a.late.lastMs = ms;
    if (ms > a.late.maxMs) a.late.maxMs = ms;
});
// clang-format on

namespace {

bool Open = false;
int Rate = 0;
constexpr int FillChunkFrames = 1024;  // a whole number of the mixer's blocks
constexpr int LiveBlockFrames = 128;

}  // namespace

int WebOutputOpen() {
    const int rate = WebAudioOpen();
    Open = rate > 0;
    Rate = rate;
    return rate;
}

void WebOutputClose() {
    if (!Open) return;
    Open = false;
    WebAudioClose();
}

void WebOutputUseFallback() { WebAudioFallback(); }

int64_t WebOutputMixedFrames() { return Open ? int64_t(WebAudioPosted()) : 0; }

int64_t WebOutputHeardFrames() { return Open ? int64_t(WebAudioHeard()) : -1; }

int64_t WebOutputReplaceableFrom() { return Open ? int64_t(WebAudioReplaceableFrom()) : 0; }

void WebOutputReplace(int64_t from, const float *stereo, int frames) {
    if (Open && frames > 0) WebAudioReplace(double(from), stereo, frames);
}

void WebOutputNoteStart(int64_t start, int64_t from) {
    if (Open) WebAudioNoteStart(double(start), double(from));
}

void WebOutputNoteChange(int64_t at) {
    if (Open) WebAudioNoteChange(double(at));
}

int WebOutputHeardMicros(long long *micros) {
    const int64_t frames = WebOutputHeardFrames();
    if (frames < 0 || Rate <= 0) return 0;
    if (micros != nullptr) *micros = (long long)(frames * 1000000 / Rate);
    return 1;
}

int64_t WebOutputMicrosOf(int64_t frames) { return Rate > 0 ? frames * 1000000 / Rate : 0; }

// Mixes and posts until the ring holds the lead: called by the page (its waits, presents and
// the worklet's reports) through Module.velkAudio.fill.
extern "C" EMSCRIPTEN_KEEPALIVE void VelkSoundFill() {
    static float chunk[FillChunkFrames * 2];
    if (!Open) return;
    ForgetLiveBefore(int64_t(WebAudioPlayed()));
    int want = WebAudioWant();
    want = (want + LiveBlockFrames - 1) / LiveBlockFrames * LiveBlockFrames;
    while (want > 0) {
        const int frames = want < FillChunkFrames ? want : FillChunkFrames;
        MixLiveFrames(chunk, frames);
        WebAudioPost(chunk, frames);
        want -= frames;
    }
}

#endif  // __EMSCRIPTEN__
