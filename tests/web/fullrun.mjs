import {chromium} from 'playwright-core';
const browser = await chromium.launch({executablePath: '/usr/lib/chromium/chromium-headless-shell', args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required']});
const context = await browser.newContext({viewport: {width: 844, height: 390}, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
const page = await context.newPage();
const t0 = Date.now();
const log = (...a) => console.log(((Date.now() - t0) / 1000).toFixed(1), ...a);
page.on('pageerror', e => log('pageerror', e.message));
page.on('console', m => { if (m.type() === 'error') log('console error', m.text()); });
await page.goto('http://127.0.0.1:8765/');
await page.waitForFunction(() => !document.getElementById('play').disabled, null, {timeout: 60000});
await page.tap('#play');
let last = '';
for (;;) {
  const [step, stats, state] = await page.evaluate(() => [window.velkaroshin.step, window.velkaroshin.stats(), window.velkaroshin.state()]);
  if (step !== last) { log('step', step, JSON.stringify(stats)); last = step; }
  if (step === 'ClosingScene' || state === 'ended') break;
  await new Promise(r => setTimeout(r, 250));
}
await new Promise(r => setTimeout(r, 3000));
await page.screenshot({path: '/tmp/webshots/closing-phone.png'});
log('tap on the closing picture', JSON.stringify(await page.evaluate(() => window.velkaroshin.stats())));
await page.tap('#canvas');
await page.waitForFunction(() => window.velkaroshin.state() === 'ended', null, {timeout: 60000});
log('ended', JSON.stringify(await page.evaluate(() => window.velkaroshin.stats())));
await page.screenshot({path: '/tmp/webshots/end-phone.png'});
await browser.close();
