// test-interface.js - what tests can ask of the page: window.velkaroshin (page.js lists it).
import {page} from './shared.js';
import {made, makerDone, makerFigures} from './makers.js';
import {currentMoment, seekTo, stoppedRunsAlive} from './seeking.js';

export const api = window.velkaroshin = {
  done: false,           // capture: the run has ended
  trace: null,           // capture: the trace, as velkaroshin-capture --trace writes it
  step: '',              // the step of the sequence under way
  firstFrameMs: null,    // from the click (or the start) to the first frame shown
  readyMs: null,         // from the page's start to the first run ready for the click
  runsReady: 0,          // the runs made ready for the click so far (each waits for its sound)
  captureMs: null,       // capture: the run's time, from its start to its end
  audioOffsetMs: 0,      // the pictures this much later against the music
  state: () => page.state,
  // The maker's progress: files made, their bytes, ms from the page's start to the maker's
  // start, to the first scene's content (the first module and the logo) and to the last
  // file; the ms the run under way has waited for content since the click, and for what
  // it waits now.
  made: () => {
    const run = page.run;
    return Object.assign(makerFigures(), {
      waitedMs: run ? (run.velkWaitedMs || 0) - (run.velkWaitedAtPlay || 0) : 0,
      waiting: run ? run.velkWaiting || '' : '',
    });
  },
  // A file the maker made (/fandiro.mod, /made/picture-01.bmp, ...) as a data: URL (a Promise).
  madeFile: async (path) => {
    await makerDone;
    if (!made.has(path)) throw new Error(path + ' was not made');
    return 'data:application/octet-stream;base64,' + base64(made.get(path));
  },
  // Frame N of the capture's LIST as a data: URL of a PNG image (a Promise).
  framePng: async (n) => {
    if (!page.run || !api.done) throw new Error('the capture has not ended');
    const name = '/frames/frame-' + String(n).padStart(6, '0') + '.png';
    const bytes = page.run.FS.readFile(name);
    return 'data:image/png;base64,' + base64(bytes);
  },
  // Carried picture N (its slot) as the headless runner's --pictures writes it: a data: URL
  // of the BMP file (a Promise).
  pictureBmp: async (n) => {
    if (!page.run || !api.done) throw new Error('the capture has not ended');
    const bytes = page.run.FS.readFile('/pictures/picture-' + String(n).padStart(2, '0') + '.bmp');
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
  stoppedRunsAlive: () => stoppedRunsAlive(),
  // The run's figures: frames run, presented, dropped, the last frame's drift, the sound.
  stats: () => {
    const run = page.run;
    const audioContext = run && run.SDL2 && run.SDL2.audioContext;
    const audio = audioContext ? audioContext.state : 'none';
    const sound = run && run.velkAudio ? run.velkAudio.figures() : {path: 'none'};
    const clock = run && run.velkClock ? run.velkClock.source() : 'none';
    if (page.endFigures) return Object.assign({audio: audio, sound: sound, clock: clock}, page.endFigures);
    if (!run || page.state !== 'playing')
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
