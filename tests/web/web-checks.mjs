// web-checks.mjs - drives the web page in Debian's headless Chromium through playwright-core:
// the checks scripts/ci-web.sh runs, and the figures scripts/measure-web.sh reports.
//
//   node web-checks.mjs frames TRACE                  the frames to compare: LIST on stdout
//   node web-checks.mjs capture URL LIST OUTDIR [AT]  the page's capture: OUTDIR/trace.jsonl,
//                                                     OUTDIR/frames/frame-NNNNNN.png, its time;
//                                                     AT: from that moment (at=)
//   node web-checks.mjs seekframes TRACE              the frames to compare after a capture's
//                                                     moment (its trace's seek line): LIST
//   node web-checks.mjs pictures URL SLOTS OUTDIR     the page's carried pictures (SLOTS: 1,2,...)
//                                                     as OUTDIR/picture-NN.bmp
//   node web-checks.mjs modules URL NAMES OUTDIR      the modules the page makes (NAMES:
//                                                     fandiro.mod,...) as OUTDIR/NAME
//   node web-checks.mjs live URL OUTDIR               the live checks (sound, pace, errors,
//                                                     Escape, end, phones, a CPU 4x slower,
//                                                     no AudioWorklet, the audio offset, a
//                                                     second visit offline, the manifest and
//                                                     icons, the shared link's tags and picture,
//                                                     a failed download), screenshots
//   node web-checks.mjs update URL LINK OLD NEW       a new build replaces the old one whole on
//                                                     the next visit: URL serves the folder
//                                                     LINK, a link to OLD, then to NEW
//   node web-checks.mjs measure URL SECONDS           Play ready on first visits under five
//                                                     conditions of network and CPU (the
//                                                     makers slowed too in two), the making's
//                                                     times; SECONDS of the live page with a
//                                                     CPU 4x slower
//   node web-checks.mjs once URL                      a first visit downloads the program and
//                                                     its loader once and compiles it once,
//                                                     the page and its makers together
//   node web-checks.mjs moments URL OUTDIR            going to moments in the live page: a link
//                                                     with #t=, the arrows, a click on the time
//                                                     bar, the link button, ten seeks and the
//                                                     memory after, Escape; the time bar's
//                                                     screenshots (desktop, phone), its row
//                                                     on one line at 360 px
//   node web-checks.mjs seektimes URL COUNT           the figures of COUNT seeks to spread
//                                                     moments, at full speed and with the CPU
//                                                     4x slower
//
// The browser is Debian's (CHROMIUM, default /usr/lib/chromium/chromium-headless-shell);
// playwright-core downloads none of its own (browser.mjs).
import fs from 'node:fs';
import path from 'node:path';
import {fail, saveCapture, sleep, watchedPage, withBrowser} from './browser.mjs';

const [mode, ...args] = process.argv.slice(2);

const fixed = (x) => (typeof x === 'number' ? x.toFixed(1) : String(x));

// --- frames: three frames of every step that presents any (its first, middle and last),
// and every 97th frame of the run.
function framesOfTrace(tracePath) {
  const lines = fs.readFileSync(tracePath, 'utf8').trim().split('\n').map((line) => JSON.parse(line));
  const steps = lines.filter((e) => e.ev === 'step').map((e) => e.frame);
  const end = lines[lines.length - 1].frame;
  const wanted = new Set();
  steps.forEach((first, i) => {
    const next = i + 1 < steps.length ? steps[i + 1] : end;
    if (next <= first) return;
    wanted.add(first);
    wanted.add(Math.floor((first + next - 1) / 2));
    wanted.add(next - 1);
  });
  for (let f = 0; f < end; f += 97) wanted.add(f);
  return [...wanted].sort((a, b) => a - b).join(',');
}

// --- capture
async function capture(url, list, outDir, at) {
  fs.mkdirSync(path.join(outDir, 'frames'), {recursive: true});
  const origin = new URL(url).origin;
  return withBrowser(async (browser) => {
    const context = await browser.newContext();
    const {page, problems} = await watchedPage(context, origin);
    const started = Date.now();
    await page.goto(url + '?capture' + (at ? '&at=' + encodeURIComponent(at) : '') +
                    '&frames=' + encodeURIComponent(list));
    await page.waitForFunction(() => window.velkaroshin && window.velkaroshin.done, null,
                               {timeout: 20 * 60 * 1000, polling: 500});
    const seconds = (Date.now() - started) / 1000;
    const trace = await saveCapture(page, list, outDir);
    const frames = trace.trim().split('\n').map((l) => JSON.parse(l)).pop().frame;
    const runSeconds = (await page.evaluate(() => window.velkaroshin.captureMs)) / 1000;
    if (at) console.log(`capture in the page from ${at}: to frame ${frames} in ${runSeconds.toFixed(2)} s`);
    else console.log(`capture in the page: ${frames} frames in ${runSeconds.toFixed(2)} s, ` +
                `${(frames / runSeconds).toFixed(0)} frames/s (${seconds.toFixed(1)} s with the page's loading)`);
    for (const p of problems) fail(p);
  });
}

// --- files the page's capture mode hands out as data: URLs, each saved as OUTDIR/NAME
async function saveFromCapture(url, outDir, items, read) {
  fs.mkdirSync(outDir, {recursive: true});
  const origin = new URL(url).origin;
  return withBrowser(async (browser) => {
    const context = await browser.newContext();
    const {page, problems} = await watchedPage(context, origin);
    await page.goto(url + '?capture&pictures');
    await page.waitForFunction(() => window.velkaroshin && window.velkaroshin.done, null, {timeout: 120000});
    for (const item of items) {
      const {name, dataUrl} = await read(page, item);
      fs.writeFileSync(path.join(outDir, name), Buffer.from(dataUrl.split(',')[1], 'base64'));
    }
    for (const p of problems) fail(p);
  });
}

// --- pictures: the page's carried pictures (SLOTS: 1,2,...) as OUTDIR/picture-NN.bmp
function pictures(url, slots, outDir) {
  return saveFromCapture(url, outDir, slots.split(','), async (page, n) => ({
    name: 'picture-' + n.padStart(2, '0') + '.bmp',
    dataUrl: await page.evaluate((n) => window.velkaroshin.pictureBmp(n), Number(n)),
  }));
}

// --- modules: the page's maker writes them beside the program (/NAME)
function modules(url, names, outDir) {
  return saveFromCapture(url, outDir, names.split(','), async (page, name) => ({
    name,
    dataUrl: await page.evaluate((path) => window.velkaroshin.madeFile(path), '/' + name),
  }));
}

