// web_main.js - the page's JavaScript that web/web_main.cpp calls (an emscripten library
// file, linked with --js-library; every name is listed in platform/hosts/web_bridge.h).

mergeInto(LibraryManager.library, {
  // Whether the page gives the run the sound library's worklet output (Module.velkAudioWorklet):
  // only its heard position is the music as the listener hears it.
  WebSoundIsWorklet: function () { return Module.velkAudioWorklet ? 1 : 0; },

  // A run made ready behind the start screen waits here, before its sound opens, until the
  // page gives it its audio context (Module.velkSoundGiven): on the visitor's first sign of
  // playing (a pointer on Play, a key, a touch) or the click itself. Its audio context and the
  // sound library's tables are the two longest pieces of a run's making; a visit that never
  // plays makes neither. The page is told that the run is ready for Play
  // (Module.velkPage.waitingForSound). A context given while the run's clock is held is
  // suspended until the clock goes (Module.velkGo), as one made before it would have been.
  WebWaitForSound__deps: ['$Asyncify'],
  WebWaitForSound: function () {
    return Asyncify.handleAsync(async () => {
      if (!Module.velkSoundGiven) return;
      if (Module.velkPage && Module.velkPage.waitingForSound) Module.velkPage.waitingForSound();
      await new Promise(function(resolve) {
        Module.velkSoundGiven.then(function() { if (!Module.velkStopped) resolve(); });
      });
      var a = Module.SDL2 && Module.SDL2.audioContext;
      var c = Module.velkClock;
      if (a && a.state === 'running' && c && Object.keys(c.reasons).length > 0) a.suspend();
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
