// seeking.js - going to another moment of the demo playing: the run under way stopped, a fresh
// one started at the moment with the same seed, its frames before it unseen.
import {leaveMade} from './makers.js';
import {audioOffset, makeRun, makeSound} from './run.js';
import {canvas, capture, page, still} from './shared.js';
import {api} from './test-interface.js';
import {setAddress, showMoment} from './timebar.js';

const stoppedRuns = [];  // WeakRefs of the runs stopped for another moment
let seekQueue = null;    // the moment wanted while a seek is under way: {seconds, requestedAt, done}
let seeking = false;
let wanted = 0;          // the moment the last request went to

// The runs stopped for a seek that memory still holds.
export const stoppedRunsAlive = () => stoppedRuns.filter((ref) => ref.deref() !== undefined).length;

export const clampMoment = (seconds) => Math.max(0, Math.min(api.lastMoment || 0, Number(seconds) || 0));

// Seconds of the timeline the demo is at.
export function currentMoment() {
  const run = page.run;
  if (!run || page.state !== 'playing' || !run._VelkMomentSlot) return page.startMoment;
  return clampMoment(run._VelkMomentSlot() / 60);
}

// Whether a seek is under way.
export const isSeeking = () => seeking;

// The moment the last request went to while it is under way, else where the demo is.
export const wantedMoment = () => (seeking ? wanted : currentMoment());

// The run stops where it waits and never wakes again; its sound ends, its keys and its
// window's handlers leave the page (VelkStopRun in platform/hosts/web_backend.cpp), and the
// page forgets it, so its memory goes. (The program's runtime puts no listeners of its own
// on the document or the window: web/js/runtime.js.)
function stopRun(module) {
  leaveMade(module);
  try {
    module._VelkStopRun();
  } catch (e) {
    console.warn('stopping a run: ' + e);
  }
  if (typeof WeakRef !== 'undefined') stoppedRuns.push(new WeakRef(module));
}

// Goes to a moment of the demo playing: a Promise of the ms from the request to the new
// run's first frame shown (null when a later request took its place first).
export function seekTo(seconds) {
  if (page.state !== 'playing' || capture || !page.run) return Promise.resolve(null);
  const want = {seconds: Math.round(clampMoment(seconds) * 60) / 60, requestedAt: performance.now()};
  wanted = want.seconds;
  const result = new Promise((resolve) => { want.done = resolve; });
  showMoment(want.seconds);
  setAddress(want.seconds);
  if (seeking) {
    if (seekQueue) seekQueue.done(null);
    seekQueue = want;
    return result;
  }
  seeking = true;
  (async () => {
    let next = want;
    while (next && page.state === 'playing') {
      await startAt(next);
      next = seekQueue;
      seekQueue = null;
    }
    if (next) next.done(null);
    seeking = false;
    still.hidden = true;
  })();
  return result;
}

async function startAt(want) {
  const old = page.run;
  const seed = old.velkPage.info ? old.velkPage.info.seed : null;
  let sound = {audioContext: old.SDL2 && old.SDL2.audioContext, worklet: !!old.velkAudioWorklet};
  // The picture stays as it was until the new run shows its first frame (the new run's
  // window clears the canvas).
  if (still.hidden) {
    still.getContext('2d').drawImage(canvas, 0, 0, still.width, still.height);
    still.hidden = false;
  }
  stopRun(old);
  // SDL's audio (where the browser has no AudioWorklet) closes the context it played in.
  if (!sound.audioContext || sound.audioContext.state === 'closed') sound = await makeSound();
  if (sound.audioContext && sound.audioContext.state === 'suspended' && !document.hidden)
    sound.audioContext.resume().catch(() => {});
  const made = performance.now();
  const module = await makeRun(false, sound);
  const instantiated = performance.now();
  page.run = module;
  page.endFigures = null;
  api.step = '';
  const args = ['--audio-offset', String(audioOffset()), '--at', want.seconds.toFixed(3)];
  if (seed !== null) args.push('--seed', String(seed));
  // The frames before the moment run now, unseen, up to the moment's first frame.
  module.callMain(args);
  const ran = performance.now();
  api.seed = module.velkPage.info ? module.velkPage.info.seed : null;
  await module.velkFirstFrame;
  if (seekQueue === null) still.hidden = true;
  await new Promise((resolve) => requestAnimationFrame(resolve));
  const shownAt = performance.now();
  const ms = shownAt - want.requestedAt;
  // Where the time went: the old run stopped and the sound ready, the new run made (the
  // compiled program instantiated, the made files copied in), its start-up and unseen
  // frames (callMain, up to its first wait), then up to its first frame on the screen.
  api.seeks.push({to: want.seconds, ms: ms, stopMs: made - want.requestedAt, instantiateMs: instantiated - made,
                  runMs: ran - instantiated, showMs: shownAt - ran});
  want.done(ms);
}
