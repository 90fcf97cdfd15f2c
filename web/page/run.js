// run.js - a run's life: the program loaded once, a run made ready behind the start screen,
// going on to its first frame at the visitor's first signs of playing, played on the click,
// ended; the audio offset it is given, the capture, the service worker and the page's start.
import {Exports} from './bridge.js';
import {hideControls, leaveFullscreen} from './controls.js';
import {joinMade, leaveMade, makeMakers, makerDone, startMakers} from './makers.js';
import {clampMoment, seekTo} from './seeking.js';
import {
  againButton, autostart, body, canvas, capture, endPanel, fullscreenButton, offsetValue, page, params,
  playButton, showProblem, hideProblem, startPanel,
} from './shared.js';
import {api} from './test-interface.js';
import {playLabel, setAddress, showMarks} from './timebar.js';

// The user's audio offset: the address's, else the one kept from the last visit.
const OffsetKey = 'velkaroshin.audioOffsetMs';
const clampOffset = (ms) => Math.max(-2000, Math.min(2000, Math.round(Number(ms) || 0)));
let audioOffsetMs = 0;
try { audioOffsetMs = clampOffset(localStorage.getItem(OffsetKey)); } catch { /* no storage */ }
if (params.has('audio-offset')) audioOffsetMs = clampOffset(params.get('audio-offset'));
// A seed from the address, as the program reads it (a whole number up to 2^32 - 1).
const givenSeed = /^\d{1,10}$/.test(params.get('seed') || '') &&
    Number(params.get('seed')) <= 0xFFFFFFFF ? params.get('seed') : null;
function setOffset(ms) {
  audioOffsetMs = clampOffset(ms);
  api.audioOffsetMs = audioOffsetMs;
  offsetValue.textContent = (audioOffsetMs > 0 ? '+' : audioOffsetMs < 0 ? '\u2212' : '') + Math.abs(audioOffsetMs) + ' ms';
  try { localStorage.setItem(OffsetKey, String(audioOffsetMs)); } catch { /* no storage */ }
}
export const audioOffset = () => audioOffsetMs;

let compiled = null;     // the program, compiled once
let data = null;         // velkaroshin.data (the modules and the font), fetched once
let next = null;         // Promise of a run made ready before it is wanted
let nextRun = null;      // that run, once it is ready for Play
const held = new WeakMap();     // a held run's two waits: {sign(), sound(made)}, until given
let clickedAt = 0;
let captureStarted = 0;

// The program ends with exit(), which unwinds the stack by throwing; when that happens in a
// run woken from a wait, the throw reaches the page as a rejected promise. It is the end,
// not an error.
const isExit = (reason) => reason && reason.name === 'ExitStatus';
window.addEventListener('unhandledrejection', (event) => { if (isExit(event.reason)) event.preventDefault(); });
window.addEventListener('error', (event) => { if (isExit(event.error)) event.preventDefault(); });

// --- loading ---------------------------------------------------------------------------

// index.html reads the page's modules before emscripten's loader (both deferred, in that
// order), so that the downloads start at once; the loader is wanted only once they are in.
const programScript = new Promise((resolve) => {
  if (typeof createVelkaroshin !== 'undefined' || document.readyState === 'complete') resolve();
  else document.addEventListener('DOMContentLoaded', resolve);
});

// The start screen is painted before the program's downloads begin (they take the network
// for seconds on a slow one): after the next animation frame, or a tenth of a second where
// the page is not shown and has none.
const startScreenShown = () => new Promise((resolve) => {
  requestAnimationFrame(() => setTimeout(resolve, 0));
  setTimeout(resolve, 100);
});

async function load() {
  makeMakers();
  await startScreenShown();
  const download = (name) => fetch(name, {credentials: 'same-origin'}).then((r) => {
    if (!r.ok) throw new Error(name + ': ' + r.status);
    return r;
  });
  const wasm = download('velkaroshin.wasm');
  const bytes = download('velkaroshin.data').then((r) => r.arrayBuffer());
  bytes.catch(() => {});
  const response = await wasm;
  // A server that does not say application/wasm: compile from the bytes.
  if ((response.headers.get('Content-Type') || '').startsWith('application/wasm'))
    compiled = await WebAssembly.compileStreaming(response);
  else
    compiled = await WebAssembly.compile(await response.arrayBuffer());
  data = await bytes;
  await programScript;
  startMakers(await loaderCopy(), compiled, data);
}