// --- live
async function live(url, outDir) {
  fs.mkdirSync(outDir, {recursive: true});
  const origin = new URL(url).origin;
  await withBrowser(async (browser) => {
    // The start screen, as a desktop shows it.
    {
      const context = await browser.newContext({viewport: {width: 1280, height: 800}});
      const {page, problems} = await watchedPage(context, origin);
      await page.goto(url);
      await page.waitForFunction(() => !document.getElementById('play').disabled, null, {timeout: 60000});
      await page.screenshot({path: path.join(outDir, 'start-screen.png')});
      for (const p of problems) fail('start screen: ' + p);
      await context.close();
    }

    // 20 s of the demo started at once: sound running, frames keeping up, no errors.
    {
      const context = await browser.newContext({viewport: {width: 1280, height: 800}});
      const {page, problems} = await watchedPage(context, origin);
      await page.goto(url + '?autostart');
      await page.waitForFunction(() => window.velkaroshin.firstFrameMs !== null, null, {timeout: 60000});
      await sleep(8000);
      await page.screenshot({path: path.join(outDir, 'scene.png')});
      await sleep(12000);
      const stats = await page.evaluate(() => window.velkaroshin.stats());
      console.log('live 20 s: ' + JSON.stringify(stats));
      if (stats.audio !== 'running') fail(`live: the sound is ${stats.audio}, not running`);
      // The sound goes through the worklet, fed ahead, and the pictures follow the music heard.
      const sound = stats.sound || {};
      console.log(`live sound: ${sound.path}, lead ${sound.leadMs} ms, ring ${fixed(sound.depthMs)} ms deep, ` +
                  `${sound.dropouts} dropouts (${fixed(sound.droppedMs)} ms), latency: output ${fixed(sound.outputLatencyMs)} ms, ` +
                  `base ${fixed(sound.baseLatencyMs)} ms, output timestamp ${fixed(sound.timestampBehindMs)} ms behind the ` +
                  `context's time; mixed ${fixed(sound.postedMs - sound.heardMs)} ms ahead of the ear; clock ${stats.clock} ` +
                  `(${sound.clockSource})`);
      if (sound.path !== 'worklet') fail(`live: the sound goes through ${sound.path}, not the worklet`);
      // On the music's clock the timeline keeps to the music heard (the opening scenes run a
      // frame a slot; the frame waiting for its slot is counted), a refresh ahead of it: each
      // picture is handed to the screen a refresh before its music is heard.
      const picturesAhead = stats.framesRun * 1000 / 60 - sound.heardMs - 1000 / 60;
      console.log(`live: the pictures' timeline ${fixed(picturesAhead)} ms ahead of the music heard after 20 s`);
      if (Math.abs(picturesAhead) > 60) fail(`live: the pictures' timeline is ${fixed(picturesAhead)} ms off the music heard`);
      if (sound.dropouts > 0) fail(`live: ${sound.dropouts} dropouts of the worklet at full speed`);
      if (!(sound.depthMs > 50)) fail(`live: the ring holds only ${sound.depthMs} ms`);
      if (stats.framesRun < 19 * 60 * 0.8) fail(`live: only ${stats.framesRun} frames run in 20 s`);
      // A frame waiting for its time has been run but neither presented nor dropped yet.
      const pending = stats.framesRun - stats.presented - stats.dropped;
      if (pending !== 0 && pending !== 1) fail('live: presented + dropped do not add up to the frames run');
      if (stats.dropped > stats.framesRun * 0.1) fail(`live: ${stats.dropped} of ${stats.framesRun} presents dropped`);
      if (Math.abs(stats.driftMs) > 2 * 1000 / 60) fail(`live: the last frame is ${stats.driftMs} ms off its time`);
      // The canvas fills the window's height at 4:3.
      const box = await page.locator('#canvas').boundingBox();
      if (Math.abs(box.height - 800) > 1 || Math.abs(box.width - 800 * 4 / 3) > 1)
        fail(`live: the picture is ${box.width} x ${box.height} in a 1280 x 800 window`);

      // A hidden page: the pictures and the music pause together and go on together, the
      // timeline where it stood (no presents dropped to catch up). Headless Chromium has no
      // hidden tabs, so the page is told it is hidden as a browser would tell it.
      const setHidden = (hidden) => page.evaluate((hidden) => {
        if (hidden) {
          Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});
          Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => 'hidden'});
        } else {
          delete document.hidden;
          delete document.visibilityState;
        }
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
      await setHidden(true);
      await sleep(500);
      const hiddenFrom = await page.evaluate(() => window.velkaroshin.stats());
      await sleep(2000);
      const hiddenTo = await page.evaluate(() => window.velkaroshin.stats());
      await setHidden(false);
      await sleep(2000);
      const shown = await page.evaluate(() => window.velkaroshin.stats());
      console.log(`hidden for 2 s: frames run ${hiddenFrom.framesRun} -> ${hiddenTo.framesRun}, sound ${hiddenTo.audio}; ` +
                  `shown again for 2 s: ${shown.framesRun - hiddenTo.framesRun} frames run, ` +
                  `${shown.dropped - hiddenTo.dropped} dropped, sound ${shown.audio}`);
      if (hiddenTo.framesRun !== hiddenFrom.framesRun) fail('hidden: the frames went on');
      if (Math.abs(hiddenTo.sound.heardMs - hiddenFrom.sound.heardMs) > 1) fail('hidden: the music heard went on');
      if (hiddenTo.audio !== 'suspended') fail(`hidden: the sound is ${hiddenTo.audio}`);
      if (shown.audio !== 'running') fail(`shown again: the sound is ${shown.audio}`);
      if (shown.framesRun - hiddenTo.framesRun < 60) fail('shown again: the frames did not go on');
      if (shown.dropped - hiddenTo.dropped > 30) fail('shown again: presents dropped to catch up');

      for (const p of problems) fail('live: ' + p);
      await context.close();
    }

    // Escape (in the opening logo, which reads it) ends the demo; the page says so, and then
    // takes no keys.
    {
      const context = await browser.newContext({viewport: {width: 1280, height: 800}});
      const {page, problems} = await watchedPage(context, origin);
      await page.goto(url + '?autostart');
      await page.waitForFunction(() => window.velkaroshin.firstFrameMs !== null, null, {timeout: 60000});
      await sleep(2000);
      // F: full screen; Escape then leaves it too.
      await page.keyboard.press('f');
      await sleep(500);
      if (!(await page.evaluate(() => document.fullscreenElement !== null))) fail('escape: F gave no full screen');
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => window.velkaroshin.state() === 'ended', null, {timeout: 10000});
      // Leaving full screen is asynchronous: the browser ends it after the key.
      const left = await page.waitForFunction(() => document.fullscreenElement === null, null, {timeout: 3000})
        .then(() => true, () => false);
      if (!left) fail('escape: still in full screen after Escape');
      if (!(await page.locator('#end').isVisible())) fail('escape: no end screen after Escape');
      const taken = await page.evaluate(() => {
        const names = ['f', 'Escape', 'Enter', ' ', 'ArrowDown'];
        return names.filter((key) => {
          const event = new KeyboardEvent('keydown', {key, bubbles: true, cancelable: true});
          document.body.dispatchEvent(event);
          return event.defaultPrevented;
        });
      });
      if (taken.length) fail('escape: after the end the page still takes ' + taken.join(', '));
      // Play again: a fresh run, with its sound.
      await page.click('#again');
      await page.waitForFunction(() => window.velkaroshin.firstFrameMs !== null, null, {timeout: 30000});
      await sleep(2000);
      const again = await page.evaluate(() => window.velkaroshin.stats());
      if (again.audio !== 'running' || again.presented < 30) fail('play again: ' + JSON.stringify(again));
      for (const p of problems) fail('escape: ' + p);
      await context.close();
    }

    // Screens of 120 and 144 Hz: the page is paced on the animation frames, never faster than
    // the timeline. Headless Chromium draws at 60 Hz whatever its flags say, so the page's
    // animation frames are made to come at the screen's rate.
    for (const hz of [120, 144]) {
      const context = await browser.newContext({viewport: {width: 1280, height: 800}});
      await context.addInitScript((hz) => {
        window.requestAnimationFrame = (callback) => setTimeout(() => callback(performance.now()), 1000 / hz);
      }, hz);
      const {page, problems} = await watchedPage(context, origin);
      await page.goto(url + '?autostart');
      await page.waitForFunction(() => window.velkaroshin.firstFrameMs !== null, null, {timeout: 60000});
      await sleep(1000);
      const at = async () => ({ms: await page.evaluate(() => performance.now()),
                               stats: await page.evaluate(() => window.velkaroshin.stats())});
      const from = await at();
      await sleep(5000);
      const to = await at();
      const slots = (to.ms - from.ms) / (1000 / 60);
      const run = to.stats.framesRun - from.stats.framesRun;
      const dropped = to.stats.dropped - from.stats.dropped;
      console.log(`${hz} Hz screen: ${run} frames run in ${slots.toFixed(0)} slots, ${dropped} dropped, ` +
                  `drift ${to.stats.driftMs} ms`);
      if (run > slots + 2) fail(`${hz} Hz: ${run} frames run in ${slots.toFixed(1)} slots, faster than the timeline`);
      if (run < slots * 0.8) fail(`${hz} Hz: only ${run} frames run in ${slots.toFixed(1)} slots`);
      if (dropped > run * 0.1) fail(`${hz} Hz: ${dropped} of ${run} presents dropped`);
      if (Math.abs(to.stats.driftMs) > 2 * 1000 / 60) fail(`${hz} Hz: the last frame is ${to.stats.driftMs} ms off its time`);
      for (const p of problems) fail(`${hz} Hz: ` + p);
      await context.close();
    }

    // A second visit with no network at all: the service worker kept the site, and the page
    // plays from it with its sound. The manifest as Chromium reads it.
    {
      const context = await browser.newContext({viewport: {width: 1280, height: 800}});
      const {page, problems} = await watchedPage(context, origin);
      await page.goto(url);
      await page.waitForFunction(() => !document.getElementById('play').disabled, null, {timeout: 60000});
      const kept = await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.ready;
        return {active: registration.active !== null, scope: registration.scope,
                caches: await caches.keys()};
      });
      console.log(`service worker: ${kept.active ? 'active' : 'not active'} for ${kept.scope}, caches ${kept.caches.join(' ')}`);
      if (!kept.active || kept.caches.length !== 1) fail('offline: no service worker keeping one copy of the site');
      const cdp = await context.newCDPSession(page);
      const manifest = await cdp.send('Page.getAppManifest');
      const read = manifest.data ? JSON.parse(manifest.data) : {};
      const sizes = (read.icons || []).map((icon) => icon.sizes).sort();
      console.log(`manifest: ${manifest.url}, ${manifest.errors.length} errors, name ${read.name}, ` +
                  `display ${read.display}, icons ${sizes.join(' ')}`);
      if (manifest.errors.length) fail('manifest: ' + manifest.errors.map((e) => e.message).join('; '));
      if (!read.name || read.display !== 'fullscreen' || sizes.join(' ') !== '180x180 192x192 512x512')
        fail('manifest: ' + manifest.data);
      const maskable = (read.icons || []).filter((icon) => (icon.purpose || '').split(' ').includes('maskable'));
      if (maskable.length !== 1 || maskable[0].purpose !== 'maskable') fail('manifest: no icon of its own is maskable');
      // Every icon (the manifest's and Apple's) is a PNG of the size it is named with; all of
      // them together at most 60 KB. The maskable one is opaque to its corners.
      const touchIcon = await page.evaluate(() => {
        const link = document.querySelector('link[rel="apple-touch-icon"]');
        return link ? {src: link.href, sizes: link.getAttribute('sizes'), type: 'image/png'} : null;
      });
      if (!touchIcon || touchIcon.sizes !== '180x180') fail('head: no apple-touch-icon of 180 px');
      const icons = [...(read.icons || []), ...(touchIcon ? [touchIcon] : [])];
      let iconBytes = 0;
      const iconFiles = new Set();
      for (const icon of icons) {
        const address = new URL(icon.src, manifest.url).href;
        const response = await page.request.get(address);
        const bytes = response.ok() ? (await response.body()).length : 0;
        if (bytes === 0) fail('icons: no icon ' + icon.src);
        if (!iconFiles.has(address)) iconBytes += bytes;
        iconFiles.add(address);
        const seen = await page.evaluate(async (address) => {
          const image = new Image();
          image.src = address;
          await image.decode();
          const canvas = new OffscreenCanvas(image.naturalWidth, image.naturalHeight);
          const drawn = canvas.getContext('2d');
          drawn.drawImage(image, 0, 0);
          const corner = drawn.getImageData(0, 0, 1, 1).data[3];
          return {size: `${image.naturalWidth}x${image.naturalHeight}`, corner};
        }, address);
        if (seen.size !== icon.sizes || (icon.type || 'image/png') !== 'image/png')
          fail(`icons: ${icon.src} is ${seen.size}, named ${icon.sizes} ${icon.type}`);
        if ((icon.purpose || '').includes('maskable') && seen.corner !== 255) fail(`icons: the maskable ${icon.src} is not opaque`);
      }
      console.log(`icons: ${icons.map((icon) => `${icon.src} ${icon.sizes}${icon.purpose ? ' ' + icon.purpose : ''}`).join(', ')}; ` +
                  `${iconFiles.size} files, ${iconBytes} bytes together`);
      if (iconBytes > 60 * 1024) fail(`icons: ${iconBytes} bytes together, more than 60 KB`);
      // What a shared link shows: the description, the theme colour, Open Graph's and the
      // Twitter card's tags, and their picture as large as they say.
      const head = await page.evaluate(() => {
        const tag = (key) => {
          const found = document.querySelector(`meta[property="${key}"], meta[name="${key}"]`);
          return found ? found.getAttribute('content') : null;
        };
        const keys = ['description', 'theme-color', 'og:type', 'og:title', 'og:description', 'og:image',
                      'og:image:width', 'og:image:height', 'og:image:alt', 'twitter:card', 'twitter:title',
                      'twitter:description', 'twitter:image', 'twitter:image:alt'];
        return Object.fromEntries(keys.map((key) => [key, tag(key)]));
      });
      const missing = Object.keys(head).filter((key) => !head[key]);
      if (missing.length) fail('head: no ' + missing.join(', '));
      if (head['twitter:card'] !== 'summary_large_image' || head['twitter:image'] !== head['og:image'])
        fail('head: the Twitter card is ' + JSON.stringify(head));
      const pictureAddress = new URL(head['og:image'] || 'share.png', url).href;
      const pictureResponse = await page.request.get(pictureAddress);
      const picture = pictureResponse.ok() ? await pictureResponse.body() : Buffer.alloc(0);
      // A PNG's size: its header's width and height, at bytes 16 and 20.
      const pictureSize = picture.length > 24 ? `${picture.readUInt32BE(16)}x${picture.readUInt32BE(20)}` : 'none';
      if (pictureSize !== `${head['og:image:width']}x${head['og:image:height']}` || pictureSize !== '1200x630')
        fail(`head: the shared link's picture is ${pictureSize}, its tags say ${head['og:image:width']}x${head['og:image:height']}`);
      if (picture.length) fs.writeFileSync(path.join(outDir, 'share-picture.png'), picture);
      console.log(`shared link: "${head['og:title']}", "${head['og:description']}", ${head['og:image']} ${pictureSize} ` +
                  `(${picture.length} bytes), ${head['twitter:card']}; description "${head.description}"; theme ${head['theme-color']}`);
      await context.setOffline(true);
      await page.reload();
      await page.waitForFunction(() => !document.getElementById('play').disabled, null, {timeout: 60000});
      await page.click('#play');
      await page.waitForFunction(() => window.velkaroshin.firstFrameMs !== null, null, {timeout: 30000});
      await sleep(4000);
      const stats = await page.evaluate(() => window.velkaroshin.stats());
      console.log(`offline second visit: ${stats.presented} frames shown, sound ${stats.audio}`);
      if (stats.audio !== 'running' || stats.presented < 120) fail('offline: ' + JSON.stringify(stats));
      for (const p of problems) fail('offline: ' + p);
      await context.close();
    }

    // A download that fails: the page says so in a viewer's words and offers to try again,
    // which then plays. (No service worker here: its copy would answer instead.)
    {
      const context = await browser.newContext({viewport: {width: 1280, height: 800}, serviceWorkers: 'block'});
      const {page, problems} = await watchedPage(context, origin);
      let aborted = 0;
      await page.route('**/velkaroshin.wasm', (route) => (aborted++ === 0 ? route.abort() : route.continue()));
      await page.goto(url);
      await page.waitForSelector('#retry', {state: 'visible', timeout: 30000});
      const said = await page.textContent('#problem');
      const playShown = await page.locator('#play').isVisible();
      await page.screenshot({path: path.join(outDir, 'failed-download.png')});
      console.log(`failed download: "${said}", Play ${playShown ? 'shown' : 'hidden'}`);
      if (said !== 'The demo could not be downloaded. Check the connection and try again.')
        fail('failed download: the page says ' + JSON.stringify(said));
      if (playShown) fail('failed download: Play is still shown');
      await page.click('#retry');
      await page.waitForFunction(() => !document.getElementById('play').disabled, null, {timeout: 60000});
      await page.click('#play');
      await page.waitForFunction(() => window.velkaroshin.firstFrameMs !== null, null, {timeout: 30000});
      if (await page.locator('#problem').isVisible()) fail('failed download: the message stays after the retry');
      // The aborted request and the message itself are what this check asked for.
      const expected = (p) => p.startsWith('request failed: ') && p.endsWith('/velkaroshin.wasm') ||
                              p === 'console error: Failed to load resource: net::ERR_FAILED' ||
                              p.startsWith('console error: The demo could not be downloaded.');
      for (const p of problems.filter((p) => !expected(p))) fail('failed download: ' + p);
      await context.close();
    }

    // A CPU 4x slower: the worklet, fed ahead, rides over the slow frames.
    {
      const context = await browser.newContext({viewport: {width: 1280, height: 800}});
      const {page, problems} = await watchedPage(context, origin);
      const cdp = await context.newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', {rate: 4});
      await page.goto(url + '?autostart');
      await page.waitForFunction(() => window.velkaroshin.firstFrameMs !== null, null, {timeout: 120000});
      await sleep(25000);
      const stats = await page.evaluate(() => window.velkaroshin.stats());
      const sound = stats.sound || {};
      console.log(`CPU 4x slower, 25 s: ${stats.framesRun} frames run, ${stats.presented} presented, ${stats.dropped} dropped; ` +
                  `sound ${sound.path}, lead ${sound.leadMs} ms, ${sound.dropouts} dropouts (${fixed(sound.droppedMs)} ms of ` +
                  `silence), ${fixed(sound.heardMs / 1000)} s heard; clock ${stats.clock}`);
      if (sound.path !== 'worklet') fail(`CPU 4x slower: the sound goes through ${sound.path}`);
      if (sound.dropouts > 2) fail(`CPU 4x slower: ${sound.dropouts} dropouts of the worklet`);
      if (stats.audio !== 'running') fail(`CPU 4x slower: the sound is ${stats.audio}`);
      await cdp.send('Emulation.setCPUThrottlingRate', {rate: 1});
      for (const p of problems) fail('CPU 4x slower: ' + p);
      await context.close();
    }

    // No AudioWorklet (an old browser, an insecure origin): SDL's audio plays, the browser's
    // clock paces.
    {
      const context = await browser.newContext({viewport: {width: 1280, height: 800}});
      await context.addInitScript(() => { delete window.AudioWorkletNode; });
      const {page, problems} = await watchedPage(context, origin);
      await page.goto(url + '?autostart');
      await page.waitForFunction(() => window.velkaroshin.firstFrameMs !== null, null, {timeout: 60000});
      await sleep(4000);
      const stats = await page.evaluate(() => window.velkaroshin.stats());
      console.log(`no AudioWorklet: sound ${stats.sound.path}, ${stats.audio}; clock ${stats.clock}; ` +
                  `${stats.framesRun} frames run, ${stats.dropped} dropped`);
      if (stats.sound.path !== 'script-processor') fail(`no AudioWorklet: the sound goes through ${stats.sound.path}`);
      if (stats.audio !== 'running') fail(`no AudioWorklet: the sound is ${stats.audio}`);
      if (stats.clock !== 'browser') fail(`no AudioWorklet: paced on the ${stats.clock}'s clock`);
      if (stats.framesRun < 3 * 60 * 0.8) fail(`no AudioWorklet: only ${stats.framesRun} frames run in 4 s`);
      // ScriptProcessorNode's deprecation is what this path is about.
      for (const p of problems) if (!/ScriptProcessorNode/.test(p)) fail('no AudioWorklet: ' + p);
      await context.close();
    }

    // The audio offset: from the address, shown on the start screen, kept for the next visit;
    // the control steps it.
    {
      const context = await browser.newContext({viewport: {width: 1280, height: 800}});
      const {page, problems} = await watchedPage(context, origin);
      await page.goto(url + '?audio-offset=120');
      await page.waitForFunction(() => !document.getElementById('play').disabled, null, {timeout: 60000});
      const shown = await page.locator('#offset-value').textContent();
      if (shown !== '+120 ms') fail(`offset: the start screen shows ${shown} for ?audio-offset=120`);
      await page.click('#offset-up');
      await page.click('#offset-up');
      await page.screenshot({path: path.join(outDir, 'start-screen-offset.png')});
      await page.goto(url);
      await page.waitForFunction(() => !document.getElementById('play').disabled, null, {timeout: 60000});
      const kept = await page.evaluate(() => window.velkaroshin.audioOffsetMs);
      console.log(`offset: ?audio-offset=120 shown as ${shown}; two presses on + and a new visit: ${kept} ms`);
      if (kept !== 140) fail(`offset: ${kept} ms kept, not 140`);
      for (const p of problems) fail('offset: ' + p);
      await context.close();
    }

    // The offset at work: the pictures' timeline against the music heard, without an offset
    // and with 300 ms; positive shows the pictures later.
    {
      const ahead = {};
      for (const ms of [0, 300]) {
        const context = await browser.newContext({viewport: {width: 1280, height: 800}});
        const {page, problems} = await watchedPage(context, origin);
        await page.goto(url + '?autostart&audio-offset=' + ms);
        await page.waitForFunction(() => window.velkaroshin.firstFrameMs !== null, null, {timeout: 60000});
        await sleep(3000);
        const stats = await page.evaluate(() => window.velkaroshin.stats());
        // The opening logo runs a frame a slot: frames run less the music heard, in ms.
        ahead[ms] = stats.framesRun * 1000 / 60 - stats.sound.heardMs;
        for (const p of problems) fail(`offset ${ms} ms: ` + p);
        await context.close();
      }
      const shift = ahead[0] - ahead[300];
      console.log(`offset at work: the pictures' timeline ${fixed(ahead[0])} ms ahead of the music heard without an ` +
                  `offset (the frame waiting for its slot counted), ${fixed(ahead[300])} ms with 300 ms: ${fixed(shift)} ms later`);
      if (Math.abs(shift - 300) > 25) fail(`offset: 300 ms showed the pictures ${fixed(shift)} ms later`);
    }

    // Phones: a tap starts it with sound; landscape fills the height at 4:3, portrait shows it whole.
    for (const [name, width, height] of [['landscape', 844, 390], ['portrait', 390, 844]]) {
      const context = await browser.newContext({
        viewport: {width, height}, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
      });
      // The words the Play button shows, in turn, from the first.
      await context.addInitScript(() => {
        window.velkButtonWords = [];
        document.addEventListener('DOMContentLoaded', () => {
          const button = document.getElementById('play');
          const note = () => {
            const words = button.textContent;
            if (window.velkButtonWords[window.velkButtonWords.length - 1] !== words) window.velkButtonWords.push(words);
          };
          note();
          new MutationObserver(note).observe(button, {childList: true, characterData: true, subtree: true});
        });
      });
      const {page, problems} = await watchedPage(context, origin);
      await page.goto(url);
      await page.waitForFunction(() => !document.getElementById('play').disabled, null, {timeout: 60000});
      const words = await page.evaluate(() => window.velkButtonWords.join(' / '));
      if (words !== 'Loading\u2026 / Preparing\u2026 / Play') fail(`phone ${name}: the button said ${words}`);
      await page.tap('#play');
      await page.waitForFunction(() => window.velkaroshin.firstFrameMs !== null, null, {timeout: 60000});
      await sleep(3000);
      const stats = await page.evaluate(() => window.velkaroshin.stats());
      if (stats.audio !== 'running') fail(`phone ${name}: the sound is ${stats.audio} after the tap`);
      const box = await page.locator('#canvas').boundingBox();
      const fitWidth = Math.min(width, height * 4 / 3);
      if (Math.abs(box.width - fitWidth) > 1 || Math.abs(box.height - fitWidth * 3 / 4) > 1)
        fail(`phone ${name}: the picture is ${box.width} x ${box.height} on a ${width} x ${height} screen`);
      if (name === 'portrait' && Math.abs(box.width - width) > 0.5) fail(`phone upright: the picture is ${box.width} of ${width} px wide`);
      // Upright, the hint to turn the phone shows below the picture, wholly on the screen;
      // across, none.
      const turn = await page.evaluate(() => {
        const hint = document.getElementById('turn');
        const at = hint.getBoundingClientRect();
        return {shown: hint.checkVisibility(), top: at.top, bottom: at.bottom, words: hint.textContent.trim()};
      });
      if (turn.shown !== (name === 'portrait')) fail(`phone ${name}: the hint to turn the phone is ${turn.shown ? 'shown' : 'hidden'}`);
      if (turn.shown && (turn.top < box.y + box.height || turn.bottom > height))
        fail(`phone ${name}: the hint (${turn.top}-${turn.bottom}) is not between the picture's bottom ${box.y + box.height} and the screen's`);
      console.log(`phone ${name}: button ${words}, picture ${box.width.toFixed(1)} x ${box.height.toFixed(1)}, ` +
                  `sound ${stats.audio}, ${stats.presented} frames shown; ` +
                  (turn.shown ? `"${turn.words}" at ${turn.top.toFixed(0)}-${turn.bottom.toFixed(0)} px` : 'no hint to turn'));
      await page.screenshot({path: path.join(outDir, `phone-${name}.png`)});
      for (const p of problems) fail(`phone ${name}: ` + p);
      await context.close();
    }
  });
}

