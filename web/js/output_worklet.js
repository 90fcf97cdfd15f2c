// output_worklet.js - the page's JavaScript that sound/output_worklet.cpp calls (an emscripten
// library file, linked with --js-library; every name is listed in platform/hosts/web_bridge.h):
// the sound library's AudioWorklet output, its page side (Module.velkAudio).
//
// It keeps what only the browser knows and reports facts: the worklet's node, what it
// reported having played and when, the lead, and the audio context's clock; it posts the mix
// the program made. The program works out the heard position, the played estimate, the
// lead's want and the figures (sound/worklet_clock.h). The page loads the worklet's processor
// (web/page/sound-worklet.js) into the audio context it makes for the run and says so
// (Module.velkAudioWorklet); the output's node is made here, at once.
//
// The ring: what is played is known from the worklet's reports (ring frame `played` is the
// first one of context frame `frame`) and, between two reports, from the context's clock.
// The lead starts at leadMs and grows by a step after each dropout, up to maxLeadMs: deep
// enough to ride over the slow frames of a slow machine. A ring frame is a frame of the mix.
//
// The heard position: the context frame reaching the listener at performance time t comes
// from getOutputTimestamp (contextTime at performanceTime: the frame the output device plays
// then, its latency included); where that gives nothing yet, from currentTime less
// baseLatency and outputLatency. Mapped back through the last report, it gives the ring
// frame heard, kept monotone and held while the ring is dry or the context suspended.

mergeInto(LibraryManager.library, {
  // Opens the output: the worklet's node on the run's audio context, and Module.velkAudio
  // beside it; the context's sample rate, or 0 where the page gives no worklet (or it fails).
  WebAudioOpen: function () {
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
      heldLeadMs: 50,             // the lead filled so far while the run waits for the click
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
  },

  // Closes the output: the worklet is told the ring ends and its node leaves the context.
  WebAudioClose: function () {
    var a = Module.velkAudio;
    if (!a || !a.open) return;
    a.open = false;
    a.node.port.postMessage({end: true});
    a.node.disconnect();
  },

  // The page's figures where the output did not open (SDL's script processor plays).
  WebAudioFallback: function () {
    Module.velkAudio = {path: 'script-processor', open: false,
              figures: function() { return {path: 'script-processor'}; }};
  },

  // The lead the ring is filled to, in ms. While the run waits for the click (its clock held,
  // nothing played), its first lead is mixed a step at a time, each step in a task of its own
  // (the mix is the same frames): no one task of the run's making holds the page long.
  WebAudioLeadMs: function () {
    var a = Module.velkAudio;
    var held = Module.velkClock && Module.velkClock.reasons.held;
    if (!held || a.heldLeadMs >= a.leadMs) return a.leadMs;
    var lead = a.heldLeadMs;
    a.heldLeadMs += a.leadStepMs;
    setTimeout(a.fill, 0);
    return lead;
  },

  // Frames of the mix (stereo, interleaved) to the end of the worklet's ring.
  WebAudioPost: function (stereo, frames) {
    var a = Module.velkAudio;
    var chunk = HEAPF32.slice(stereo >> 2, (stereo >> 2) + frames * 2);
    a.node.port.postMessage({chunk: chunk}, [chunk.buffer]);
    a.posted += frames;
  },

  // The facts of a read of the clock at performance time atMs, into out (Module.velkAudio.facts).
  WebAudioFacts: function (atMs, out) { Module.velkAudio.facts(atMs, out); },

  // The browser's time.
  WebAudioNowMs: function () { return performance.now(); },

  // Frames mixed again, in place of what the ring holds from ring frame `from` on.
  WebAudioReplace: function (from, stereo, frames) {
    var a = Module.velkAudio;
    var chunk = HEAPF32.slice(stereo >> 2, (stereo >> 2) + frames * 2);
    a.node.port.postMessage({replace: from, chunk: chunk}, [chunk.buffer]);
    a.replaced += frames;
  },
});
