// controls.js - keys and controls: full screen, the keys the page takes for itself while the
// demo runs, taps on the picture, and the showing and hiding of the controls (the full screen
// button and the time bar).
import {seekTo, wantedMoment} from './seeking.js';
import {body, canvas, fullscreenButton, page, timebar, tip} from './shared.js';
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

// Keys the page takes for itself while the demo runs; after the end it takes none. SDL
// listens for keys on the canvas alone (platform/hosts/web_backend.cpp), which has the focus
// while the demo plays: the page's own controls keep the browser's keys (Tab, Enter, Space,
// the time bar's), and the keys below never reach the demo.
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
  // Tab moves the focus, from the picture too (SDL would hold it back), and shows the controls.
  if (event.key === 'Tab') {
    showControls();
    event.stopPropagation();
    return;
  }
  // Escape reaches the demo from the picture; pressed on one of the page's controls, it is
  // handed on as a tap. It leaves full screen too.
  if (event.key === 'Escape') {
    leaveFullscreen();
    if (event.target !== canvas) {
      event.preventDefault();
      if (!event.repeat) tapEscape();
    }
  }
}, true);
const isArrow = (event) => (event.key === 'ArrowLeft' || event.key === 'ArrowRight') &&
                           !event.altKey && !event.ctrlKey && !event.metaKey && !event.shiftKey;
document.addEventListener('keyup', (event) => {
  if (page.state !== 'playing') return;
  if ((event.code === 'KeyF' && !event.ctrlKey && !event.metaKey && !event.altKey) ||
      (event.key === 'Enter' && event.altKey) || isArrow(event)) {
    event.preventDefault();
    event.stopPropagation();
  }
}, true);

fullscreenButton.addEventListener('click', (event) => {
  event.stopPropagation();
  toggleFullscreen();
});

// A tap or a click on the picture shows the full screen button, the time bar (and the
// pointer) for a while, on the closing picture too; the time bar's End is Escape, for a touch
// screen: it ends the demo, and on the closing picture starts the closing slide.
let controlsTimer = 0;
document.getElementById('stage').addEventListener('pointerdown', () => {
  if (page.state === 'playing') showControls();
});
document.getElementById('stop').addEventListener('click', () => {
  if (page.state === 'playing') tapEscape();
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
    if (barInUse() || (controlsFocused() && keyboardUsed)) showControls();
    else hideControls();
  }, 2500);
}

const controlsFocused = () => timebar.contains(document.activeElement) || document.activeElement === fullscreenButton;

// The controls hidden; the focus they had goes back to the picture while the demo plays.
export function hideControls() {
  const hadFocus = controlsFocused();
  clearTimeout(controlsTimer);
  fullscreenButton.hidden = true;
  body.classList.remove('pointer');
  timebar.hidden = true;
  tip.hidden = true;
  if (hadFocus && page.state === 'playing') canvas.focus({preventScroll: true});
}

let keyboardUsed = false;
document.addEventListener('keydown', () => { keyboardUsed = true; }, true);
document.addEventListener('pointerdown', () => { keyboardUsed = false; }, true);