// The loader's text for the makers, as index.html's script downloaded it: from the browser's
// cache, whatever it says of its freshness (a download only where nothing was kept).
const loaderCopy = () => fetch('velkaroshin.js', {credentials: 'same-origin', cache: 'force-cache'}).then((r) => {
  if (!r.ok) throw new Error('velkaroshin.js: ' + r.status);
  return r.blob();
});

// The browser's turn between two pieces of a run's making (its sound, its instance, its
// start-up up to the first frame), so that none of them holds the page long.
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

// Whether the browser gives a run the worklet output. A held run is told before its audio
// context exists: its pacing clock depends on it (web/web_main.cpp).
const hasWorklet = () => !!window.AudioContext && typeof AudioWorkletNode !== 'undefined' &&
    'audioWorklet' in AudioContext.prototype;

// A fresh run of the program: its own memory and state, ready for callMain. A held run's
// clock stands still until velkGo() (web/js/web_backend.js). It waits behind the start
// screen, ready for Play, until the visitor's first sign of playing (signOfPlaying below),
// then builds the sound library's tables and waits for its sound: an audio context made in a
// press, a key or a touch, or in the click, suspended until velkGo(). Its sound goes into
// the worklet whose processor (sound-worklet.js) is loaded into that context where the
// browser has AudioWorklet, else through SDL's audio (which takes the context it finds).
// A run that goes to another moment takes the sound of the one it replaces (sound: its
// audio context, running, with the worklet's processor loaded) at once instead.
export async function makeRun(hold, sound) {
  let shown, ready;
  const firstFrame = new Promise((resolve) => { shown = resolve; });
  const isReady = new Promise((resolve) => { ready = resolve; });
  const waits = {};
  const signed = hold && !sound ? new Promise((resolve) => { waits.sign = resolve; }) : null;
  const soundGiven = hold && !sound ? new Promise((resolve) => { waits.give = resolve; }) : null;
  const {audioContext, worklet} = sound || {audioContext: null, worklet: hold && hasWorklet()};
  await nextTask();
  const velkPage = {
    isReady: isReady,
    readyForPlay: () => ready(),
    step: (name) => {
      api.step = name;
      velkPage.lastStep = name;
    },
    presented: () => shown(),
    end: (figures) => { page.endFigures = figures; },
    run: (info) => {
      velkPage.info = info;
      if (!api.marks) {
        api.marks = info.marks;
        api.lastMoment = info.last;
        showMarks();
      }
    },
  };
  return createVelkaroshin({
    velkHold: hold,
    velkSigned: signed,
    velkSoundGiven: soundGiven,
    velkAudioWorklet: worklet,
    SDL2: audioContext ? {audioContext: audioContext} : undefined,
    canvas: canvas,
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
      return {};
    },
    getPreloadedPackage: () => data,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    velkPage: velkPage,
    onExit: (code) => ended(code),
  }).then((module) => {
    // The bridge list's exports are all there (web/bridge.mjs wrote the list into bridge.js).
    const missing = Exports.filter((name) => typeof module['_' + name] !== 'function');
    if (missing.length > 0) throw new Error('the program lacks ' + missing.join(', '));
    module.velkFirstFrame = firstFrame;
    if (signed) {
      held.set(module, {
        sign: waits.sign,
        sound: (made) => {
          module.SDL2 = Object.assign(module.SDL2 || {}, {audioContext: made.audioContext});
          // A worklet that could not be loaded: SDL's audio plays instead.
          module.velkAudioWorklet = module.velkAudioWorklet && made.worklet;
          waits.give();
        },
      });
    }
    joinMade(module);
    return module;
  });
}

// An audio context for a run, with the worklet's processor where the browser has AudioWorklet
// (and the run is told it has it: worklet). The context is made and resumed at once, in the
// task of the call: called in a press, a key, a touch or a click, it may play from then on
// (some browsers let a context play only once it was resumed in one).
export async function makeSound(withWorklet = true) {
  const audioContext = window.AudioContext ? new AudioContext() : null;
  if (audioContext && audioContext.state === 'suspended') audioContext.resume().catch(() => {});
  if (!withWorklet) return {audioContext, worklet: false};
  let worklet = false;
  if (audioContext && audioContext.audioWorklet && typeof AudioWorkletNode !== 'undefined') {
    try {
      await audioContext.audioWorklet.addModule('sound-worklet.js');
      worklet = true;
    } catch (e) {
      console.warn('sound: the worklet could not be loaded (' + e + '); SDL\'s audio plays');
    }
  }
  return {audioContext, worklet};
}

