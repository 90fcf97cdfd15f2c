// web_backend.js - the page's JavaScript that platform/hosts/web_backend.cpp calls (an emscripten
// library file, linked with --js-library; every name is listed in platform/hosts/web_bridge.h):
// the browser's wall clock, waits on its animation frames and timers, the page's taps and the
// reports to the page.
//
// It reports facts (the browser's time, the time the page stood still, each animation frame)
// and decides nothing of the pacing: the program paces on them.

mergeInto(LibraryManager.library, {
  // Module.velkClock: the browser's time less the time the page stood still: while it is
  // hidden, and from the program's start until the page says go (Module.velkGo, called on the
  // click on Play) when the page asked for that (Module.velkHold). While it stands still the
  // page's audio context is suspended, so the music stands still with it; it goes on at an
  // animation frame's time, so that the timeline's slots fall on the screen's refreshes.
  WebClockStart: function () {
    if (Module.velkClock) return;
    var c = Module.velkClock = {stoppedAt: -1, stoppedTotal: 0, reasons: {}};
    c.wall = function(t) { return Math.min(t, c.stoppedAt >= 0 ? c.stoppedAt : t) - c.stoppedTotal; };
    c.source = function() { return _VelkClockFollowsMusic() ? 'music' : 'browser'; };
    var update = function() {
      var stopped = Object.keys(c.reasons).length > 0;
      var a = Module.SDL2 && Module.SDL2.audioContext;
      if (stopped && c.stoppedAt < 0) {
        c.stoppedAt = performance.now();
        if (a && a.state === 'running') a.suspend();
      } else if (!stopped && c.stoppedAt >= 0) {
        if (a && a.state === 'suspended') a.resume();
        requestAnimationFrame(function(t) {
          if (Object.keys(c.reasons).length > 0 || c.stoppedAt < 0) return;
          c.stoppedTotal += Math.max(0, t - c.stoppedAt);
          c.stoppedAt = -1;
        });
      }
    };
    c.pause = function(reason) { c.reasons[reason] = true; update(); };
    c.go = function(reason) { delete c.reasons[reason]; update(); };
    var visibility = function() { if (document.hidden) c.pause('hidden'); else c.go('hidden'); };
    c.stop = function() { document.removeEventListener('visibilitychange', visibility); };
    document.addEventListener('visibilitychange', visibility);
    visibility();
    if (Module.velkHold) {
      c.pause('held');
      Module.velkGo = function() { c.go('held'); };
    }
  },

  // The browser's time.
  WebTimeMs: function () { return performance.now(); },

  // The browser's time t less the time the page stood still up to it.
  WebWallAtMs: function (t) { return Module.velkClock.wall(t); },

  // Whether the clock stands still until the page says go.
  WebClockHeld: function () { return Module.velkClock.reasons.held ? 1 : 0; },

  // The time of the next animation frame; a stopped run is never woken.
  WebNextFrame__deps: ['$Asyncify'],
  WebNextFrame: function () {
    return Asyncify.handleAsync(async () => {
      return await new Promise(function(resolve) {
        requestAnimationFrame(function(t) { if (!Module.velkStopped) resolve(t); });
      });
    });
  },

  // A turn for the browser without waiting for a frame (a message to ourselves: timers are
  // held back to 4 ms and more).
  WebYield__deps: ['$Asyncify'],
  WebYield: function () {
    return Asyncify.handleAsync(async () => {
      await new Promise(function(resolve) {
        var channel = new MessageChannel();
        channel.port1.onmessage = function() {
          channel.port1.close();
          if (!Module.velkStopped) resolve();
        };
        channel.port2.postMessage(0);
      });
    });
  },

  // A timer's wait (the start-up's sleeps, the wait for a made file).
  WebTimerWait__deps: ['$Asyncify'],
  WebTimerWait: function (ms) {
    return Asyncify.handleAsync(async () => {
      await new Promise(function(resolve) {
        setTimeout(function() { if (!Module.velkStopped) resolve(); }, ms);
      });
    });
  },

  // The page stops this run for another (a visit to another moment): none of its waits ends
  // any more, so it never runs again; its clock stops listening to the page and its sound
  // output ends (the audio context stays the page's, for the next run).
  WebStopPageSide: function () {
    Module.velkStopped = true;
    if (Module.velkClock) Module.velkClock.stop();
    var a = Module.velkAudio;
    if (a && a.open) {
      a.open = false;
      a.node.port.onmessage = null;
      a.node.port.postMessage({end: true});
      a.node.disconnect();
    }
  },

  // Escape taps the page asked for since the last call (a tap on the closing picture).
  WebTakeEscapeTaps: function () {
    var taps = Module.velkEscapeTaps | 0;
    Module.velkEscapeTaps = 0;
    return taps;
  },

  // A step of the sequence starts.
  WebStep: function (name) {
    if (Module.velkPage && Module.velkPage.step) Module.velkPage.step(UTF8ToString(name));
  },

  // The run's figures, once its shutdown is done; the clock stops listening to the page.
  WebEnd: function (framesRun, presented, dropped, driftMs) {
    if (Module.velkClock) Module.velkClock.stop();
    if (Module.velkPage && Module.velkPage.end)
      Module.velkPage.end({framesRun: framesRun, presented: presented, dropped: dropped, driftMs: driftMs});
  },

  // The run's first frame is shown (or the run, held, is as ready as it gets).
  WebFirstFrame: function () {
    if (Module.velkPage && Module.velkPage.presented) Module.velkPage.presented();
  },

  // The sound's ring, filled up to its lead (after a present: a slow frame may have drawn it down).
  WebSoundFill: function () {
    if (Module.velkAudio && Module.velkAudio.fill) Module.velkAudio.fill();
  },

  // The browser's date, in milliseconds modulo 2^32 (the host's ticks).
  WebDateTicks: function () { return Date.now() % 4294967296; },
});
