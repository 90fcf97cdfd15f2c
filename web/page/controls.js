// controls.js - keys and controls: full screen, the keys the page takes for itself while the
// demo runs, taps on the picture, and the showing and hiding of the controls (the full screen
// button and the time bar).
import {seekTo, wantedMoment} from './seeking.js';
import {body, fullscreenButton, momentInput, page, timebar, tip} from './shared.js';
import {api} from './test-interface.js';
import {barInUse, layoutMarks, showMoment} from './timebar.js';

let pageLeavesFullscreen = false;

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

export function leaveFullscreen() {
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
  if (!pageLeavesFullscreen && page.state === 'playing' && !(navigator.keyboard && navigator.keyboard.lock))
    tapEscape();
  pageLeavesFullscreen = false;
});

function tapEscape() {
  if (page.run) page.run.velkEscapeTaps = (page.run.velkEscapeTaps | 0) + 1;
}

// Keys the page takes for itself while the demo runs; after the end it takes none.
document.addEventListener('keydown', (event) => {
  if (page.state !== 'playing') return;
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
  if (page.state === 'playing' && pageKey(event)) event.stopPropagation();
}, true);
const isArrow = (event) => (event.key === 'ArrowLeft' || event.key === 'ArrowRight') &&
                           !event.altKey && !event.ctrlKey && !event.metaKey && !event.shiftKey;
document.addEventListener('keyup', (event) => {
  if (page.state !== 'playing') return;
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
  if (page.state !== 'playing') return;
  if (api.step === 'ClosingScene') {
    event.preventDefault();
    tapEscape();
    return;
  }
  showControls();
});
document.addEventListener('pointermove', (event) => {
  if (page.state === 'playing' && event.pointerType === 'mouse') showControls();
});
timebar.addEventListener('pointerdown', () => { if (page.state === 'playing') showControls(); });

export function showControls() {
  fullscreenButton.hidden = false;
  body.classList.add('pointer');
  if (timebar.hidden) {
    timebar.hidden = false;
    showMoment(wantedMoment());
    layoutMarks();
  }
  clearTimeout(controlsTimer);
  controlsTimer = setTimeout(() => {
    // Not while the bar is being dragged, under the pointer or reached by the keyboard.
    if (barInUse() || (timebar.contains(document.activeElement) && keyboardUsed)) showControls();
    else hideControls();
  }, 2500);
}

export function hideControls() {
  clearTimeout(controlsTimer);
  fullscreenButton.hidden = true;
  body.classList.remove('pointer');
  timebar.hidden = true;
  tip.hidden = true;
}

let keyboardUsed = false;
document.addEventListener('keydown', () => { keyboardUsed = true; }, true);
document.addEventListener('pointerdown', () => { keyboardUsed = false; }, true);
