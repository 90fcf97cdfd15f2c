// visitor-checks.mjs - drives the web page as its visitors meet it, in Debian's headless Chromium
// through playwright-core (browser.mjs): the checks of scripts/ci-web.sh that go by the keyboard
// alone, by a mouse's signs of playing, by touch, through a maker that fails and through a
// maker that is slow.
//
//   node visitor-checks.mjs all URL OUTDIR LIST TRACE  the five below, in turn
//   node visitor-checks.mjs keyboard URL OUTDIR        the keyboard alone: the start screen's
//                                                      controls in order (Tab and Shift+Tab),
//                                                      Space and Enter on them, Enter on Play,
//                                                      the time bar's controls, Escape from the
//                                                      picture and from the bar, Play again by
//                                                      Enter; the audio contexts made and closed
//   node visitor-checks.mjs signs URL                  a mouse: no audio context while Play
//                                                      waits, nor after the pointer's moves;
//                                                      one at the press on Play, held
//                                                      suspended until the click
//   node visitor-checks.mjs touch URL OUTDIR           a touch screen: a tap on the closing
//                                                      picture shows the time bar, its End ends
//   node visitor-checks.mjs maker URL OUTDIR           a maker that fails partway, on the start
//                                                      screen and while the demo plays: the
//                                                      page says so, its "Try again" makes
//                                                      the rest
//   node visitor-checks.mjs waiting URL LIST TRACE OUTDIR
//                                                      the capture started beside the makers
//                                                      (?capture&making), two files held back
//                                                      until it waits for each: its trace is
//                                                      TRACE (the Linux capture's), its frames
//                                                      LIST in OUTDIR/web/waiting/frames
//
// Screenshots land in OUTDIR (keyboard-*.png, touch-closing.png, maker-failed*.png). The maker
// check counts the files a whole making gives from the Linux capture's pictures in
// OUTDIR/linux/pictures (ci-web.sh writes them), and two modules.
import fs from 'node:fs';
import path from 'node:path';
import {fail, saveCapture, sleep, watchedPage, withBrowser} from './browser.mjs';

const [mode, ...args] = process.argv.slice(2);

// What has the focus, named as the page names it: an element's id, a link's address, body
// where nothing has it; "(no ring)" where the browser shows no focus ring (:focus-visible).
const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  if (!e || e === document.body) return 'body';
  const name = e.id || (e.tagName === 'A' ? 'link ' + e.getAttribute('href') : e.tagName.toLowerCase());
  return name + (e.matches(':focus-visible') ? '' : ' (no ring)');
});

// KEY pressed until the focus comes back to where it started (at most `most` presses): the
// places it went through, in order.
async function walk(page, key, most) {
  const start = await focused(page);
  const seen = [];
  for (let i = 0; i < most; ++i) {
    await page.keyboard.press(key);
    const now = await focused(page);
    seen.push(now);
    if (now === start) break;
  }
  return seen;
}

const press = async (page, ...keys) => {
  for (const key of keys) await page.keyboard.press(key);
};
const state = (page) => page.evaluate(() => window.velkaroshin.state());
const playing = (page) => page.waitForFunction(() => window.velkaroshin.state() === 'playing' &&
                                                      window.velkaroshin.firstFrameMs !== null, null, {timeout: 30000});
const ended = (page) => page.waitForFunction(() => window.velkaroshin.state() === 'ended', null, {timeout: 15000});
const seeksDone = (page, count) => page.waitForFunction((count) => window.velkaroshin.seeks.length >= count,
                                                        count, {timeout: 30000});
const moment = (page) => page.evaluate(() => window.velkaroshin.moment());
const framesRun = (page) => page.evaluate(() => window.velkaroshin.stats().framesRun);

// Every audio context the page makes, kept where the check can read its state (an init script).
function keepAudioContexts() {
  const Made = window.AudioContext;
  window.velkAudioContexts = [];
  window.AudioContext = class extends Made {
    constructor(...args) {
      super(...args);
      window.velkAudioContexts.push(this);
    }
  };
}