// --- update: a visit to the old build, the server then holds a new one (its index.html has
// a <meta name="velk-build">); the next visit ends on the new build's page and files alone,
// from one cache that holds only them.
async function update(url, link, oldSite, newSite) {
  const origin = new URL(url).origin;
  const pointAt = (site) => {
    fs.rmSync(link + '.next', {force: true});
    fs.symlinkSync(site, link + '.next');
    fs.renameSync(link + '.next', link);
  };
  const versionOf = (site) => /const VERSION = '([^']*)'/.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'))[1];
  await withBrowser(async (browser) => {
    pointAt(oldSite);
    const context = await browser.newContext();
    const {page, problems} = await watchedPage(context, origin);
    await page.goto(url);
    await page.waitForFunction(() => !document.getElementById('play').disabled, null, {timeout: 60000});
    await page.evaluate(() => navigator.serviceWorker.ready);
    pointAt(newSite);
    const newVersion = versionOf(newSite);
    // The next visit: served by the old build's service worker, which finds the new one; the
    // page then starts again from the new files.
    await page.reload();
    await page.waitForFunction((version) => caches.keys().then((keys) => keys.join() === version), newVersion,
                               {timeout: 60000, polling: 250});
    await page.waitForFunction(() => !document.getElementById('play').disabled &&
                                     navigator.serviceWorker.controller !== null &&
                                     document.querySelector('meta[name="velk-build"]') !== null, null,
                               {timeout: 60000});
    // Every file the site lists, as the page gets it now and as the cache keeps it, is the
    // new build's.
    const files = fs.readFileSync(path.join(newSite, 'sw.js'), 'utf8').match(/^ {2}'[^']*',$/gm)
      .map((line) => line.slice(3, -2)).filter((name) => name !== './');
    const seen = await page.evaluate(async (files) => {
      const cache = await caches.open((await caches.keys())[0]);
      const hash = async (response) => {
        const digest = await crypto.subtle.digest('SHA-256', await response.arrayBuffer());
        return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
      };
      const out = {};
      for (const name of files) out[name] = [await hash(await fetch(name)), await hash(await cache.match(name))];
      return out;
    }, files);
    const crypto = await import('node:crypto');
    const wrong = files.filter((name) => {
      const want = crypto.createHash('sha256').update(fs.readFileSync(path.join(newSite, name))).digest('hex');
      return seen[name][0] !== want || seen[name][1] !== want;
    });
    console.log(`update: the next visit runs the new build (${newVersion}), ${files.length - wrong.length} of ` +
                `${files.length} files the new build's, in its cache alone`);
    if (wrong.length) fail('update: not the new build\'s: ' + wrong.join(' '));
    for (const p of problems) fail('update: ' + p);
    await context.close();
  });
}