// --- the live run ------------------------------------------------------------------------

// The run waiting for the click goes on at the visitor's first sign of playing, so that it
// is at its first frame by the click: any sign (the pointer moved or pressed, a touch, a key)
// lets it build the sound library's tables; one the browser counts as the visitor's own act
// (a press, a key, a touch's end, the click itself) gives it its sound, an audio context
// made and resumed in it. Until then the visit has made no audio context and no tables.
function goOn(run, withSound) {
  const waits = run && held.get(run);
  if (!waits) return;
  waits.sign();
  if (!withSound) return;
  held.delete(run);
  makeSound(run.velkAudioWorklet).then(waits.sound, (e) => showProblem('The demo could not start: ' + e));
}
const signOfPlaying = (withSound) => () => {
  if (page.state === 'ready' || page.state === 'ended') goOn(nextRun, withSound);
};
for (const button of [playButton, againButton]) button.addEventListener('pointerover', signOfPlaying(false));
for (const [type, withSound] of [['pointermove', false], ['pointerdown', false], ['touchstart', false],
                                 ['mousedown', true], ['keydown', true], ['touchend', true]])
  document.addEventListener(type, signOfPlaying(withSound), {capture: true, passive: true});

async function play() {
  if (page.state !== 'ready') return;
  page.state = 'starting';
  clickedAt = performance.now();
  api.firstFrameMs = null;
  api.step = '';
  page.endFigures = null;
  const run = page.run = await next;
  next = null;
  nextRun = null;
  goOn(run, true);
  // The screen stays until the run's first frame is there (at once when its sound came
  // before the click).
  let shown = false;
  run.velkFirstFrame.then(() => { shown = true; });
  await null;
  if (!shown) {
    const label = playButton.textContent;
    playButton.disabled = againButton.disabled = true;
    playButton.textContent = 'Starting\u2026';
    await run.velkFirstFrame;
    playButton.disabled = againButton.disabled = false;
    playButton.textContent = label;
  }
  if (page.state !== 'starting') return;  // it ended before its first frame
  page.state = 'playing';
  startPanel.hidden = true;
  endPanel.hidden = true;
  body.classList.add('playing');
  // The keys go to the demo from here on (SDL listens on the canvas); Tab reaches the picture
  // again from the controls.
  canvas.tabIndex = 0;
  canvas.focus({preventScroll: true});
  run.velkWaitedAtPlay = run.velkWaitedMs || 0;
  api.step = run.velkPage.lastStep || '';
  api.seed = run.velkPage.info ? run.velkPage.info.seed : null;
  // The run's first frame is in the canvas: its clock and its sound start now (inside the
  // click where the first frame was there by it; else in a context already resumed in the
  // visitor's act, makeSound), and the frame shows at the next paint.
  run.velkGo();
  requestAnimationFrame(() => { api.firstFrameMs = performance.now() - clickedAt; });
  // The address changed to another moment while the run waited for the click.
  const preparedAt = run.velkPage.info ? run.velkPage.info.at : 0;
  if (Math.abs(clampMoment(page.startMoment) - preparedAt) > 0.5) seekTo(page.startMoment);
}

function ended(code) {
  const run = page.run;
  if (run) leaveMade(run);
  if (capture) {
    api.captureMs = performance.now() - captureStarted;
    if (!params.has('pictures')) api.trace = run.FS.readFile('/trace.jsonl', {encoding: 'utf8'});
    api.done = true;
    if (code !== 0) console.error('velkaroshin-capture ended with code ' + code);
    return;
  }
  page.state = 'ended';
  startPanel.hidden = true;
  body.classList.remove('playing', 'pointer');
  fullscreenButton.hidden = true;
  hideControls();
  canvas.removeAttribute('tabindex');
  // The run's sound is over: its audio context goes (the next run makes its own).
  const audioContext = run && run.SDL2 && run.SDL2.audioContext;
  if (audioContext && audioContext.state !== 'closed') audioContext.close().catch(() => {});
  page.startMoment = 0;
  setAddress(null);
  if (document.fullscreenElement) leaveFullscreen();
  endPanel.hidden = false;
  againButton.focus();
  prepare();
}

