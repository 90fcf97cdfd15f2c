// web_main.js - the page's JavaScript that web/web_main.cpp calls (an emscripten library
// file, linked with --js-library; every name is listed in platform/hosts/web_bridge.h).

mergeInto(LibraryManager.library, {
  // Whether the page gives the run the sound library's worklet output (Module.velkAudioWorklet):
  // only its heard position is the music as the listener hears it.
  WebSoundIsWorklet: function () { return Module.velkAudioWorklet ? 1 : 0; },

  // A run made ready behind the start screen waits twice before its sound opens, each on a
  // Promise of the page's: for the visitor's first sign of playing (Module.velkSigned), before
  // the sound library's tables, and for its audio context (Module.velkSoundGiven), made in a
  // press, a key or a touch, or in the click itself. The page is told at the first wait that
  // the run is ready for Play (Module.velkPage.readyForPlay). A visit that never plays makes
  // neither the tables nor an audio context. A run without the Promises waits for nothing.
  $webWaitFor: function (promise) {
    return new Promise(function(resolve) {
      promise.then(function() { if (!Module.velkStopped) resolve(); });
    });
  },
  WebWaitForSign__deps: ['$Asyncify', '$webWaitFor'],
  WebWaitForSign: function () {
    return Asyncify.handleAsync(async () => {
      if (!Module.velkSigned) return;
      if (Module.velkPage && Module.velkPage.readyForPlay) Module.velkPage.readyForPlay();
      await webWaitFor(Module.velkSigned);
    });
  },
  // A context given while the run's clock is held is suspended until the clock goes
  // (Module.velkGo), as the clock suspends one it finds at its start: whatever state it is
  // in now, so that a resume still under way ends suspended too.
  WebWaitForSound__deps: ['$Asyncify', '$webWaitFor'],
  WebWaitForSound: function () {
    return Asyncify.handleAsync(async () => {
      if (!Module.velkSoundGiven) return;
      await webWaitFor(Module.velkSoundGiven);
      var a = Module.SDL2 && Module.SDL2.audioContext;
      var c = Module.velkClock;
      if (a && a.state !== 'closed' && c && Object.keys(c.reasons).length > 0) a.suspend().catch(function() {});
    });
  },

  // The page learns the run's seed (a later visit to another moment of this viewing replays
  // the same run with it), the moment it starts at and the moments of the steps, as seconds
  // of the timeline; last: the closing picture's first moment, the last one a run reaches.
  WebTellRun: function (seed, atSeconds, lastSeconds, marks) {
    if (Module.velkPage && Module.velkPage.run)
      Module.velkPage.run({seed: seed >>> 0, at: atSeconds, last: lastSeconds, marks: JSON.parse(UTF8ToString(marks))});
  },
});