// Stands between the page and its makers (an init script): the first maker's messages after
// its `failAfter` files become its failure ({done, code 1}: what the maker posts when its
// program ends with an error); a file named in `hold` is held back, with every later message
// of its maker, until window.velkRelease(path), or window.velkFailHeld() makes each maker
// holding one fail in its place. window.velkHeld lists the held files that came.
function betweenMakers({failAfter, hold}) {
  const Made = window.Worker;
  const held = new Set(hold || []);
  const queues = [];
  const failure = new MessageEvent('message', {data: {done: true, code: 1}});
  let count = 0;
  window.velkHeld = [];
  window.velkRelease = (file) => {
    held.delete(file);
    for (const queue of queues) {
      while (queue.events.length > 0 && !held.has(queue.events[0].data.path)) queue.deliver(queue.events.shift());
    }
  };
  window.velkFailHeld = () => {
    held.clear();
    for (const queue of queues.filter((q) => q.events.length > 0)) {
      queue.events = [];
      queue.failed = true;
      queue.deliver(failure);
    }
  };
  window.Worker = class extends Made {
    constructor(...args) {
      super(...args);
      const index = count++;
      const queue = {events: [], deliver: null, failed: false};
      queues.push(queue);
      let files = 0;
      this.velkBetween = (handler) => (event) => {
        queue.deliver = (e) => handler.call(this, e);
        const file = event.data.path;
        if (queue.failed) return;
        if (failAfter !== undefined && index === 0 && file && ++files > failAfter) {
          queue.failed = true;
          queue.deliver(failure);
        } else if (queue.events.length > 0 || held.has(file)) {
          if (held.has(file)) window.velkHeld.push(file);
          queue.events.push(event);
        } else {
          handler.call(this, event);
        }
      };
    }
    set onmessage(handler) { super.onmessage = handler ? this.velkBetween(handler) : null; }
    get onmessage() { return super.onmessage; }
  };
}

