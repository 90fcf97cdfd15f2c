// page.js - the web page's behaviour: loading the program, making its pictures and modules
// (its maker's Web Worker, maker.js), the start and end screens, full screen, keys and taps,
// the service worker that keeps the site for a visit without network, and what tests can
// ask of the page (window.velkaroshin).
//
//   index.html                         the start screen; the demo after a click or a tap
//   index.html?autostart               the demo at once (tests run the browser with
//                                      --autoplay-policy=no-user-gesture-required)
//   index.html?capture&frames=LIST     the headless runner: virtual clock, no sound, no waits
//   index.html?capture&at=T&frames=L   the same from the moment T (its --at: seconds, m:ss or
//                                      a step's name), the frames keeping a whole run's numbers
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
'use strict';

(function () {
  // emscripten's runtime (its Browser helpers) puts listeners on the document that hold its
  // run and that nothing takes off again: once the page's own are on, the page notes every
  // listener put on the document or the window, to take a stopped run's off (stopRun).
  let noteListeners = false;
  const runListeners = [];
  for (const target of [document, window]) {
    const add = target.addEventListener;
    target.addEventListener = function (type, listener, options) {
      if (noteListeners) runListeners.push({target: this, type, listener, options});
      return add.call(this, type, listener, options);
    };
  }

  const params = new URLSearchParams(location.search);
  const capture = params.has('capture');
  const autostart = params.has('autostart');

  const body = document.body;
  const canvas = document.getElementById('canvas');
  const still = document.getElementById('still');
  const startPanel = document.getElementById('start');
  const endPanel = document.getElementById('end');
  const playButton = document.getElementById('play');
  const againButton = document.getElementById('again');
  const fullscreenButton = document.getElementById('fullscreen');
  const problem = document.getElementById('problem');
  const retryButton = document.getElementById('retry');
  const offsetValue = document.getElementById('offset-value');
  const timebar = document.getElementById('timebar');
  const momentInput = document.getElementById('moment');
  const marksBox = document.getElementById('marks');
  const tip = document.getElementById('tip');
  const momentText = document.getElementById('moment-text');
  const momentStep = document.getElementById('moment-step');
  const shareButton = document.getElementById('share');
  const shareLink = document.getElementById('share-link');
  const shareSaid = document.getElementById('share-said');

  // The user's audio offset: the address's, else the one kept from the last visit.
  const OffsetKey = 'velkaroshin.audioOffsetMs';
  const clampOffset = (ms) => Math.max(-2000, Math.min(2000, Math.round(Number(ms) || 0)));
  let audioOffsetMs = 0;
  try { audioOffsetMs = clampOffset(localStorage.getItem(OffsetKey)); } catch (e) { /* no storage */ }
  if (params.has('audio-offset')) audioOffsetMs = clampOffset(params.get('audio-offset'));
  // A seed from the address, as the program reads it (a whole number up to 2^32 - 1).
  const givenSeed = /^\d{1,10}$/.test(params.get('seed') || '') &&
      Number(params.get('seed')) <= 0xFFFFFFFF ? params.get('seed') : null;
  function setOffset(ms) {
    audioOffsetMs = clampOffset(ms);
    api.audioOffsetMs = audioOffsetMs;
    offsetValue.textContent = (audioOffsetMs > 0 ? '+' : audioOffsetMs < 0 ? '\u2212' : '') + Math.abs(audioOffsetMs) + ' ms';
    try { localStorage.setItem(OffsetKey, String(audioOffsetMs)); } catch (e) { /* no storage */ }
  }

  let compiled = null;     // the program, compiled once
  let data = null;         // velkaroshin.data (the modules and the font), fetched once
  let next = null;         // Promise of a run made ready before it is wanted
  let run = null;          // the run under way or ended
  let state = 'loading';   // loading, ready, playing, ended
  let clickedAt = 0;
  let endFigures = null;
  let pageLeavesFullscreen = false;

  const api = window.velkaroshin = {
    done: false,           // capture: the run has ended
    trace: null,           // capture: the trace, as velkaroshin-capture --trace writes it
    step: '',              // the step of the sequence under way
    firstFrameMs: null,    // from the click (or the start) to the first frame shown
    readyMs: null,         // from the page's start to the first run ready for the click
    captureMs: null,       // capture: the run's time, from its start to its end
    audioOffsetMs: 0,      // the pictures this much later against the music
    state: () => state,
    // The maker's progress: files made, their bytes, ms from the page's start to the maker's
    // start, to the first scene's content (the first module and the logo) and to the last
    // file; the ms the run under way has waited for content since the click, and for what
    // it waits now.
    made: () => ({files: made.size, bytes: madeBytes, startMs: makerStartMs, firstSceneMs: makerFirstSceneMs,
                  doneMs: makerDoneMs, waitedMs: run ? (run.velkWaitedMs || 0) - (run.velkWaitedAtPlay || 0) : 0,
                  waiting: run ? run.velkWaiting || '' : ''}),
    // A file the maker made (/fandiro.mod, /made/picture-01.bmp, ...) as a data: URL (a Promise).
    madeFile: async (path) => {
      await makerDone;
      if (!made.has(path)) throw new Error(path + ' was not made');
      return 'data:application/octet-stream;base64,' + base64(made.get(path));
    },
    // Frame N of the capture's LIST as a data: URL of a PNG image (a Promise).
    framePng: async (n) => {
      if (!run || !api.done) throw new Error('the capture has not ended');
      const name = '/frames/frame-' + String(n).padStart(6, '0') + '.png';
      const bytes = run.FS.readFile(name);
      return 'data:image/png;base64,' + base64(bytes);
    },
    // Carried picture N (its slot) as the headless runner's --pictures writes it: a data: URL
    // of the BMP file (a Promise).
    pictureBmp: async (n) => {
      if (!run || !api.done) throw new Error('the capture has not ended');
      const bytes = run.FS.readFile('/pictures/picture-' + String(n).padStart(2, '0') + '.bmp');
      return 'data:image/bmp;base64,' + base64(bytes);
    },
    // Where the demo is: seconds of the timeline (the frame under way); before it plays, the
    // moment it will start at.
    moment: () => currentMoment(),
    marks: null,           // the steps' moments: [{name, label, at (seconds)}], the last moment
    lastMoment: 0,         // the closing picture's first moment, in seconds
    seed: null,            // the seed of the run under way
    seeks: [],             // each seek: {to, ms from its request to its first frame shown, where they went}
    seek: (seconds) => seekTo(seconds),
    stoppedRunsAlive: () => stoppedRuns.filter((ref) => ref.deref() !== undefined).length,
    // The run's figures: frames run, presented, dropped, the last frame's drift, the sound.
    stats: () => {
      const audioContext = run && run.SDL2 && run.SDL2.audioContext;
      const audio = audioContext ? audioContext.state : 'none';
      const sound = run && run.velkAudio ? run.velkAudio.figures() : {path: 'none'};
      const clock = run && run.velkClock ? run.velkClock.source() : 'none';
      if (endFigures) return Object.assign({audio: audio, sound: sound, clock: clock}, endFigures);
      if (!run || state !== 'playing')
        return {framesRun: 0, presented: 0, dropped: 0, driftMs: 0, audio: audio, sound: sound, clock: clock};
      const out = run._malloc(32);
      run._VelkWebStats(out);
      const v = run.HEAPF64.subarray(out / 8, out / 8 + 4);
      const figures = {framesRun: v[0], presented: v[1], dropped: v[2], driftMs: v[3], audio: audio, sound: sound, clock: clock};
      run._free(out);
      return figures;
    },
  };

  function base64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }

  function showProblem(text) {
    problem.textContent = text;
    problem.hidden = false;
    startPanel.hidden = false;
    console.error(text);
  }

  // --- the made content --------------------------------------------------------------
  // The page carries no pictures and no modules: its makers (maker.js, Web Workers running
  // the same program, two where the machine has the cores) make them from the scores, the
  // first scene's first (the first module and the logo at once), and post each file as it
  // is done. They are made with the page, so that they are ready when the program is. Every run gets every file made so far when it is made and each
  // later one as it comes; a run that wants one not made yet waits for it
  // (platform/hosts/web_content.h). The maker works beside the page's own thread, which
  // draws the frames: nothing holds a frame back but the copy of a file into the runs.

  const made = new Map();      // path -> bytes
  let madeBytes = 0;
  const liveRuns = new Set();  // the runs the files go into
  let makerStartMs = null;
  let makerFirstSceneMs = null;
  let makerDoneMs = null;
  let makerDoneOk, makerFailed;
  const makerDone = new Promise((resolve, reject) => { makerDoneOk = resolve; makerFailed = reject; });
  makerDone.catch(() => {});
  // The first scene's content: the first module and the opening logo.
  const firstScene = ['/fandiro.mod', '/made/picture-01.bmp'];

  function putMade(module, path, bytes) {
    const folder = path.substring(0, path.lastIndexOf('/'));
    if (folder && !module.FS.analyzePath(folder).exists) module.FS.mkdirTree(folder);
    module.FS.writeFile(path, bytes);
  }

  const makerCount = Math.min(2, Math.max(1, (navigator.hardwareConcurrency || 1) - 1));
  let makers = [];
  let makersLeft = 0;
  function makeMakers() {
    for (const maker of makers) maker.terminate();
    makers = [];
    for (let i = 0; i < makerCount; ++i) makers.push(makeMaker());
  }
  function startMakers(compiledProgram, dataBytes) {
    makerStartMs = performance.now();
    makersLeft = makers.length;
    makers.forEach((maker, index) =>
      maker.postMessage({module: compiledProgram, data: dataBytes, index: index, count: makers.length}));
  }

  function makeMaker() {
    const maker = new Worker('maker.js');
    maker.onmessage = (event) => {
      const message = event.data;
      if (message.log) console.log('maker: ' + message.log);
      if (message.path) {
        made.set(message.path, message.bytes);
        madeBytes += message.bytes.length;
        for (const module of liveRuns) putMade(module, message.path, message.bytes);
        if (makerFirstSceneMs === null && firstScene.every((path) => made.has(path)))
          makerFirstSceneMs = performance.now();
      }
      if (message.done) {
        maker.terminate();
        if (message.code === 0) {
          if (--makersLeft === 0) {
            makerDoneMs = performance.now();
            makerDoneOk();
          }
        } else {
          makerFailed(new Error('the maker ended with code ' + message.code));
          showProblem('The demo could not make its pictures and music (code ' + message.code + ').');
        }
      }
    };
    maker.onerror = (event) => {
      makerFailed(new Error(event.message));
      showProblem('The demo could not make its pictures and music: ' + event.message);
    };
    return maker;
  }

  // A new run takes what has been made so far and every file made after.
  function joinMade(module) {
    for (const [path, bytes] of made) putMade(module, path, bytes);
    liveRuns.add(module);
  }

  // The program ends with exit(), which unwinds the stack by throwing; when that happens in a
  // run woken from a wait, the throw reaches the page as a rejected promise. It is the end,
  // not an error.
  const isExit = (reason) => reason && reason.name === 'ExitStatus';
  window.addEventListener('unhandledrejection', (event) => { if (isExit(event.reason)) event.preventDefault(); });
  window.addEventListener('error', (event) => { if (isExit(event.error)) event.preventDefault(); });

  // --- loading ---------------------------------------------------------------------------

  // index.html reads this script before emscripten's loader, so that the downloads start at
  // once; the loader is wanted only once they are in.
  const programScript = new Promise((resolve) => {
    if (document.readyState !== 'loading') resolve();
    else document.addEventListener('DOMContentLoaded', resolve);
  });

  async function load() {
    makeMakers();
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
    startMakers(compiled, data);
    await programScript;
  }

  // A fresh run of the program: its own memory and state, ready for callMain. A held run's
  // clock stands still until velkGo() (platform/hosts/web_backend.cpp); its sound goes through an
  // audio context made here, suspended until then: into the worklet whose processor
  // (sound-worklet.js) is loaded here where the browser has AudioWorklet, else through SDL's
  // audio (which takes the context it finds).
  // A run that goes to another moment takes the sound of the one it replaces (sound: its
  // audio context, running, with the worklet's processor loaded) instead.
  async function makeRun(hold, sound) {
    let shown;
    const firstFrame = new Promise((resolve) => { shown = resolve; });
    const {audioContext, worklet} = sound || (hold ? await makeSound() : {audioContext: null, worklet: false});
    const velkPage = {
      step: (name) => {
        api.step = name;
        velkPage.lastStep = name;
      },
      presented: () => shown(),
      end: (figures) => { endFigures = figures; },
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
      module.velkFirstFrame = firstFrame;
      joinMade(module);
      return module;
    });
  }

  // An audio context for a run, suspended by the run's clock until the click, with the
  // worklet's processor where the browser has AudioWorklet.
  async function makeSound() {
    const audioContext = window.AudioContext ? new AudioContext() : null;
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

  // --- going to another moment ----------------------------------------------------------

  const stoppedRuns = [];  // WeakRefs of the runs stopped for another moment
  let seekQueue = null;    // the moment wanted while a seek is under way: {seconds, requestedAt, done}
  let seeking = false;

  // The run stops where it waits and never wakes again; its sound ends, its keys and its
  // window's handlers leave the page (VelkStopRun in platform/hosts/web_backend.cpp), and the
  // page forgets it, so its memory goes.
  function stopRun(module) {
    liveRuns.delete(module);
    try {
      module._VelkStopRun();
    } catch (e) {
      console.warn('stopping a run: ' + e);
    }
    // Every listener put on since belongs to this run or to one stopped before (no other run
    // is under way while one plays).
    for (const {target, type, listener, options} of runListeners.splice(0))
      target.removeEventListener(type, listener, options);
    if (typeof WeakRef !== 'undefined') stoppedRuns.push(new WeakRef(module));
  }

  const clampMoment = (seconds) => Math.max(0, Math.min(api.lastMoment || 0, Number(seconds) || 0));

  // Goes to a moment of the demo playing: a Promise of the ms from the request to the new
  // run's first frame shown (null when a later request took its place first).
  function seekTo(seconds) {
    if (state !== 'playing' || capture || !run) return Promise.resolve(null);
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
      while (next && state === 'playing') {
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
    const old = run;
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
    run = module;
    endFigures = null;
    api.step = '';
    const args = ['--audio-offset', String(audioOffsetMs), '--at', want.seconds.toFixed(3)];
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

  // --- the live run ------------------------------------------------------------------------

  async function play() {
    if (state !== 'ready') return;
    state = 'playing';
    clickedAt = performance.now();
    api.firstFrameMs = null;
    api.step = '';
    endFigures = null;
    startPanel.hidden = true;
    endPanel.hidden = true;
    body.classList.add('playing');
    run = await next;
    next = null;
    run.velkWaitedAtPlay = run.velkWaitedMs || 0;
    api.step = run.velkPage.lastStep || '';
    api.seed = run.velkPage.info ? run.velkPage.info.seed : null;
    // The run's first frame is in the canvas already: its clock and its sound start now,
    // inside the click (browsers start sound only there), and the frame shows at the next
    // paint.
    run.velkGo();
    requestAnimationFrame(() => { api.firstFrameMs = performance.now() - clickedAt; });
    // The address changed to another moment while the run waited for the click.
    const preparedAt = run.velkPage.info ? run.velkPage.info.at : 0;
    if (Math.abs(clampMoment(startMoment) - preparedAt) > 0.5) seekTo(startMoment);
  }

  function ended(code) {
    if (run) liveRuns.delete(run);
    if (capture) {
      if (!params.has('pictures')) api.trace = run.FS.readFile('/trace.jsonl', {encoding: 'utf8'});
      api.done = true;
      if (code !== 0) console.error('velkaroshin-capture ended with code ' + code);
      return;
    }
    state = 'ended';
    body.classList.remove('playing', 'pointer');
    fullscreenButton.hidden = true;
    hideControls();
    startMoment = 0;
    setAddress(null);
    if (document.fullscreenElement) leaveFullscreen();
    endPanel.hidden = false;
    againButton.focus();
    prepare();
  }

  // The next run starts while the page waits for the click and gets as far as its first
  // frame, behind the start screen; the click only starts its clock and its sound.
  function prepare() {
    next = makeRun(true).then((module) => {
      const args = ['--audio-offset', String(audioOffsetMs)];
      if (startMoment > 0) args.push('--at', startMoment.toFixed(3));
      if (givenSeed !== null) args.push('--seed', givenSeed);
      module.callMain(args);
      return module.velkFirstFrame.then(() => module);
    });
    next.then(() => {
      if (api.readyMs === null) {
        api.readyMs = performance.now();
        keepSite();
      }
      if (state === 'ended' || state === 'loading') {
        if (state === 'loading') state = 'ready';
        playButton.disabled = false;
        playButton.textContent = playLabel();
      }
    }, (e) => showProblem('The demo could not start: ' + e));
  }

  againButton.addEventListener('click', () => {
    if (state !== 'ended') return;
    state = 'ready';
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
  setOffset(audioOffsetMs);

  // --- full screen, keys, taps ---------------------------------------------------------

  function enterFullscreen() {
    const root = document.documentElement;
    if (!root.requestFullscreen) return;
    root.requestFullscreen({navigationUI: 'hide'}).then(() => {
      // Escape then reaches the demo (where the browser allows it) and the page leaves full
      // screen itself; a phone turns to landscape where it can.
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(() => {});
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {});
    }, () => {});
  }

  function leaveFullscreen() {
    if (!document.fullscreenElement) return;
    pageLeavesFullscreen = true;
    document.exitFullscreen().catch(() => {});
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) leaveFullscreen();
    else enterFullscreen();
  }

  // The browser left full screen by itself: where it keeps Escape for that, the demo did not
  // see the key, so it gets the tap it would have had.
  document.addEventListener('fullscreenchange', () => {
    if (document.fullscreenElement) return;
    if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    if (!pageLeavesFullscreen && state === 'playing' && !(navigator.keyboard && navigator.keyboard.lock))
      tapEscape();
    pageLeavesFullscreen = false;
  });

  function tapEscape() {
    if (run) run.velkEscapeTaps = (run.velkEscapeTaps | 0) + 1;
  }

  // Keys the page takes for itself while the demo runs; after the end it takes none.
  document.addEventListener('keydown', (event) => {
    if (state !== 'playing') return;
    const fullscreenKey = (event.code === 'KeyF' && !event.ctrlKey && !event.metaKey && !event.altKey) ||
                          (event.key === 'Enter' && event.altKey);
    if (fullscreenKey) {
      event.preventDefault();
      event.stopPropagation();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    // The arrows go 5 s back or forward (the demo has no use for them).
    if (isArrow(event)) {
      event.preventDefault();
      event.stopPropagation();
      showControls();
      seekTo(wantedMoment() + (event.key === 'ArrowLeft' ? -5 : 5));
      return;
    }
    if (event.key === 'Tab') showControls();
    if (pageKey(event)) {
      event.stopPropagation();
      return;
    }
    // Escape goes on to the demo, and leaves full screen too.
    if (event.key === 'Escape') leaveFullscreen();
  }, true);
  // Keys the page's own controls take, kept from the demo, whose keyboard handling (SDL's)
  // would hold back what the browser does with them: Tab moves the focus, Enter and Space
  // press the focused button, the time bar's keys move it.
  const barKeys = ['Home', 'End', 'PageUp', 'PageDown', 'ArrowUp', 'ArrowDown'];
  const pageKey = (event) => event.key === 'Tab' ||
    ((event.key === 'Enter' || event.key === ' ') && event.target instanceof HTMLButtonElement) ||
    (event.target === momentInput && barKeys.includes(event.key));
  document.addEventListener('keypress', (event) => {
    if (state === 'playing' && pageKey(event)) event.stopPropagation();
  }, true);
  const isArrow = (event) => (event.key === 'ArrowLeft' || event.key === 'ArrowRight') &&
                             !event.altKey && !event.ctrlKey && !event.metaKey && !event.shiftKey;
  document.addEventListener('keyup', (event) => {
    if (state !== 'playing') return;
    if ((event.code === 'KeyF' && !event.ctrlKey && !event.metaKey && !event.altKey) ||
        (event.key === 'Enter' && event.altKey) || isArrow(event)) {
      event.preventDefault();
      event.stopPropagation();
    } else if (pageKey(event)) {
      event.stopPropagation();   // (Space presses a button when it comes up)
    }
  }, true);

  fullscreenButton.addEventListener('click', (event) => {
    event.stopPropagation();
    toggleFullscreen();
  });

  // A tap or a click on the picture: on the closing picture it is Escape; elsewhere it shows
  // the full screen button, the time bar (and the pointer) for a while.
  let controlsTimer = 0;
  document.getElementById('stage').addEventListener('pointerdown', (event) => {
    if (state !== 'playing') return;
    if (api.step === 'ClosingScene') {
      event.preventDefault();
      tapEscape();
      return;
    }
    showControls();
  });
  document.addEventListener('pointermove', (event) => {
    if (state === 'playing' && event.pointerType === 'mouse') showControls();
  });
  timebar.addEventListener('pointerdown', () => { if (state === 'playing') showControls(); });
  function showControls() {
    fullscreenButton.hidden = false;
    body.classList.add('pointer');
    if (timebar.hidden) {
      timebar.hidden = false;
      showMoment(seeking ? wantedMoment() : currentMoment());
      layoutMarks();
    }
    clearTimeout(controlsTimer);
    controlsTimer = setTimeout(() => {
      // Not while the bar is being dragged, under the pointer or reached by the keyboard.
      if (dragging || overBar || (timebar.contains(document.activeElement) && keyboardUsed)) showControls();
      else hideControls();
    }, 2500);
  }
  function hideControls() {
    clearTimeout(controlsTimer);
    fullscreenButton.hidden = true;
    body.classList.remove('pointer');
    timebar.hidden = true;
    tip.hidden = true;
  }
  let keyboardUsed = false;
  document.addEventListener('keydown', () => { keyboardUsed = true; }, true);
  document.addEventListener('pointerdown', () => { keyboardUsed = false; }, true);

  // --- the time bar --------------------------------------------------------------------
  // Where the demo is (read a few times a second), the steps marked with their labels (as
  // ticks alone where the bar is too narrow for them, the step under the pointer in its tip),
  // a click or a drag going there on release, the arrows 5 s back and forward, and a link to
  // the moment. The address carries the moment (#t=SECONDS), once a second and at each seek.

  let dragging = false;
  let overBar = false;
  let startMoment = readAddress();
  let lastAddress = null;

  const pad = (n) => String(n).padStart(2, '0');
  const clock = (seconds) => Math.floor(seconds / 60) + ':' + pad(Math.floor(seconds % 60));

  const playLabel = () => (startMoment > 0 ? 'Play from ' + clock(clampMoment(startMoment)) : 'Play');

  // #t=83, #t=83.5 or #t=1:23; 0 for none.
  function readAddress() {
    const found = /^#t=(?:(\d+):([0-5]\d(?:\.\d+)?)|(\d+(?:\.\d+)?))$/.exec(location.hash);
    if (!found) return 0;
    return found[3] !== undefined ? Number(found[3]) : Number(found[1]) * 60 + Number(found[2]);
  }

  function setAddress(seconds) {
    const hash = seconds === null ? '' : '#t=' + Math.floor(seconds);
    if (hash === lastAddress || capture) return;
    lastAddress = hash;
    try {
      history.replaceState(history.state, '', location.pathname + location.search + hash);
    } catch (e) { /* a page the browser keeps from changing its address */ }
  }

  // Seconds of the timeline the demo is at.
  function currentMoment() {
    if (!run || state !== 'playing' || !run._VelkMomentSlot) return startMoment;
    return clampMoment(run._VelkMomentSlot() / 60);
  }
  // The moment the last request went to while it is under way, else where the demo is.
  let wanted = 0;
  const wantedMoment = () => (seeking ? wanted : currentMoment());

  // The step a moment falls in.
  function stepAt(seconds) {
    let found = null;
    for (const mark of api.marks || []) if (mark.at <= seconds + 1e-6) found = mark;
    return found;
  }

  function showMarks() {
    momentInput.max = String(api.lastMoment);
    marksBox.textContent = '';
    for (const mark of api.marks) {
      const tick = document.createElement('div');
      tick.className = 'mark';
      tick.style.left = (100 * mark.at / api.lastMoment) + '%';
      const label = document.createElement('span');
      label.textContent = mark.label;
      tick.appendChild(label);
      marksBox.appendChild(tick);
    }
    if (!timebar.hidden) layoutMarks();
  }

  // Labels that would overlap one already placed, or leave the bar, are left out (their
  // ticks stay), the step under way's placed first; on a narrow bar all are.
  function layoutMarks() {
    const width = marksBox.getBoundingClientRect().width;
    timebar.classList.toggle('narrow', width < 560);
    if (width < 560) return;
    const right = marksBox.getBoundingClientRect().right;
    const ticks = [...marksBox.children];
    ticks.forEach((tick) => tick.classList.remove('hide-label'));
    const boxes = ticks.map((tick) => tick.firstChild.getBoundingClientRect());
    const order = ticks.map((tick, i) => i).sort((a, b) => ticks[b].classList.contains('here') - ticks[a].classList.contains('here'));
    const placed = [];
    for (const i of order) {
      const box = boxes[i];
      if (box.right > right + 4 || placed.some((other) => box.left < other.right + 10 && box.right > other.left - 10))
        ticks[i].classList.add('hide-label');
      else placed.push(box);
    }
  }
  window.addEventListener('resize', () => { if (!timebar.hidden) layoutMarks(); });

  function showMoment(seconds) {
    const last = api.lastMoment || 0;
    if (!dragging) momentInput.value = String(seconds);
    const shownAt = dragging ? Number(momentInput.value) : seconds;
    momentInput.style.setProperty('--done', (last > 0 ? 100 * shownAt / last : 0) + '%');
    const step = stepAt(shownAt);
    momentText.textContent = clock(shownAt) + ' / ' + clock(last);
    momentStep.textContent = step ? step.label : '';
    momentInput.setAttribute('aria-valuetext', clock(shownAt) + (step ? ', ' + step.label : ''));
    let moved = false;
    for (const [i, tick] of [...marksBox.children].entries()) {
      const here = step !== null && api.marks[i] === step;
      if (tick.classList.contains('here') !== here) moved = true;
      tick.classList.toggle('here', here);
    }
    if (moved && !timebar.hidden) layoutMarks();
  }

  function showTip(seconds) {
    const step = stepAt(seconds);
    const width = momentInput.getBoundingClientRect().width;
    tip.textContent = clock(seconds) + (step ? ' \u00b7 ' + step.label : '');
    tip.hidden = false;
    const half = tip.getBoundingClientRect().width / 2;
    const x = width * seconds / (api.lastMoment || 1);
    tip.style.left = Math.max(half, Math.min(width - half, x)) + 'px';
  }

  // The moment under a pointer on the bar (the thumb's half width at each end is no time).
  function momentUnder(event) {
    const box = momentInput.getBoundingClientRect();
    const fraction = (event.clientX - box.left - 7) / Math.max(1, box.width - 14);
    return clampMoment(fraction * api.lastMoment);
  }

  const track = document.getElementById('track');
  track.addEventListener('pointerenter', () => { overBar = true; });
  track.addEventListener('pointerleave', () => {
    overBar = false;
    if (!dragging) tip.hidden = true;
  });
  track.addEventListener('pointermove', (event) => {
    if (!api.marks) return;
    if (!dragging) showTip(momentUnder(event));
  });
  momentInput.addEventListener('pointerdown', () => { dragging = true; });
  const dragEnds = () => {
    if (!dragging) return;
    dragging = false;
    if (!overBar) tip.hidden = true;
  };
  window.addEventListener('pointerup', dragEnds);
  window.addEventListener('pointercancel', dragEnds);
  // While it moves: the time and step under the pointer; on release (or a key): go there.
  momentInput.addEventListener('input', () => {
    const seconds = Number(momentInput.value);
    showMoment(seconds);
    showTip(seconds);
    showControls();
  });
  momentInput.addEventListener('change', () => {
    dragging = false;
    const seconds = Number(momentInput.value);
    if (!overBar) tip.hidden = true;
    wanted = clampMoment(seconds);
    seekTo(seconds);
  });
  document.getElementById('back').addEventListener('click', () => seekBy(-5));
  document.getElementById('forward').addEventListener('click', () => seekBy(5));
  function seekBy(seconds) {
    showControls();
    wanted = clampMoment(wantedMoment() + seconds);
    seekTo(wanted);
  }

  // A link to the moment the demo is at, copied where the browser lets the page, else shown
  // selected for the viewer to copy.
  shareButton.addEventListener('click', () => {
    const link = location.origin + location.pathname + '#t=' + Math.floor(wantedMoment());
    const said = (text) => {
      shareSaid.textContent = text;
      setTimeout(() => { if (shareSaid.textContent === text) shareSaid.textContent = ''; }, 4000);
    };
    const showLink = () => {
      shareLink.value = link;
      shareLink.hidden = false;
      shareLink.focus();
      shareLink.select();
      let copied = false;
      try { copied = document.execCommand('copy'); } catch (e) { /* not allowed */ }
      said(copied ? 'Link copied' : 'Copy the link');
    };
    showControls();
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(link).then(() => {
        shareLink.hidden = true;
        said('Link copied');
      }, showLink);
    } else {
      showLink();
    }
  });

  // While the demo plays: the bar follows it, the address once a second.
  setInterval(() => {
    if (state !== 'playing' || capture) return;
    const seconds = wantedMoment();
    if (!timebar.hidden && !dragging) showMoment(seconds);
    if (!seeking) setAddress(seconds);
  }, 250);

  // A new #t= typed or followed while the demo plays goes there.
  window.addEventListener('hashchange', () => {
    const seconds = readAddress();
    lastAddress = location.hash;
    if (state === 'playing' && location.hash) {
      wanted = clampMoment(seconds);
      seekTo(seconds);
    } else if (state !== 'playing') {
      startMoment = seconds;
      if (!playButton.disabled) playButton.textContent = playLabel();
    }
  });

  // --- the capture ---------------------------------------------------------------------

  async function runCapture() {
    const list = params.get('frames');
    const args = ['--capture'];
    if (params.has('pictures')) args.push('--pictures', '/pictures');
    else args.push('--trace', '/trace.jsonl');
    if (params.has('at')) args.push('--at', params.get('at'));
    if (list) args.push('--out', '/frames', '--frames', list);
    startPanel.hidden = true;
    await makerDone;   // the capture's run never waits: everything is made first
    run = await makeRun(false);
    state = 'playing';
    const started = performance.now();
    run.callMain(args);
    api.captureMs = performance.now() - started;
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
      if (state !== 'playing') location.reload();
    });
  }
  function keepSite() {
    if (capture || !navigator.serviceWorker) return;
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('service worker: ' + e));
  }

  // --- start ---------------------------------------------------------------------------

  // A download that fails says so in a viewer's words and offers to try again.
  function start() {
    problem.hidden = true;
    retryButton.hidden = true;
    playButton.hidden = false;
    playButton.textContent = 'Loading\u2026';
    load().then(() => {
      if (capture) return runCapture();
      playButton.textContent = 'Preparing\u2026';
      prepare();
      if (autostart) {
        next.then(() => { state = 'ready'; play(); });
      } else {
        playButton.focus();
      }
    }, (e) => {
      console.warn('download: ' + e);
      playButton.hidden = true;
      showProblem('The demo could not be downloaded. Check the connection and try again.');
      retryButton.hidden = false;
      retryButton.focus();
    });
  }
  retryButton.addEventListener('click', start);
  noteListeners = true;
  start();
})();
