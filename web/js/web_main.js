// web_main.js - the page's JavaScript that web/web_main.cpp calls (an emscripten library
// file, linked with --js-library; every name is listed in platform/hosts/web_bridge.h).

mergeInto(LibraryManager.library, {
  // Whether the page gives the run the sound library's worklet output (Module.velkAudioWorklet):
  // only its heard position is the music as the listener hears it.
  WebSoundIsWorklet: function () { return Module.velkAudioWorklet ? 1 : 0; },

  // The page learns the run's seed (a later visit to another moment of this viewing replays
  // the same run with it), the moment it starts at and the moments of the steps, as seconds
  // of the timeline; last: the closing picture's first moment, the last one a run reaches.
  WebTellRun: function (seed, atSeconds, lastSeconds, marks) {
    if (Module.velkPage && Module.velkPage.run)
      Module.velkPage.run({seed: seed >>> 0, at: atSeconds, last: lastSeconds, marks: JSON.parse(UTF8ToString(marks))});
  },
});