// --- keyboard
async function keyboard(url, outDir) {
  const origin = new URL(url).origin;
  await withBrowser(async (browser) => {
    const context = await browser.newContext({viewport: {width: 1280, height: 800}});
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], {origin});
    await context.addInitScript(keepAudioContexts);
    const {page, problems} = await watchedPage(context, origin);
    await page.goto(url);
    await page.waitForFunction(() => !document.getElementById('play').disabled, null, {timeout: 60000});
    await sleep(200);

    // The start screen: the focus on Play once it is offered, every control in order.
    const first = await focused(page);
    await page.screenshot({path: path.join(outDir, 'keyboard-start.png')});
    const forward = await walk(page, 'Tab', 10);
    const back = await walk(page, 'Shift+Tab', 10);
    console.log(`keyboard: Play ready, the focus on ${first}; Tab: ${forward.join(' -> ')}; ` +
                `Shift+Tab: ${back.join(' -> ')}`);
    const controls = ['offset-down', 'offset-up', 'link LICENSE.txt', 'link licenses/velkaroshin.txt', 'play'];
    if (first !== 'play') fail(`keyboard: the focus is on ${first} once Play is ready`);
    if (forward.filter((name) => name !== 'body').join() !== controls.join())
      fail('keyboard: Tab goes through ' + forward.join(', '));
    if (back.filter((name) => name !== 'body').join() !== [...controls.slice(0, -1).reverse(), 'play'].join())
      fail('keyboard: Shift+Tab goes through ' + back.join(', '));
    // Space and Enter press the focused button.
    await press(page, 'Tab', 'Tab', ' ');
    const up = await page.locator('#offset-value').textContent();
    await press(page, 'Shift+Tab', 'Enter');
    const down = await page.locator('#offset-value').textContent();
    await press(page, 'Shift+Tab');
    const onPlay = await focused(page);
    await page.keyboard.press('Enter');
    await playing(page);
    await sleep(2000);
    const run = await framesRun(page);
    const onPicture = await focused(page);
    console.log(`keyboard: Space on + gave ${up}, Enter on - gave ${down}; Enter on ${onPlay}: ${run} frames run ` +
                `in 2 s, the focus on ${onPicture}`);
    if (up !== '+10 ms' || down !== '0 ms') fail(`keyboard: Space and Enter on the offset gave ${up} and ${down}`);
    if (onPlay !== 'play') fail(`keyboard: Shift+Tab came to ${onPlay}, not Play`);
    if (run < 60) fail(`keyboard: Enter on Play: ${run} frames run in 2 s`);
    if (!onPicture.startsWith('canvas')) fail(`keyboard: the focus is on ${onPicture} while the demo plays`);

    // The time bar by Tab, then each control by its keys.
    await page.keyboard.press('Tab');
    const barShown = await page.locator('#timebar').isVisible();
    const bar = [await focused(page)];
    for (let i = 0; i < 5; ++i) {
      await page.keyboard.press('Tab');
      bar.push(await focused(page));
    }
    await page.screenshot({path: path.join(outDir, 'keyboard-timebar.png')});
    if (!barShown) fail('keyboard: Tab from the picture shows no time bar');
    if (bar.join() !== 'moment,back,forward,share,stop,fullscreen') fail('keyboard: the time bar by Tab: ' + bar.join(', '));
    // A key that goes to a moment: where the demo is once the seek is done.
    let seeks = 0;
    const seekKey = async (key) => {
      await page.keyboard.press(key);
      await seeksDone(page, ++seeks);
      return moment(page);
    };
    await press(page, 'Shift+Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab');
    const atEnd = {moment: await seekKey('End'), step: await page.evaluate(() => window.velkaroshin.step)};
    const atHome = await seekKey('Home');
    await press(page, 'Tab', 'Tab');
    await seekKey('Enter');
    const forwarded = await seekKey(' ');
    await press(page, 'Shift+Tab');
    const backed = await seekKey(' ');
    await press(page, 'Tab', 'Tab', 'Enter');
    await page.waitForFunction(() => document.getElementById('share-said').textContent !== '', null, {timeout: 3000})
      .catch(() => {});
    const said = await page.locator('#share-said').textContent();
    await sleep(3000);
    const barStays = await page.locator('#timebar').isVisible();
    console.log(`keyboard: the time bar by Tab: ${bar.join(' -> ')}; End: at ${atEnd.moment.toFixed(2)} s ` +
                `(${atEnd.step}); Home: at ${atHome.toFixed(2)} s; Enter and Space on +5 s: at ${forwarded.toFixed(2)} s; ` +
                `Space on -5 s: at ${backed.toFixed(2)} s; Enter on the link: "${said}"; the bar ` +
                `${barStays ? 'stays' : 'hid'} 3 s later with the focus on it`);
    const last = await page.evaluate(() => window.velkaroshin.lastMoment);
    if (atEnd.step !== 'ClosingScene' || Math.abs(atEnd.moment - last) > 0.5) fail(`keyboard: End went to ${atEnd.moment} s`);
    if (atHome > 1) fail(`keyboard: Home went to ${atHome} s`);
    if (forwarded < 9 || forwarded > 11.5) fail(`keyboard: twice +5 s from 0 went to ${forwarded} s`);
    if (backed < 4 || backed > 6.5) fail(`keyboard: -5 s went to ${backed} s`);
    if (said !== 'Link copied') fail(`keyboard: Enter on the link button said "${said}"`);
    if (!barStays) fail('keyboard: the time bar hid with the keyboard\'s focus on it');

    // Back to the picture by Shift+Tab; the bar goes; F and Escape there reach the page and the demo.
    const toPicture = await walk(page, 'Shift+Tab', 4);
    await sleep(3000);
    const barGone = !(await page.locator('#timebar').isVisible());
    const before = await moment(page);
    const arrowed = await seekKey('ArrowRight') - before;
    const fullScreen = () => page.evaluate(() => document.fullscreenElement !== null);
    const screens = [];   // full screen after F, Alt+Enter and Alt+Enter
    for (const key of ['f', 'Alt+Enter', 'Alt+Enter']) {
      await page.keyboard.press(key);
      await sleep(500);
      screens.push(await fullScreen());
    }
    const full = screens.join() === 'true,false,true';
    await page.keyboard.press('Escape');
    await ended(page).catch(() => fail('keyboard: Escape on the picture did not end the demo'));
    const left = await page.waitForFunction(() => document.fullscreenElement === null, null, {timeout: 3000})
      .then(() => true, () => false);
    await sleep(300);
    const onAgain = await focused(page);
    await page.screenshot({path: path.join(outDir, 'keyboard-end.png')});
    console.log(`keyboard: Shift+Tab to the picture: ${toPicture.join(' -> ')}, the bar ${barGone ? 'gone' : 'still shown'} ` +
                `3 s later; ArrowRight: ${arrowed.toFixed(2)} s on; full screen after F, Alt+Enter, Alt+Enter: ` +
                `${screens.join(', ')}; Escape: the end screen, ` +
                `${left ? 'full screen left' : 'still full screen'}, the focus on ${onAgain}`);
    if (toPicture[toPicture.length - 1] !== 'canvas') fail('keyboard: Shift+Tab from the bar went ' + toPicture.join(', '));
    if (!barGone) fail('keyboard: the bar stays with the focus on the picture');
    if (arrowed < 4.5 || arrowed > 6.5) fail(`keyboard: ArrowRight on the picture went ${arrowed} s on`);
    if (!full || !left) fail(`keyboard: full screen after F, Alt+Enter, Alt+Enter: ${screens}; left at Escape: ${left}`);
    if (onAgain !== 'again') fail(`keyboard: the end screen's focus is on ${onAgain}`);

    // Play again by Enter; Escape from the time bar ends it.
    await page.keyboard.press('Enter');
    await playing(page);
    await sleep(2000);
    const runAgain = await framesRun(page);
    const audio = await page.evaluate(() => window.velkaroshin.stats().audio);
    await page.keyboard.press('Tab');
    const fromBar = await focused(page);
    await page.keyboard.press('Escape');
    await ended(page).catch(() => fail('keyboard: Escape on the time bar did not end the demo'));
    // Each ended run's audio context is closed; the next run, ready behind the end screen,
    // has none until the visitor's first key.
    await page.waitForFunction(() => window.velkaroshin.runsReady === 3, null, {timeout: 30000});
    const contexts = await page.evaluate(() => window.velkAudioContexts.map((c) => c.state));
    const closed = contexts.filter((s) => s === 'closed').length;
    await page.keyboard.press('Shift');
    await page.waitForFunction(() => window.velkAudioContexts.length > 2, null, {timeout: 10000}).catch(() => {});
    const afterKey = await page.evaluate(() => window.velkAudioContexts.map((c) => c.state));
    console.log(`keyboard: Enter on Play again: ${runAgain} frames run in 2 s, sound ${audio}; Escape on ${fromBar}: ` +
                `the end screen`);
    console.log(`audio contexts after two ends: ${contexts.length} made, ${closed} closed; after a key on the end ` +
                `screen: ${afterKey.length} made, the new one ${afterKey[2] || 'not made'} (the next run's)`);
    if (runAgain < 60 || audio !== 'running') fail(`keyboard: Play again: ${runAgain} frames run, sound ${audio}`);
    if (fromBar !== 'moment') fail(`keyboard: Tab went to ${fromBar} in the second run`);
    if (contexts.length !== 2 || closed !== 2)
      fail('keyboard: the audio contexts after two ends: ' + contexts.join(' '));
    if (afterKey.length !== 3 || afterKey[2] === 'closed')
      fail('keyboard: the audio contexts after a key on the end screen: ' + afterKey.join(' '));
    for (const p of problems) fail('keyboard: ' + p);
    await context.close();
  });
}