// --- once: a first visit downloads the program (velkaroshin.wasm) and its loader
// (velkaroshin.js) once and compiles the program once, the page and its makers together:
// the page hands its makers the compiled module and the loader it downloaded. Every call
// that compiles (WebAssembly.compile, compileStreaming, instantiateStreaming, instantiate
// from bytes) is counted in the page (an init script) and in each maker (its script served
// with the same count in front), and every request that brought a body from the server.
const CountCompiles = `(() => {
  const W = self.WebAssembly;
  for (const name of ['compile', 'compileStreaming', 'instantiate', 'instantiateStreaming']) {
    const original = W[name];
    W[name] = function (what, ...rest) {
      console.log('velk-compile ' + name + (what instanceof W.Module ? ' module' : ' bytes'));
      return original.call(W, what, ...rest);
    };
  }
})();`;

async function once(url) {
  const origin = new URL(url).origin;
  const nameOf = (address) => new URL(address).pathname.replace(/^\//, '');
  await withBrowser(async (browser) => {
    // The downloads: every request of the page and its makers, less those the browser's
    // cache answered (the DevTools protocol says which).
    {
      const context = await browser.newContext({serviceWorkers: 'block'});
      const requests = {}, cached = {};
      context.on('requestfinished', (request) => { const n = nameOf(request.url()); requests[n] = (requests[n] || 0) + 1; });
      const {page, problems} = await watchedPage(context, origin);
      const cdp = await context.newCDPSession(page);
      await cdp.send('Network.enable');
      const addresses = new Map();
      const fromCache = (address) => { const n = nameOf(address); cached[n] = (cached[n] || 0) + 1; };
      cdp.on('Network.requestWillBeSent', (event) => addresses.set(event.requestId, event.request.url));
      cdp.on('Network.requestServedFromCache', (event) => fromCache(addresses.get(event.requestId)));
      cdp.on('Network.responseReceived', (event) => { if (event.response.fromDiskCache) fromCache(event.response.url); });
      await page.goto(url);
      await page.waitForFunction(() => !document.getElementById('play').disabled, null, {timeout: 60000});
      await page.waitForFunction(() => window.velkaroshin.made().doneMs !== null, null, {timeout: 60000});
      for (const name of ['velkaroshin.wasm', 'velkaroshin.js']) {
        const downloads = (requests[name] || 0) - (cached[name] || 0);
        console.log(`once: ${name} downloaded ${downloads} time(s) (${requests[name] || 0} request(s), ` +
                    `${cached[name] || 0} answered by the browser's cache)`);
        if (downloads !== 1) fail(`${name} downloaded ${downloads} times, not once`);
      }
      for (const p of problems) fail(p);
      await context.close();
    }
    // The compiles, on another first visit (serving the makers' script with the count in
    // front takes the browser's cache away, so this visit downloads more).
    {
      const context = await browser.newContext({serviceWorkers: 'block'});
      await context.addInitScript(CountCompiles);
      await context.route('**/maker.js', async (route) => {
        const response = await route.fetch();
        await route.fulfill({response, body: CountCompiles + '\n' + await response.text()});
      });
      const page = await context.newPage();
      // (The page's console takes its makers' messages too.)
      const all = [], makers = [];
      page.on('console', (message) => { if (message.text().startsWith('velk-compile ')) all.push(message.text().substring(13)); });
      page.on('worker', (worker) => {
        const calls = [];
        makers.push(calls);
        worker.on('console', (message) => { if (message.text().startsWith('velk-compile ')) calls.push(message.text().substring(13)); });
      });
      await page.goto(url);
      await page.waitForFunction(() => !document.getElementById('play').disabled, null, {timeout: 60000});
      await page.waitForFunction(() => window.velkaroshin.made().doneMs !== null, null, {timeout: 60000});
      const compiles = all.filter((call) => call.endsWith(' bytes'));
      const makerCalls = makers.flat();
      console.log(`once: the program compiled ${compiles.length} time(s) (${compiles.join(', ')}); ` +
                  `instantiated from the compiled module ${all.length - compiles.length} time(s), ` +
                  `${makerCalls.filter((call) => call.endsWith(' module')).length} of them in its ${makers.length} makers`);
      if (compiles.length !== 1) fail(`the program compiled ${compiles.length} times, not once`);
      if (makers.length < 1 || makers.some((calls) => calls.join() !== 'instantiate module'))
        fail('a maker did other than instantiate the page\'s compiled module once: ' + JSON.stringify(makers));
      await context.close();
    }
  });
}

// --- measure
// The conditions of a first visit: the network (Network.emulateNetworkConditions: download
// rate, round trip) and the CPU (Emulation.setCPUThrottlingRate), through the page's CDP session.
// CDP's throttling reaches the page's thread, not its workers; with `workers` the makers'
// threads are slowed as much by the kernel (slowWorkerThreads), as a phone's slower cores
// would run them.
const Conditions = [
  {name: 'this machine', kbits: 0, rttMs: 0, cpu: 1},
  {name: '20 Mbit/s, 40 ms, CPU 4x slower', kbits: 20000, rttMs: 40, cpu: 4},
  {name: 'Slow 4G: 1.6 Mbit/s, 150 ms, CPU 4x slower', kbits: 1600, rttMs: 150, cpu: 4},
  {name: '20 Mbit/s, 40 ms, CPU 4x slower, the makers too', kbits: 20000, rttMs: 40, cpu: 4, workers: 4},
  {name: 'Slow 4G: 1.6 Mbit/s, 150 ms, CPU 4x slower, the makers too', kbits: 1600, rttMs: 150, cpu: 4, workers: 4},
];

// The Web Workers' threads of the browsers this process started (threads named
// DedicatedWorker in processes descended from this one), each put into a cgroup of its own
// (the cgroup v1 cpu controller at /sys/fs/cgroup/cpu) whose CFS quota lets it run 1/rate of
// every 10 ms period: each worker runs `rate` times slower, whatever the others do. Watches
// for new workers until the returned stop() is called, which puts the threads back and
// removes the cgroups. Null where the controller cannot be written (not root, cgroup v2).
const CpuCgroups = '/sys/fs/cgroup/cpu';
function slowWorkerThreads(rate) {
  const probe = path.join(CpuCgroups, `velk-probe-${process.pid}`);
  try { fs.mkdirSync(probe); fs.rmdirSync(probe); } catch { return null; }
  const slowed = new Map();  // thread id -> its cgroup
  const ourThreads = () => {
    const parent = new Map();
    for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
      try {
        const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
        parent.set(Number(pid), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
      } catch { /* ended meanwhile */ }
    }
    const ours = (pid) => { for (let p = parent.get(pid); p > 1; p = parent.get(p)) if (p === process.pid) return true; return false; };
    const threads = [];
    for (const pid of parent.keys()) {
      if (!ours(pid)) continue;
      try {
        for (const tid of fs.readdirSync(`/proc/${pid}/task`))
          if (fs.readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim() === 'DedicatedWorker') threads.push(tid);
      } catch { /* ended meanwhile */ }
    }
    return threads;
  };
  const watch = () => {
    for (const tid of ourThreads()) {
      if (slowed.has(tid)) continue;
      const group = path.join(CpuCgroups, `velk-worker-${process.pid}-${tid}`);
      try {
        fs.mkdirSync(group);
        fs.writeFileSync(path.join(group, 'cpu.cfs_period_us'), '10000');
        fs.writeFileSync(path.join(group, 'cpu.cfs_quota_us'), String(Math.round(10000 / rate)));
        fs.writeFileSync(path.join(group, 'tasks'), tid);
        slowed.set(tid, group);
      } catch { try { fs.rmdirSync(group); } catch { /* never made */ } }
    }
  };
  watch();
  const timer = setInterval(watch, 10);
  return {
    count: () => slowed.size,
    stop: () => {
      clearInterval(timer);
      for (const [tid, group] of slowed) {
        try { fs.writeFileSync(path.join(CpuCgroups, 'tasks'), tid); } catch { /* the thread ended */ }
        try { fs.rmdirSync(group); } catch { /* still in use: left for the kernel */ }
      }
    },
  };
}

async function conditionedPage(browser, origin, condition) {
  // A first visit: no service worker, nothing in the browser's cache.
  const context = await browser.newContext({viewport: {width: 1280, height: 960}, serviceWorkers: 'block'});
  const {page, problems} = await watchedPage(context, origin);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  if (condition.kbits > 0) {
    const bytesPerSecond = condition.kbits * 1000 / 8;
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: condition.rttMs, downloadThroughput: bytesPerSecond, uploadThroughput: bytesPerSecond,
    });
  }
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: condition.cpu});
  // The bytes over the wire (compressed, headers too) of the page's own requests.
  const wire = {bytes: 0, files: 0};
  cdp.on('Network.loadingFinished', (event) => { wire.bytes += event.encodedDataLength; wire.files += 1; });
  return {context, page, problems, wire};
}

