// sync-page.mjs - plays the web page in a Chromium that scripts/measure-sync.sh started (on its
// own X display, its sound going to the measurement's sink), for the sync measurement.
//
//   node sync-page.mjs CDP_URL PAGE_URL SECONDS CPU_SLOWDOWN
//
// Connects to the browser's DevTools endpoint, opens the page, slows the page's CPU
// CPU_SLOWDOWN times through the DevTools protocol (1: as it is), waits for Play, clicks it and
// keeps the connection (and with it the slowdown) for SECONDS. Prints lines of its own:
//   sync-page: clicked EPOCH_MS         the wall-clock time of the click, in ms since 1970
//   sync-page: origin EPOCH_MS +-MS     where the run's timeline has its slot 0 on the wall clock,
//                                       from the slots passed (presented + dropped) at moments
//   sync-page: cpu A ms -> B ms         a fixed loop in the page before and after the slowdown
//   sync-page: audio {...}              what the page's audio context says of itself: its rate,
//                                       baseLatency and outputLatency in ms
//   sync-page: stats {...}              the page's figures at the end (window.velkaroshin.stats())
// Page errors go to stderr and make the exit code 1.
import {chromium} from 'playwright-core';

const [cdpUrl, pageUrl, secondsText, slowdownText] = process.argv.slice(2);
const seconds = Number(secondsText);
const slowdown = Number(slowdownText || 1);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function main() {
  const browser = await chromium.connectOverCDP(cdpUrl);
  const context = browser.contexts()[0] || (await browser.newContext());
  const page = context.pages()[0] || (await context.newPage());
  const problems = [];
  page.on('pageerror', (error) => problems.push('page error: ' + error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push('console error: ' + message.text());
  });
  // The page's audio contexts, kept where the driver can read them.
  await context.addInitScript(() => {
    const Original = window.AudioContext;
    if (!Original) return;
    window.__syncAudioContexts = [];
    window.AudioContext = class extends Original {
      constructor(...args) {
        super(...args);
        window.__syncAudioContexts.push(this);
      }
    };
  });
  await page.goto(pageUrl);
  const session = await context.newCDPSession(page);
  const loop = () => page.evaluate(() => {
    const t = performance.now();
    let x = 0;
    for (let i = 0; i < 2e7; i++) x += i % 7;
    return performance.now() - t + x * 0;
  });
  const plain = await loop();
  if (slowdown > 1) await session.send('Emulation.setCPUThrottlingRate', {rate: slowdown});
  console.log(`sync-page: cpu ${plain.toFixed(1)} ms -> ${(await loop()).toFixed(1)} ms`);
  await page.waitForFunction(() => !document.getElementById('play').disabled, null,
                             {timeout: 120000, polling: 100});
  // A visitor's pointer comes to Play a moment before the click (the run waiting behind the
  // start screen builds the sound library's tables then, and makes its sound at the press),
  // and the screen is settled.
  await page.hover('#play');
  await sleep(500);
  const before = Date.now();
  await page.click('#play');
  const after = Date.now();
  console.log(`sync-page: clicked ${((before + after) / 2).toFixed(0)}`);
  await page.waitForFunction(() => window.velkaroshin.firstFrameMs !== null, null, {timeout: 60000});
  const begun = Date.now();
  // Slot s - 1 has come and slot s has not: the origin lies in (now - s / 60, now - (s - 1) / 60].
  let low = -Infinity;
  let high = Infinity;
  await sleep(1000);
  for (let i = 0; i < 40; i++) {
    const [now, slots] = await page.evaluate(() => {
      const stats = window.velkaroshin.stats();
      return [performance.timeOrigin + performance.now(), stats.presented + stats.dropped];
    });
    low = Math.max(low, now - slots * 1000 / 60);
    high = Math.min(high, now - (slots - 1) * 1000 / 60);
    await sleep(37 + (i % 7) * 5);
  }
  if (low <= high) console.log(`sync-page: origin ${((low + high) / 2).toFixed(1)} +-${((high - low) / 2).toFixed(1)}`);
  await sleep(Math.max(0, seconds * 1000 - (Date.now() - begun)));
  const audio = await page.evaluate(() => (window.__syncAudioContexts || []).filter((c) => c.state === 'running')
    .map((c) => ({rate: c.sampleRate, baseLatencyMs: +(c.baseLatency * 1000).toFixed(1),
                  outputLatencyMs: +((c.outputLatency || 0) * 1000).toFixed(1)})));
  console.log('sync-page: audio ' + JSON.stringify(audio));
  const stats = await page.evaluate(() => window.velkaroshin.stats());
  console.log('sync-page: stats ' + JSON.stringify(stats));
  if (stats.audio !== 'running') problems.push(`the sound is ${stats.audio}, not running`);
  await session.detach().catch(() => {});
  await browser.close();
  for (const p of problems) console.error('sync-page: ' + p);
  if (problems.length) process.exitCode = 1;
}

main().catch((error) => {
  console.error('sync-page: ' + (error.stack || String(error)));
  process.exitCode = 1;
});