// --- touch: the closing picture on a phone held sideways
async function touch(url, outDir) {
  const origin = new URL(url).origin;
  await withBrowser(async (browser) => {
    const context = await browser.newContext({viewport: {width: 844, height: 390}, deviceScaleFactor: 3,
                                              isMobile: true, hasTouch: true});
    const {page, problems} = await watchedPage(context, origin);
    await page.goto(url);
    await page.waitForFunction(() => !document.getElementById('play').disabled, null, {timeout: 60000});
    const words = (await page.locator('#start .keys').textContent()).replace(/\s+/g, ' ').trim();
    await page.tap('#play');
    await playing(page);
    const last = await page.evaluate(() => window.velkaroshin.lastMoment);
    await page.evaluate((t) => window.velkaroshin.seek(t), last);
    await page.waitForFunction(() => window.velkaroshin.step === 'ClosingScene', null, {timeout: 30000});
    await sleep(500);
    await page.touchscreen.tap(422, 195);
    const shown = await page.waitForSelector('#timebar', {state: 'visible', timeout: 2000}).then(() => true, () => false);
    const named = await page.textContent('#moment-step');
    await sleep(1000);
    const after = {state: await state(page), step: await page.evaluate(() => window.velkaroshin.step)};
    await page.screenshot({path: path.join(outDir, 'touch-closing.png')});
    // (Tapped again first: the bar hides 2.5 s after the last tap.)
    await page.touchscreen.tap(422, 195);
    const tapped = Date.now();
    await page.tap('#stop');
    const over = await ended(page).then(() => true, () => false);
    console.log(`touch: the start screen says "${words}"`);
    console.log(`touch: a tap on the closing picture: the time bar ${shown ? 'shown' : 'not shown'} at "${named}", 1 s later ` +
                `${after.state} in ${after.step}; End on the bar: ${over ? 'the end screen ' +
                ((Date.now() - tapped) / 1000).toFixed(1) + ' s later' : 'no end'}`);
    if (!/time bar's End/.test(words)) fail('touch: the start screen does not name the time bar\'s End');
    if (!shown || after.state !== 'playing' || after.step !== 'ClosingScene')
      fail(`touch: a tap on the closing picture: bar ${shown}, ${after.state} in ${after.step}`);
    if (!over) fail('touch: End on the time bar did not end the demo');
    if (named !== 'Closing') fail(`touch: the time bar names the closing picture "${named}"`);
    for (const p of problems) fail('touch: ' + p);
    await context.close();
  });
}