// The next run starts while the page waits for the click and gets as far as its wait for the
// visitor, behind the start screen (Play is offered then); at the visitor's signs it goes on
// to its first frame, and the click starts its clock and its sound.
function prepare() {
  nextRun = null;
  next = makeRun(true).then(async (module) => {
    await nextTask();
    const args = ['--audio-offset', String(audioOffsetMs)];
    if (page.startMoment > 0) args.push('--at', page.startMoment.toFixed(3));
    if (givenSeed !== null) args.push('--seed', givenSeed);
    module.callMain(args);
    return module.velkPage.isReady.then(() => module);
  });
  next.then((module) => {
    nextRun = module;
    api.runsReady += 1;
    if (api.readyMs === null) {
      api.readyMs = performance.now();
      keepSite();
    }
    if (page.state === 'ended' || page.state === 'loading') {
      playButton.disabled = false;
      playButton.textContent = playLabel();
      // The focus comes to Play once it is offered, unless the visitor has put it elsewhere.
      if (page.state === 'loading' && (!document.activeElement || document.activeElement === document.body))
        playButton.focus();
      if (page.state === 'loading') page.state = 'ready';
    }
  }, (e) => showProblem('The demo could not start: ' + e));
}

againButton.addEventListener('click', () => {
  if (page.state !== 'ended') return;
  page.state = 'ready';
  play();
});
playButton.addEventListener('click', play);

// The offset control: 10 ms a press. The run waiting behind the start screen takes it
// too (its pacing clock, VelkSetAudioOffset in web/web_main.cpp).
function changeOffset(step) {
  setOffset(audioOffsetMs + step);
  if (next) next.then((module) => module._VelkSetAudioOffset(audioOffsetMs), () => {});
}
document.getElementById('offset-down').addEventListener('click', () => changeOffset(-10));
document.getElementById('offset-up').addEventListener('click', () => changeOffset(10));

// --- the capture ---------------------------------------------------------------------

async function runCapture() {
  const list = params.get('frames');
  const args = ['--capture'];
  if (params.has('pictures')) args.push('--pictures', '/pictures');
  else args.push('--trace', '/trace.jsonl');
  if (params.has('at')) args.push('--at', params.get('at'));
  if (list) args.push('--out', '/frames', '--frames', list);
  startPanel.hidden = true;
  // The capture's run waits for nothing: everything is made first; with ?making it starts at
  // once, beside the makers, and waits for what is not made yet as the demo does.
  if (!params.has('making')) await makerDone;
  const run = page.run = await makeRun(false);
  page.state = 'playing';
  captureStarted = performance.now();
  run.callMain(args);
}

// --- offline: the service worker ------------------------------------------------------
// sw.js keeps this build's files (web/service_worker.js.in). Registered once the first run
// is ready, so that its copies never compete with the page's own download. When a new
// build's service worker takes over a page that an older one served, the page starts
// again from the new files, unless the demo is playing (the next visit has them then).
// (The browser looks for a new service worker at every visit by itself, so the page
// listens from its start.)
const servedByOlder = navigator.serviceWorker && navigator.serviceWorker.controller;
if (servedByOlder) {
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (page.state !== 'playing') location.reload();
  });
}
function keepSite() {
  if (capture || !navigator.serviceWorker) return;
  navigator.serviceWorker.register('sw.js').catch((e) => console.warn('service worker: ' + e));
}

// --- start ---------------------------------------------------------------------------

// A download that fails says so in a viewer's words and offers to try again.
export function start() {
  setOffset(audioOffsetMs);
  hideProblem();
  playButton.hidden = false;
  playButton.textContent = 'Loading\u2026';
  load().then(() => {
    if (capture) return runCapture();
    playButton.textContent = 'Preparing\u2026';
    prepare();
    if (autostart) next.then(() => { page.state = 'ready'; play(); });
  }, (e) => {
    console.warn('download: ' + e);
    playButton.hidden = true;
    showProblem('The demo could not be downloaded. Check the connection and try again.', start);
  });
}
