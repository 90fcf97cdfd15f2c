// timebar.js - the time bar: where the demo is (read a few times a second), the steps marked
// with their labels (as ticks alone where the bar is too narrow for them, the step under the
// pointer in its tip), a click or a drag going there on release, the buttons 5 s back and
// forward, and a link to the moment. The address carries the moment (#t=SECONDS), once a
// second and at each seek.
import {showControls} from './controls.js';
import {clampMoment, isSeeking, seekTo, wantedMoment} from './seeking.js';
import {
  capture, marksBox, momentInput, momentStep, momentText, page, playButton, shareButton, shareLink, shareSaid,
  timebar, tip,
} from './shared.js';
import {api} from './test-interface.js';

let dragging = false;
let overBar = false;
let lastAddress = null;
page.startMoment = readAddress();

// The bar is being dragged or is under the pointer.
export const barInUse = () => dragging || overBar;

const pad = (n) => String(n).padStart(2, '0');
const clock = (seconds) => Math.floor(seconds / 60) + ':' + pad(Math.floor(seconds % 60));

export const playLabel = () => (page.startMoment > 0 ? 'Play from ' + clock(clampMoment(page.startMoment)) : 'Play');

// #t=83, #t=83.5 or #t=1:23; 0 for none.
function readAddress() {
  const found = /^#t=(?:(\d+):([0-5]\d(?:\.\d+)?)|(\d+(?:\.\d+)?))$/.exec(location.hash);
  if (!found) return 0;
  return found[3] !== undefined ? Number(found[3]) : Number(found[1]) * 60 + Number(found[2]);
}

export function setAddress(seconds) {
  const hash = seconds === null ? '' : '#t=' + Math.floor(seconds);
  if (hash === lastAddress || capture) return;
  lastAddress = hash;
  try {
    history.replaceState(history.state, '', location.pathname + location.search + hash);
  } catch { /* a page the browser keeps from changing its address */ }
}

// The step a moment falls in. The marks' moments come to four decimals (web/web_main.cpp),
// which may round a step's first frame up past its own moment: half of that last decimal is
// allowed (a frame is a sixtieth of a second).
function stepAt(seconds) {
  let found = null;
  for (const mark of api.marks || []) if (mark.at <= seconds + 5e-5) found = mark;
  return found;
}

export function showMarks() {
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
export function layoutMarks() {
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

export function showMoment(seconds) {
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
  seekTo(seconds);
});
document.getElementById('back').addEventListener('click', () => seekBy(-5));
document.getElementById('forward').addEventListener('click', () => seekBy(5));
function seekBy(seconds) {
  showControls();
  seekTo(clampMoment(wantedMoment() + seconds));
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
    try { copied = document.execCommand('copy'); } catch { /* not allowed */ }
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
  if (page.state !== 'playing' || capture) return;
  const seconds = wantedMoment();
  if (!timebar.hidden && !dragging) showMoment(seconds);
  if (!isSeeking()) setAddress(seconds);
}, 250);

// A new #t= typed or followed while the demo plays goes there.
window.addEventListener('hashchange', () => {
  const seconds = readAddress();
  lastAddress = location.hash;
  if (page.state === 'playing' && location.hash) {
    seekTo(seconds);
  } else if (page.state !== 'playing') {
    page.startMoment = seconds;
    if (!playButton.disabled) playButton.textContent = playLabel();
  }
});