// --- signs: a visitor with a mouse. The run waiting behind the start screen makes no audio
// context until the visitor's own act (the press), the pointer's moves only let it go on to
// the sound library's tables; the context made at the press stays suspended until the click.
async function signs(url) {
  const origin = new URL(url).origin;
  await withBrowser(async (browser) => {
    const context = await browser.newContext({viewport: {width: 1280, height: 800}});
    await context.addInitScript(keepAudioContexts);
    const {page, problems} = await watchedPage(context, origin);
    const contexts = () => page.evaluate(() => window.velkAudioContexts.map((c) => c.state));
    await page.goto(url);
    await page.waitForFunction(() => !document.getElementById('play').disabled, null, {timeout: 60000});
    await sleep(500);
    const atReady = await contexts();
    await page.mouse.move(100, 100);
    await page.mouse.move(500, 300, {steps: 5});
    await sleep(500);
    const afterMoves = await contexts();
    const box = await page.locator('#play').boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2, {steps: 5});
    await page.mouse.down();
    const held = await page.waitForFunction(() => window.velkAudioContexts.length === 1 &&
                                                  window.velkAudioContexts[0].state === 'suspended',
                                            null, {timeout: 10000}).then(() => true, () => false);
    const atPress = await contexts();
    await page.mouse.up();
    await playing(page);
    await sleep(1000);
    const audio = await page.evaluate(() => window.velkaroshin.stats().audio);
    const first = await page.evaluate(() => window.velkaroshin.firstFrameMs);
    console.log(`signs: audio contexts with Play ready: ${atReady.length}; after the pointer's moves: ` +
                `${afterMoves.length}; pressed on Play: ${atPress.length} (${atPress.join(' ')}); the click: ` +
                `its first frame ${first.toFixed(0)} ms after it, sound ${audio}`);
    if (atReady.length !== 0 || afterMoves.length !== 0)
      fail(`signs: audio contexts made before the visitor's press: ${atReady.length}, ${afterMoves.length}`);
    if (!held) fail(`signs: the press on Play made ${atPress.join(' ') || 'no audio context'}, not one held suspended`);
    if (audio !== 'running') fail(`signs: after the click the sound is ${audio}`);
    for (const p of problems) fail('signs: ' + p);
    await context.close();
  });
}

