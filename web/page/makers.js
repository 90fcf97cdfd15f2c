// makers.js - the page's made content: its makers (maker.js, Web Workers running the same
// program) and the files they make, copied into every run.
//
// The page carries no pictures and no modules: its makers (two where the machine has the
// cores) make them from the scores, the first scene's first (the first module and the logo at
// once), and post each file as it is done. They are made with the page, so that they are ready
// when the program is. Every run gets every file made so far when it is made and each later
// one as it comes; a run that wants one not made yet waits for it
// (platform/hosts/web_content.h). The maker works beside the page's own thread, which draws
// the frames: nothing holds a frame back but the copy of a file into the runs. A maker that
// fails says so on the start screen with "Try again", which gives its share to a new one.
import {showProblem} from './shared.js';

export const made = new Map();  // path -> bytes
let madeBytes = 0;
const liveRuns = new Set();     // the runs the files go into
let makerStartMs = null;
let makerFirstSceneMs = null;
let makerDoneMs = null;
let makerDoneOk;
// Every file made (by a maker made again, where one failed).
export const makerDone = new Promise((resolve) => { makerDoneOk = resolve; });
// The first scene's content: the first module and the opening logo.
const firstScene = ['/fandiro.mod', '/made/picture-01.bmp'];

// Files made, their bytes, and the ms from the page's start to the maker's start, to the
// first scene's content and to the last file.
export const makerFigures = () => ({files: made.size, bytes: madeBytes, startMs: makerStartMs,
                                    firstSceneMs: makerFirstSceneMs, doneMs: makerDoneMs});

function putMade(module, path, bytes) {
  const folder = path.substring(0, path.lastIndexOf('/'));
  if (folder && !module.FS.analyzePath(folder).exists) module.FS.mkdirTree(folder);
  module.FS.writeFile(path, bytes);
}

// A new run takes what has been made so far and every file made after.
export function joinMade(module) {
  for (const [path, bytes] of made) putMade(module, path, bytes);
  liveRuns.add(module);
}

// A run that ended or was stopped takes no more.
export function leaveMade(module) {
  liveRuns.delete(module);
}

const makerCount = Math.min(2, Math.max(1, (navigator.hardwareConcurrency || 1) - 1));
let makers = [];
let makersLeft = 0;
let program = null;      // what the makers are given: the loader, the compiled program and its data
let programLoader = null;
let programData = null;
let failedShares = [];   // the shares of the makers that failed, for "Try again"

// The workers, made with the page (their script is read meanwhile).
export function makeMakers() {
  for (const maker of makers) maker.terminate();
  failedShares = [];
  makers = [];
  for (let i = 0; i < makerCount; ++i) makers.push(makeMaker());
}

// The workers start once the program is compiled and its data is in: each gets the page's
// own copies of the loader (a Blob), the compiled program and the data, so that a visit
// downloads and compiles the program once.
export function startMakers(loader, compiledProgram, dataBytes) {
  programLoader = loader;
  program = compiledProgram;
  programData = dataBytes;
  makerStartMs = performance.now();
  makersLeft = makers.length;
  makers.forEach(giveShare);
}

const giveShare = (maker, index) =>
  maker.postMessage({loader: programLoader, module: program, data: programData, index: index, count: makers.length});

// "Try again" after a maker failed: its share is made again by a new one (the files it made
// before it failed are kept, the same bytes again are not).
function makeFailedAgain() {
  for (const index of failedShares.splice(0)) {
    makers[index] = makeMaker();
    giveShare(makers[index], index);
  }
}

function makeMaker() {
  const maker = new Worker('maker.js');
  let failed = false;
  const fail = (text) => {
    if (failed) return;
    failed = true;
    maker.terminate();
    failedShares.push(makers.indexOf(maker));
    showProblem(text, makeFailedAgain);
  };
  maker.onmessage = (event) => {
    const message = event.data;
    if (failed) return;
    if (message.log) console.log('maker: ' + message.log);
    if (message.path && !made.has(message.path)) {
      made.set(message.path, message.bytes);
      madeBytes += message.bytes.length;
      for (const module of liveRuns) putMade(module, message.path, message.bytes);
      if (makerFirstSceneMs === null && firstScene.every((path) => made.has(path)))
        makerFirstSceneMs = performance.now();
    }
    if (message.done) {
      if (message.code !== 0) {
        fail('The demo could not make its pictures and music (code ' + message.code + ').');
        return;
      }
      maker.terminate();
      if (--makersLeft === 0) {
        makerDoneMs = performance.now();
        makerDoneOk();
      }
    }
  };
  maker.onerror = (event) => fail('The demo could not make its pictures and music: ' + event.message);
  return maker;
}
