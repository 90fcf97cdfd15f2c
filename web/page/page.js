// page.js - the web page's behaviour, its entry module: loading the program, making its
// pictures and modules (its maker's Web Worker, maker.js), the start and end screens, full
// screen, keys and taps, the service worker that keeps the site for a visit without network,
// and what tests can ask of the page (window.velkaroshin). Its parts are modules of their own:
//
//   shared.js          the address's settings, the page's elements, the run under way
//   test-interface.js  window.velkaroshin
//   makers.js          the made content: the makers and the files they make
//   run.js             a run's life: loading, the run made ready, played and ended; the audio
//                      offset, the capture, the service worker, the start
//   seeking.js         going to another moment
//   controls.js        keys and controls: full screen, keys, taps, the controls shown
//   timebar.js         the time bar and the address's moment
//   bridge.js          the bridge list's names (written by the web build: web/bridge.mjs)
//
//   index.html                         the start screen; the demo after a click or a tap
//   index.html?autostart               the demo at once (tests run the browser with
//                                      --autoplay-policy=no-user-gesture-required)
//   index.html?capture&frames=LIST     the headless runner: virtual clock, no sound, no waits
//   index.html?capture&at=T&frames=L   the same from the moment T (its --at: seconds, m:ss or
//                                      a step's name), the frames keeping a whole run's numbers
//   index.html?capture&making&frames=L the same, started at once beside the makers: it waits
//                                      for what is not made yet, as the demo does
//   index.html?capture&pictures        the headless runner's --pictures: the carried pictures
//   index.html?audio-offset=MS         the pictures MS later against the music (-2000..2000;
//                                      the start screen's control sets it too, kept in
//                                      localStorage; the address wins)
//   index.html?seed=N                  the run whose random numbers start from N (the
//                                      desktop's --seed; by default each run its own)
//   index.html#t=SECONDS               the demo from that moment, after the click on Play (the
//                                      address carries the moment while the demo plays)
//
// Going to another moment (the time bar, the arrow keys, a new #t=) starts a fresh run of
// the program at it, with the seed of the run it replaces: the demo's state at a moment
// comes from every frame before it, which the new run goes through unseen, so it shows what
// this very run would have shown there. The old run is stopped where it waits (it never
// wakes again, its sound ends) and the new one takes its audio context.
//
// window.velkaroshin: done, trace, framePng(N), pictureBmp(N) (capture), stats(),
// firstFrameMs, step, made (what the maker has made so far), madeFile(PATH), audioOffsetMs,
// moment() (the seconds of the timeline the demo is at), marks (the steps' moments), seed,
// seek(SECONDS) (a Promise of the ms from the request to the new run's first frame shown),
// seeks (each one's moment, ms in all and where they went), stoppedRunsAlive() (the runs
// stopped for a seek that memory still holds).
// stats().sound tells the sound's path (worklet or script-processor), the ring's lead and
// depth, the worklet's dropouts, the latencies the browser gives and how late volume changes
// reach the ear; stats().clock the pacing clock.

import './test-interface.js';
import './makers.js';
import './seeking.js';
import './controls.js';
import './timebar.js';
import {start} from './run.js';

start();