// --- maker: a maker fails partway, on the start screen (the first maker after two files) and
// while the demo plays (the maker of a later scene's picture, once the demo plays)
const MakerFailures = [
  {name: 'on the start screen', query: '', between: {failAfter: 2}, shot: 'maker-failed.png',
    failed: async () => {}, after: 'play'},
  {name: 'while the demo plays', query: '?autostart', between: {hold: ['/made/picture-19.bmp']},
    shot: 'maker-failed-playing.png', after: 'canvas',
    failed: async (page) => {
      await playing(page);
      await page.waitForFunction(() => window.velkHeld.length > 0, null, {timeout: 30000});
      await page.evaluate(() => window.velkFailHeld());
    }},
];

async function maker(url, outDir) {
  const origin = new URL(url).origin;
  const whole = fs.readdirSync(path.join(outDir, 'linux', 'pictures')).length + 2;
  await withBrowser(async (browser) => {
    for (const failure of MakerFailures) {
      const context = await browser.newContext({viewport: {width: 1280, height: 800}, serviceWorkers: 'block'});
      await context.addInitScript(betweenMakers, failure.between);
      const {page, problems} = await watchedPage(context, origin);
      await page.goto(url + failure.query);
      await failure.failed(page);
      await page.waitForSelector('#retry', {state: 'visible', timeout: 60000});
      await sleep(200);
      const said = await page.textContent('#problem');
      const onRetry = await focused(page);
      const then = {files: (await page.evaluate(() => window.velkaroshin.made())).files, state: await state(page),
                    play: await page.locator('#play').isVisible()};
      await page.screenshot({path: path.join(outDir, failure.shot)});
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => window.velkaroshin.made().doneMs !== null &&
                                       !document.getElementById('play').disabled, null, {timeout: 60000});
      const made = (await page.evaluate(() => window.velkaroshin.made())).files;
      const problemGone = !(await page.locator('#problem').isVisible());
      const onAfter = await focused(page);
      if (failure.after === 'play') await page.keyboard.press('Enter');
      await playing(page);
      const from = await framesRun(page);
      await sleep(2000);
      const run = (await framesRun(page)) - from;
      console.log(`maker ${failure.name}: "${said}" (${then.files} files made by then, ${then.state}, Play ` +
                  `${then.play ? 'shown' : 'hidden'}), the focus on ${onRetry}; Enter on Try again: ${made} of ` +
                  `${whole} files made, the message ${problemGone ? 'gone' : 'still shown'}, the focus on ${onAfter}; ` +
                  `${run} frames run in the next 2 s`);
      const where = `maker ${failure.name}: `;
      if (said !== 'The demo could not make its pictures and music (code 1).') fail(where + 'the page says ' + JSON.stringify(said));
      if (onRetry !== 'retry') fail(where + `the focus is on ${onRetry}, not Try again`);
      if (then.play !== (then.state !== 'playing')) fail(where + `Play ${then.play ? 'shown' : 'hidden'} while ${then.state}`);
      if (made !== whole || !problemGone) fail(where + `after Try again ${made} of ${whole} files made`);
      if (onAfter !== failure.after) fail(where + `after Try again the focus is on ${onAfter}`);
      if (run < 60) fail(where + `${run} frames run in 2 s after Try again`);
      // The failure and its message are what this check asked for.
      for (const p of problems.filter((p) => !p.startsWith('console error: The demo could not make'))) fail(where + p);
      await context.close();
    }
  });
}