// What the maker has made (a page without a maker: nothing to say).
const madeNow = (page) => page.evaluate(() => (window.velkaroshin.made ? window.velkaroshin.made() : null));

// One first visit under a condition: its line, its Play ready and its first frame (Enter
// pressed once Play is offered), in ms from the page's start.
async function measureVisit(browser, origin, url, condition, slow) {
  const {context, page, problems, wire} = await conditionedPage(browser, origin, condition);
  await page.goto(url);
  await page.waitForFunction(() => !document.getElementById('play').disabled, null, {timeout: 180000});
  const ready = await page.evaluate(() => window.velkaroshin.readyMs);
  // Enter on Play as soon as it is offered, with no sign of playing before it (no pointer,
  // no key): the run builds its tables, makes its sound and goes on to its first frame
  // after the key.
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.velkaroshin.firstFrameMs !== null, null, {timeout: 180000});
  const first = await page.evaluate(() => window.velkaroshin.firstFrameMs);
  let line = `${condition.name}: Play ready ${(ready / 1000).toFixed(2)} s after the page's start ` +
             `(${wire.files} files, ${(wire.bytes / 1024).toFixed(0)} KiB over the wire); Enter then: the first ` +
             `frame ${first.toFixed(0)} ms later`;
  const made = await madeNow(page);
  if (made) {
    await page.waitForFunction(() => window.velkaroshin.made().doneMs !== null, null, {timeout: 180000});
    const done = await madeNow(page);
    line += `; the maker started at ${(done.startMs / 1000).toFixed(2)} s, made the first scene's content ` +
            `by ${(done.firstSceneMs / 1000).toFixed(2)} s, all ${done.files} files ` +
            `(${(done.bytes / 1e6).toFixed(2)} MB) by ${(done.doneMs / 1000).toFixed(2)} s`;
    if (slow) {
      line += `; ${slow.count()} makers' threads ${condition.workers}x slower (a CFS quota each)`;
    } else if (condition.cpu > 1) {
      // Reckoned, not measured: a maker that much slower would take that much longer.
      const slower = (ms) => done.startMs + (ms - done.startMs) * condition.cpu;
      line += `; reckoned with the maker ${condition.cpu}x slower too: first scene's content by ` +
              `${(slower(done.firstSceneMs) / 1000).toFixed(2)} s, all by ${(slower(done.doneMs) / 1000).toFixed(2)} s`;
    }
  }
  console.log(line);
  for (const p of problems) fail(condition.name + ': ' + p);
  await context.close();
  return {ready, first: ready + first};
}

