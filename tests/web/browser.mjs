// browser.mjs - what the web checks share: Debian's headless Chromium through playwright-core,
// a page whose errors and foreign requests are collected, a failure said and counted, the
// files of a capture that has ended.
import {chromium} from 'playwright-core';
import fs from 'node:fs';
import path from 'node:path';

// The browser is Debian's (CHROMIUM, default /usr/lib/chromium/chromium-headless-shell);
// playwright-core downloads none of its own.
const executablePath = process.env.CHROMIUM || '/usr/lib/chromium/chromium-headless-shell';

// A failed check: said on stderr under the script's name; the exit code becomes 1.
export function fail(text) {
  console.error(path.basename(process.argv[1], '.mjs') + ': ' + text);
  process.exitCode = 1;
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function withBrowser(work) {
  const browser = await chromium.launch({
    executablePath,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    return await work(browser);
  } finally {
    await browser.close();
  }
}

// A page whose errors and failed or foreign requests are collected.
export async function watchedPage(context, origin) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push('page error: ' + error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push('console error: ' + message.text());
  });
  page.on('request', (request) => {
    const url = request.url();
    // (A blob: address of the page's own origin is the page's own data: the makers' loader.)
    if (!url.startsWith(origin) && !url.startsWith('data:') && !url.startsWith('blob:' + origin))
      problems.push('request outside the origin: ' + url);
  });
  page.on('requestfailed', (request) => {
    // The makers' Blob of the loader counts as a request until they end: one that ends with
    // the page (a navigation while they make) is aborted, not failed.
    if (request.url().startsWith('blob:' + origin) && (request.failure() || {}).errorText === 'net::ERR_ABORTED') return;
    problems.push('request failed: ' + request.url());
  });
  return {page, problems};
}

// The trace and the frames (LIST) of the page's capture, once it has ended: OUTDIR/trace.jsonl
// and OUTDIR/frames/frame-NNNNNN.png; the trace.
export async function saveCapture(page, list, outDir) {
  fs.mkdirSync(path.join(outDir, 'frames'), {recursive: true});
  const trace = await page.evaluate(() => window.velkaroshin.trace);
  fs.writeFileSync(path.join(outDir, 'trace.jsonl'), trace);
  for (const n of list.split(',')) {
    const url = await page.evaluate((n) => window.velkaroshin.framePng(n), Number(n));
    const name = 'frame-' + n.padStart(6, '0') + '.png';
    fs.writeFileSync(path.join(outDir, 'frames', name), Buffer.from(url.split(',')[1], 'base64'));
  }
  return trace;
}
