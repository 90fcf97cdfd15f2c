// shared.js - what the page's modules share: the address's settings, the page's elements, the
// run under way and the page's state, and the start screen's word on a problem with its
// "Try again".

export const params = new URLSearchParams(location.search);
export const capture = params.has('capture');
export const autostart = params.has('autostart');

const byId = (id) => document.getElementById(id);
export const body = document.body;
export const canvas = byId('canvas');
export const still = byId('still');
export const startPanel = byId('start');
export const endPanel = byId('end');
export const playButton = byId('play');
export const againButton = byId('again');
export const fullscreenButton = byId('fullscreen');
export const retryButton = byId('retry');
export const offsetValue = byId('offset-value');
export const timebar = byId('timebar');
export const momentInput = byId('moment');
export const marksBox = byId('marks');
export const tip = byId('tip');
export const momentText = byId('moment-text');
export const momentStep = byId('moment-step');
export const shareButton = byId('share');
export const shareLink = byId('share-link');
export const shareSaid = byId('share-said');
const problem = byId('problem');

// What more than one module changes.
export const page = {
  run: null,           // the run under way or ended
  state: 'loading',    // loading, ready, starting (Play clicked, up to the first frame), playing, ended
  endFigures: null,    // the figures the run under way gave at its end
  startMoment: 0,      // the moment the next run starts at (the address's #t=)
};

// A problem, in a viewer's words, on the start screen (over the demo, if it plays); with a
// way to mend it, "Try again" beside it, which does that once.
let retryAction = null;
export function showProblem(text, retry) {
  problem.textContent = text;
  problem.hidden = false;
  if (page.state === 'playing') playButton.hidden = true;
  startPanel.hidden = false;
  retryAction = retry || null;
  retryButton.hidden = !retry;
  if (retry) retryButton.focus();
  console.error(text);
}

// The start screen's problem and its "Try again" hidden again (a new start).
export function hideProblem() {
  problem.hidden = true;
  retryButton.hidden = true;
  retryAction = null;
}

retryButton.addEventListener('click', () => {
  const retry = retryAction;
  hideProblem();
  if (page.state === 'playing') {
    startPanel.hidden = true;
    playButton.hidden = false;
    canvas.focus({preventScroll: true});
  } else if (!playButton.hidden && !playButton.disabled) {
    playButton.focus();
  }
  if (retry) retry();
});