// Each condition's first visit is made VELK_VISITS times (default 3): each visit's line, then
// the medians of its Play ready and of its first frame with Enter pressed then.
async function measure(url, seconds) {
  const origin = new URL(url).origin;
  const visits = Math.max(1, Number(process.env.VELK_VISITS || 3));
  await withBrowser(async (browser) => {
    for (const condition of Conditions) {
      const readies = [];
      for (let visit = 0; visit < visits; ++visit) {
        const slow = condition.workers ? slowWorkerThreads(condition.workers) : null;
        if (condition.workers && !slow) {
          console.log(`${condition.name}: not measured (${CpuCgroups} cannot be written here)`);
          break;
        }
        try {
          readies.push(await measureVisit(browser, origin, url, condition, slow));
        } finally {
          if (slow) slow.stop();
        }
      }
      if (readies.length > 1) {
        const median = (key) => readies.map((visit) => visit[key]).sort((a, b) => a - b)[readies.length >> 1];
        console.log(`${condition.name}: Play ready, median of ${readies.length}: ` +
                    `${(median('ready') / 1000).toFixed(2)} s; the first frame with Enter then: ` +
                    `${(median('first') / 1000).toFixed(2)} s after the page's start`);
      }
    }
    // The live page under a CPU 4x slower, clicked as soon as Play is offered: the making
    // runs beside the first scenes. The figures are read every quarter second in the page.
    const condition = {name: 'live', kbits: 0, rttMs: 0, cpu: 4};
    const {context, page, problems} = await conditionedPage(browser, origin, condition);
    await page.goto(url);
    await page.waitForFunction(() => !document.getElementById('play').disabled, null, {timeout: 180000});
    await page.click('#play');
    await page.waitForFunction(() => window.velkaroshin.firstFrameMs !== null, null, {timeout: 60000});
    const first = await page.evaluate(() => window.velkaroshin.firstFrameMs);
    await page.evaluate(() => {
      window.velkSamples = [];
      const api = window.velkaroshin;
      setInterval(() => window.velkSamples.push({t: performance.now(), stats: api.stats(),
                                                 made: api.made ? api.made() : null}), 250);
    });
    await sleep(seconds * 1000);
    const samples = await page.evaluate(() => window.velkSamples);
    const last = samples[samples.length - 1].stats;
    const share = (d, r) => (r > 0 ? (100 * d / r).toFixed(2) : '0.00') + ' %';
    console.log(`CPU 4x slower, ${seconds} s from the click (first frame ${first.toFixed(0)} ms after it): ` +
                `frames run ${last.framesRun}, presented ${last.presented}, dropped ${last.dropped} ` +
                `(${share(last.dropped, last.framesRun)}), drift ${last.driftMs.toFixed(1)} ms, sound ${last.audio}`);
    const making = samples.find((s) => s.made && s.made.doneMs !== null);
    if (making) {
      const during = samples.filter((s) => s.t <= making.made.doneMs).pop() || samples[0];
      console.log(`  while the rest was made (until ${((making.made.doneMs) / 1000).toFixed(2)} s after the page's start): ` +
                  `frames run ${during.stats.framesRun}, dropped ${during.stats.dropped} ` +
                  `(${share(during.stats.dropped, during.stats.framesRun)}); ` +
                  `the run waited ${making.made.waitedMs.toFixed(0)} ms for content`);
      const after = {run: last.framesRun - during.stats.framesRun, dropped: last.dropped - during.stats.dropped};
      console.log(`  after it: frames run ${after.run}, dropped ${after.dropped} (${share(after.dropped, after.run)}); ` +
                  `the run waited ${samples[samples.length - 1].made.waitedMs.toFixed(0)} ms for content in all`);
    }
    for (const p of problems) fail(p);
    await context.close();
  });
}