// --- waiting: the capture beside the makers, a picture of a later scene and the second
// module held back until it waits for each
async function waiting(url, list, tracePath, outDir) {
  const origin = new URL(url).origin;
  const hold = ['/made/picture-19.bmp', '/kolmarine8.xm'];
  await withBrowser(async (browser) => {
    const context = await browser.newContext();
    await context.addInitScript(betweenMakers, {hold});
    const {page, problems} = await watchedPage(context, origin);
    await page.goto(url + '?capture&making&frames=' + encodeURIComponent(list));
    const waits = [];   // {path, held} for each file the capture waited for
    const deadline = Date.now() + 10 * 60 * 1000;
    let since = null;
    for (;;) {
      const now = await page.evaluate(() => ({done: window.velkaroshin.done, waiting: window.velkaroshin.made().waiting,
                                              held: window.velkHeld}));
      if (now.done || Date.now() > deadline) break;
      if (now.waiting && !waits.some((w) => w.path === now.waiting))
        waits.push({path: now.waiting, held: hold.includes(now.waiting)});
      // A held file the capture waits for: let it wait a second, then let the file through.
      if (hold.includes(now.waiting) && now.held.includes(now.waiting)) {
        since = since || Date.now();
        if (Date.now() - since >= 1000) {
          await page.evaluate((file) => window.velkRelease(file), now.waiting);
          since = null;
        }
      }
      await sleep(50);
    }
    const figures = await page.evaluate(() => ({done: window.velkaroshin.done, ms: window.velkaroshin.captureMs,
                                                waitedMs: window.velkaroshin.made().waitedMs}));
    if (!figures.done) {
      fail('waiting: the capture did not end; it waited for ' + waits.map((w) => w.path).join(', '));
      return;
    }
    const trace = await saveCapture(page, list, path.join(outDir, 'web', 'waiting'));
    const same = trace === fs.readFileSync(tracePath, 'utf8');
    console.log(`waiting: the capture beside the makers waited for ${waits.map((w) => w.path + (w.held ? ' (held back)' : ''))
      .join(', ')}: ${(figures.waitedMs / 1000).toFixed(2)} s in all, ended in ${(figures.ms / 1000).toFixed(2)} s; ` +
                `the trace ${same ? 'is' : 'differs from'} the Linux capture's (${trace.trim().split('\n').length} lines)`);
    for (const file of hold) if (!waits.some((w) => w.path === file)) fail(`waiting: the capture never waited for ${file}`);
    if (!same) fail('waiting: the trace differs from the Linux capture\'s');
    for (const p of problems) fail('waiting: ' + p);
    await context.close();
  });
}

try {
  if (mode === 'keyboard') await keyboard(args[0], args[1]);
  else if (mode === 'signs') await signs(args[0]);
  else if (mode === 'touch') await touch(args[0], args[1]);
  else if (mode === 'maker') await maker(args[0], args[1]);
  else if (mode === 'waiting') await waiting(args[0], args[1], args[2], args[3]);
  else if (mode === 'all') {
    const [url, outDir, list, trace] = args;
    await keyboard(url, outDir);
    await signs(url);
    await touch(url, outDir);
    await maker(url, outDir);
    await waiting(url, list, trace, outDir);
  } else {
    fail('usage: visitor-checks.mjs all|keyboard|signs|touch|maker|waiting ...');
  }
} catch (error) {
  fail(error.stack || String(error));
}