// --- seekframes: the first two frames after a capture's moment, one a second later and
// one four seconds later.
function seekFramesOfTrace(tracePath) {
  const seek = fs.readFileSync(tracePath, 'utf8').trim().split('\n').map((line) => JSON.parse(line))
    .find((e) => e.ev === 'seek');
  if (!seek) throw new Error(tracePath + ' has no seek line');
  return [0, 1, 60, 240].map((n) => seek.frame + n).join(',');
}

// --- moments: going to moments in the live page
const seekDone = (page, count) => page.waitForFunction((count) => window.velkaroshin.seeks.length >= count,
                                                       count, {timeout: 30000});
const gc = async (cdp) => {
  await cdp.send('HeapProfiler.collectGarbage');
  await sleep(200);
  await cdp.send('HeapProfiler.collectGarbage');
};

async function moments(url, outDir) {
  fs.mkdirSync(outDir, {recursive: true});
  const origin = new URL(url).origin;
  await withBrowser(async (browser) => {
    const context = await browser.newContext({viewport: {width: 1280, height: 800}});
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], {origin});
    const {page, problems} = await watchedPage(context, origin);
    const cdp = await context.newCDPSession(page);
    const now = () => page.evaluate(() => ({moment: window.velkaroshin.moment(), step: window.velkaroshin.step,
                                            hash: location.hash, seed: window.velkaroshin.seed,
                                            seeks: window.velkaroshin.seeks.length,
                                            audio: window.velkaroshin.stats().audio}));
    const near = (got, want, slack) => got >= want - 0.1 && got <= want + slack;

    // A link with #t= starts there (its run went to the moment behind the start screen).
    await page.goto(url + '?autostart#t=130');
    await page.waitForFunction(() => window.velkaroshin.firstFrameMs !== null, null, {timeout: 60000});
    await sleep(1200);
    let at = await now();
    console.log(`#t=130: at ${at.moment.toFixed(2)} s in ${at.step}, address ${at.hash}, sound ${at.audio}`);
    if (at.step !== 'RingScene' || !near(at.moment, 130, 2.5)) fail(`#t=130: at ${at.moment} s in ${at.step}`);
    if (!/^#t=13[0-2]$/.test(at.hash)) fail(`#t=130: the address says ${at.hash}`);
    if (at.audio !== 'running') fail(`#t=130: the sound is ${at.audio}`);
    const seed = at.seed;

    // The arrow goes 5 s forward, with the same seed.
    await page.keyboard.press('ArrowRight');
    await seekDone(page, 1);
    at = await now();
    console.log(`ArrowRight: at ${at.moment.toFixed(2)} s in ${at.step}, address ${at.hash}`);
    if (!near(at.moment, 135, 1.5)) fail(`ArrowRight from 130 s: at ${at.moment} s`);
    if (at.seed !== seed) fail(`ArrowRight: the seed went from ${seed} to ${at.seed}`);

    // The pointer over the demo shows the time bar with the steps; a click on it goes there.
    await page.mouse.move(640, 300);
    await page.mouse.move(650, 310);
    await page.waitForSelector('#timebar', {state: 'visible', timeout: 2000});
    const box = await page.locator('#moment').boundingBox();
    const last = await page.evaluate(() => window.velkaroshin.lastMoment);
    const x = box.x + 7 + (box.width - 14) * 60 / last;
    await page.mouse.move(x, box.y + box.height / 2);
    const tipText = await page.locator('#tip').textContent();
    await page.screenshot({path: path.join(outDir, 'timebar-desktop.png')});
    await page.mouse.click(x, box.y + box.height / 2);
    await seekDone(page, 2);
    at = await now();
    const labels = await page.locator('.mark').count();
    console.log(`time bar: ${labels} steps marked; a click at 60 s (tip "${tipText}"): at ${at.moment.toFixed(2)} s ` +
                `in ${at.step}`);
    if (!near(at.moment, 60, 1.5) || at.step !== 'RunSpinningObject') fail(`click at 60 s: at ${at.moment} s in ${at.step}`);
    if (!/^1:00 /.test(tipText)) fail(`the tip over 60 s says "${tipText}"`);
    await page.mouse.move(20, 20);
    await sleep(3200);
    if (await page.locator('#timebar').isVisible()) fail('the time bar still shows 3 s after the pointer stopped');

    // The keyboard reaches the bar's buttons; the link button copies the moment's address.
    await page.mouse.move(640, 300);
    await page.focus('#forward');
    const before = (await now()).moment;
    await page.keyboard.press('Enter');
    await seekDone(page, 3);
    at = await now();
    if (!near(at.moment, before + 5, 1.5)) fail(`Enter on +5 s from ${before} s: at ${at.moment} s`);
    await page.click('#share');
    await page.waitForFunction(() => document.getElementById('share-said').textContent !== '', null, {timeout: 3000});
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    const linked = Number((/#t=(\d+)$/.exec(copied) || [])[1]);
    console.log(`+5 s by the keyboard: from ${before.toFixed(2)} to ${at.moment.toFixed(2)} s; the link copied: ${copied}`);
    if (!copied.startsWith(origin + '/') || !near(linked, Math.floor(at.moment), 1.5)) fail(`the link copied is ${copied}`);

    // Ten seeks: each old run's memory goes.
    const times = [];
    for (let i = 0; i < 10; ++i) times.push(await page.evaluate((t) => window.velkaroshin.seek(t), (i * 47) % 235));
    await sleep(1000);
    await gc(cdp);
    const alive = await page.evaluate(() => window.velkaroshin.stoppedRunsAlive());
    at = await now();
    const stats = await page.evaluate(() => window.velkaroshin.stats());
    console.log(`ten seeks: ${times.map((ms) => ms.toFixed(0)).join(' ')} ms; stopped runs still in memory: ${alive}; ` +
                `sound ${stats.audio}, ${stats.sound.path}, ${stats.sound.dropouts} dropouts`);
    if (alive > 0) fail(`${alive} stopped runs still in memory after ten seeks`);
    if (at.seed !== seed) fail(`ten seeks: the seed went from ${seed} to ${at.seed}`);
    if (stats.audio !== 'running' || stats.sound.path !== 'worklet') fail('ten seeks: ' + JSON.stringify(stats));

    // Escape still ends the demo.
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.velkaroshin.state() === 'ended', null, {timeout: 10000})
      .catch(() => fail('Escape after the seeks did not end the demo'));
    for (const p of problems) fail('moments: ' + p);
    await context.close();

    // A phone upright, WIDTH x HEIGHT, playing from 2:30, its time bar shown by a tap.
    const phoneWithBar = async (width, height, deviceScaleFactor) => {
      const context = await browser.newContext({viewport: {width, height}, deviceScaleFactor, isMobile: true, hasTouch: true});
      const watched = await watchedPage(context, origin);
      await watched.page.goto(url + '?autostart#t=150');
      await watched.page.waitForFunction(() => window.velkaroshin.firstFrameMs !== null, null, {timeout: 60000});
      await sleep(500);
      await watched.page.touchscreen.tap(width / 2, height / 2);
      await watched.page.waitForSelector('#timebar', {state: 'visible', timeout: 2000});
      await sleep(300);
      return {context, ...watched};
    };

    // A phone: a tap shows the time bar, its steps as ticks.
    const onPhone = await phoneWithBar(390, 844, 3);
    const phone = onPhone.context;
    await onPhone.page.screenshot({path: path.join(outDir, 'timebar-phone.png')});
    const shownLabels = await onPhone.page.evaluate(() => [...document.querySelectorAll('.mark span')]
      .filter((label) => label.getBoundingClientRect().width > 0).length);
    if (shownLabels !== 0) fail(`phone: ${shownLabels} step labels crowd the bar`);
    // A finger dragged along the bar: the time and step under it, and the seek on release.
    const bar = await onPhone.page.locator('#moment').boundingBox();
    const phoneLast = await onPhone.page.evaluate(() => window.velkaroshin.lastMoment);
    const touchCdp = await phone.newCDPSession(onPhone.page);
    const touchAt = (seconds) => [{x: bar.x + 7 + (bar.width - 14) * seconds / phoneLast, y: bar.y + bar.height / 2}];
    await touchCdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: touchAt(150)});
    for (let seconds = 160; seconds <= 180; seconds += 10)
      await touchCdp.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: touchAt(seconds)});
    await sleep(200);
    const dragTip = await onPhone.page.locator('#tip').textContent();
    const seeksWhileDragging = await onPhone.page.evaluate(() => window.velkaroshin.seeks.length);
    await onPhone.page.screenshot({path: path.join(outDir, 'timebar-phone-drag.png')});
    await touchCdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    await seekDone(onPhone.page, 1);
    const dragged = await onPhone.page.evaluate(() => window.velkaroshin.moment());
    console.log(`phone: a tap shows the time bar, ${shownLabels} step labels shown; a drag to 3:00 shows ` +
                `"${dragTip}", ${seeksWhileDragging} seeks while dragging, at ${dragged.toFixed(2)} s after the release`);
    if (!/^(2:59|3:00) \u00b7 Greetings$/.test(dragTip)) fail(`phone: the tip of a drag to 3:00 says "${dragTip}"`);
    if (seeksWhileDragging !== 0) fail('phone: the drag went to a moment before its release');
    if (!near(dragged, 180, 1.5)) fail(`phone: a drag to 3:00 went to ${dragged} s`);
    for (const p of onPhone.problems) fail('phone: ' + p);
    await phone.close();

    // The narrowest phone, 360 px upright: the bar's controls stand on one row, the link
    // button's words its label, the full-screen button drawn (no font's glyph), none of them
    // under another.
    const onNarrow = await phoneWithBar(360, 740, 2);
    const row = await onNarrow.page.evaluate(() => {
      const boxes = [...document.querySelectorAll('#timebar .row > *'), document.getElementById('fullscreen')]
        .filter((element) => element.checkVisibility())
        .map((element) => ({id: element.id, box: element.getBoundingClientRect()}));
      const middles = boxes.filter((b) => b.id !== 'fullscreen').map((b) => b.box.top + b.box.height / 2);
      const overlaps = [];
      for (const [i, a] of boxes.entries())
        for (const b of boxes.slice(i + 1))
          if (a.box.left < b.box.right - 0.5 && b.box.left < a.box.right - 0.5 && a.box.top < b.box.bottom && b.box.top < a.box.bottom)
            overlaps.push(a.id + '/' + b.id);
      const share = document.getElementById('share'), full = document.getElementById('fullscreen');
      return {spread: Math.max(...middles) - Math.min(...middles), overlaps, right: Math.max(...boxes.map((b) => b.box.right)),
              shareName: share.getAttribute('aria-label'), shareText: share.innerText.trim(),
              fullDrawn: full.querySelector('svg') !== null && full.textContent.trim() === ''};
    });
    await onNarrow.page.screenshot({path: path.join(outDir, 'timebar-phone-360.png')});
    console.log(`phone at 360 px: the bar's row ${row.spread.toFixed(1)} px from one line, right edge ${row.right.toFixed(0)} px; ` +
                `link button "${row.shareText}" named "${row.shareName}"; full-screen button drawn: ${row.fullDrawn}`);
    if (row.spread > 2) fail(`phone at 360 px: the bar's controls take more than one row (${row.spread} px)`);
    if (row.overlaps.length || row.right > 360) fail(`phone at 360 px: ${row.overlaps.join(', ')} overlap, or past the edge (${row.right})`);
    if (row.shareName !== 'Link to this moment') fail(`phone at 360 px: the link button is named "${row.shareName}"`);
    if (!row.fullDrawn) fail('the full-screen button is not drawn');
    for (const p of onNarrow.problems) fail('phone at 360 px: ' + p);
    await onNarrow.context.close();
  });
}

// --- seektimes: COUNT seeks to moments spread over the run, in a shuffled order, at full
// speed and with the CPU 4x slower.
async function seekTimes(url, count) {
  const origin = new URL(url).origin;
  const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const mid = Math.floor(sorted.length / 2);
    return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  };
  await withBrowser(async (browser) => {
    for (const cpu of [1, 4]) {
      const context = await browser.newContext({viewport: {width: 1280, height: 800}});
      const {page, problems} = await watchedPage(context, origin);
      await page.goto(url + '?autostart');
      await page.waitForFunction(() => window.velkaroshin.firstFrameMs !== null, null, {timeout: 60000});
      await page.waitForFunction(() => window.velkaroshin.made().doneMs !== null, null, {timeout: 60000});
      const cdp = await context.newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', {rate: cpu});
      await sleep(1000);
      const last = await page.evaluate(() => window.velkaroshin.lastMoment);
      for (let i = 0; i < count; ++i) {
        const moment = ((i * 7) % count + 0.5) * last / count;
        await page.evaluate((t) => window.velkaroshin.seek(t), moment);
        await sleep(400);
      }
      const seeks = await page.evaluate(() => window.velkaroshin.seeks);
      const ms = seeks.map((s) => s.ms);
      const worst = seeks.reduce((a, b) => (b.ms > a.ms ? b : a));
      const part = (name) => median(seeks.map((s) => s[name])).toFixed(0);
      console.log(`seeks, CPU ${cpu === 1 ? 'at full speed' : cpu + 'x slower'}: ${seeks.length} to spread moments, ` +
                  `median ${median(ms).toFixed(0)} ms, worst ${worst.ms.toFixed(0)} ms (to ${worst.to.toFixed(1)} s); ` +
                  `medians of the parts: stop ${part('stopMs')}, instantiate ${part('instantiateMs')}, start-up and ` +
                  `unseen frames ${part('runMs')}, to the first frame shown ${part('showMs')} ms`);
      console.log('  each: ' + seeks.map((s) => `${s.to.toFixed(0)} s ${s.ms.toFixed(0)} ms`).join(', '));
      for (const p of problems) fail(`seeks, CPU ${cpu}x: ` + p);
      await context.close();
    }
  });
}

try {
  if (mode === 'frames') console.log(framesOfTrace(args[0]));
  else if (mode === 'seekframes') console.log(seekFramesOfTrace(args[0]));
  else if (mode === 'capture') await capture(args[0], args[1], args[2], args[3]);
  else if (mode === 'moments') await moments(args[0], args[1]);
  else if (mode === 'seektimes') await seekTimes(args[0], Number(args[1] || 20));
  else if (mode === 'pictures') await pictures(args[0], args[1], args[2]);
  else if (mode === 'modules') await modules(args[0], args[1], args[2]);
  else if (mode === 'live') await live(args[0], args[1]);
  else if (mode === 'update') await update(args[0], args[1], args[2], args[3]);
  else if (mode === 'measure') await measure(args[0], Number(args[1] || 60));
  else if (mode === 'once') await once(args[0]);
  else fail('usage: web-checks.mjs frames|seekframes|capture|pictures|modules|live|update|measure|moments|seektimes ...');
} catch (error) {
  fail(error.stack || String(error));
}
