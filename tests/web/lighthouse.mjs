// lighthouse.mjs - audits the page with Lighthouse (pinned in package.json) as a new visitor meets it, on a phone and on a desktop, and holds it to its bounds (scripts/ci-web.sh).
//
//   node lighthouse.mjs URL OUT_FOLDER
//
// URL is the site served as a host serves it (serve_compressed.py: compressed, the page's
// Content-Security-Policy as a header as well as in its meta tag, so a run sees what the
// policy refuses as console errors). Each run is a fresh Chromium (Debian's, new headless
// mode; CHROMIUM_FULL names another) with a profile of its own: a first visit, nothing
// cached, no service worker (the page registers its own once Play is ready, and its install,
// which fetches the site again, falls after the load Lighthouse measures). Three runs on Lighthouse's mobile
// profile and three on its desktop profile, each printed (the four scores; Total Blocking
// Time, First and Largest Contentful Paint, Time to Interactive; the CPU benchmark and
// slowdown), their reports in OUT_FOLDER. The bounds:
//   mobile:  Performance at least 0.95 and Total Blocking Time at most 150 ms, each the
//            median of the three runs; Accessibility, Best Practices and SEO 1.00 in every run;
//   desktop: Performance 1.00 as the median, the other three 1.00 in every run.
// A visit that does not play makes no audio context and builds none of the sound library's
// tables (the run waits behind the start screen for the visitor's signs of playing,
// web/page/run.js): the page's two longest tasks come only with a pointer, a touch or a key,
// which Lighthouse never gives.
// Every audit that kept a score under its bound is named with what it found.
//
// The phone is the same on every machine. Lighthouse simulates the phone's network and CPU
// from one unthrottled load (its default, "simulate"): the page's main-thread tasks count
// cpuSlowdownMultiplier times as long as they took here. Its default of 4 makes the phone's
// CPU a quarter of this machine's, whatever this machine is; Lighthouse's documentation
// (docs/throttling.md) says to calibrate the multiplier on the host's benchmarkIndex. So the
// multiplier here is the host's benchmarkIndex (Lighthouse's own benchmark, the median of
// three in the same browser before the runs) over PHONE_BENCHMARK, 800: the phone Lighthouse's
// default makes on the 15-core machine the bounds were set on (benchmarkIndex about 3,200, so
// about 4 there), at the bottom of what Lighthouse's benchmark calls a high-end phone.
// Never under 1. The desktop profile is Lighthouse's own (no CPU slowdown). A run that other
// work on the machine slowed (its own benchmark under 2/3 of the machine's) is run again.
import {writeFileSync, mkdirSync} from 'node:fs';
import path from 'node:path';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse, {generateReport} from 'lighthouse';
import {chromium} from 'playwright-core';
import * as constants from 'lighthouse/core/config/constants.js';
import {pageFunctions} from 'lighthouse/core/lib/page-functions.js';

const PHONE_BENCHMARK = 800;
const RUNS = 3;
// A run whose own benchmark (Lighthouse's, just before its load) is under this share of the
// machine's was disturbed by other work on the machine: it is run again, at most RERUNS times
// a profile, and its figures are printed but not judged.
const DISTURBED = 2 / 3;
const RERUNS = 2;
const CHROMIUM = process.env.CHROMIUM_FULL || '/usr/bin/chromium';
const FLAGS = ['--headless=new', '--no-sandbox', '--autoplay-policy=no-user-gesture-required'];
const BOUNDS = {
  mobile: {performance: 0.95, accessibility: 1, 'best-practices': 1, seo: 1, tbtMs: 150},
  desktop: {performance: 1, accessibility: 1, 'best-practices': 1, seo: 1},
};
const CATEGORIES = ['performance', 'accessibility', 'best-practices', 'seo'];

const [url, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: node lighthouse.mjs URL OUT_FOLDER');
  process.exit(2);
}
mkdirSync(out, {recursive: true});

async function withChromium(work) {
  const chrome = await chromeLauncher.launch({chromePath: CHROMIUM, chromeFlags: FLAGS, logLevel: 'silent'});
  try {
    return await work(chrome);
  } finally {
    chrome.kill();
  }
}

// Lighthouse's benchmarkIndex, measured as Lighthouse measures it (its page function, in a
// blank page of the same browser), three times.
async function benchmark() {
  return withChromium(async (chrome) => {
    const browser = await chromium.connectOverCDP(`http://127.0.0.1:${chrome.port}`);
    const page = await browser.contexts()[0].newPage();
    const figures = [];
    for (let i = 0; i < 3; i++) {
      figures.push(await page.evaluate(`(${pageFunctions.computeBenchmarkIndex})()`));
    }
    await browser.close();
    return median(figures);
  });
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function config(profile, multiplier) {
  const settings = {onlyCategories: CATEGORIES, disableFullPageScreenshot: true};
  if (profile === 'mobile') {
    settings.throttling = {...constants.throttling.mobileSlow4G, cpuSlowdownMultiplier: multiplier};
  } else {
    Object.assign(settings, {
      formFactor: 'desktop',
      throttling: constants.throttling.desktopDense4G,
      screenEmulation: constants.screenEmulationMetrics.desktop,
      emulatedUserAgent: constants.userAgents.desktop,
    });
  }
  return {extends: 'lighthouse:default', settings};
}

async function audit(profile, run, multiplier, host) {
  const result = await withChromium((chrome) =>
    lighthouse(url, {port: chrome.port, logLevel: 'error', output: 'json'}, config(profile, multiplier)));
  const lhr = result.lhr;
  const name = path.join(out, `${profile}-${run}`);
  writeFileSync(`${name}.json`, JSON.stringify(lhr));
  writeFileSync(`${name}.html`, generateReport(lhr, 'html'));
  if (lhr.runtimeError) throw new Error(`${profile} run ${run}: ${lhr.runtimeError.code} ${lhr.runtimeError.message}`);
  const ms = (id) => lhr.audits[id].numericValue;
  const figures = {
    scores: Object.fromEntries(CATEGORIES.map((id) => [id, lhr.categories[id].score])),
    tbtMs: ms('total-blocking-time'),
    fcpMs: ms('first-contentful-paint'),
    lcpMs: ms('largest-contentful-paint'),
    ttiMs: ms('interactive'),
    benchmark: lhr.environment.benchmarkIndex,
    multiplier: lhr.configSettings.throttling.cpuSlowdownMultiplier,
    run,
    lhr,
  };
  const score = (id) => (figures.scores[id] === null ? 'none' : figures.scores[id].toFixed(2));
  const s = (v) => `${(v / 1000).toFixed(2)} s`;
  figures.disturbed = figures.benchmark < DISTURBED * host;
  console.log(`lighthouse: ${profile} ${run}: performance ${score('performance')}, ` +
              `accessibility ${score('accessibility')}, best practices ${score('best-practices')}, ` +
              `SEO ${score('seo')}; TBT ${Math.round(figures.tbtMs)} ms, FCP ${s(figures.fcpMs)}, ` +
              `LCP ${s(figures.lcpMs)}, TTI ${s(figures.ttiMs)} (benchmark ${Math.round(figures.benchmark)}, ` +
              `CPU ${figures.multiplier.toFixed(1)}x slower)` +
              (figures.disturbed ? '; disturbed (its benchmark under 2/3 of the machine\'s): run again' : '') +
              (lhr.runWarnings.length ? `; warnings: ${lhr.runWarnings.join(' | ')}` : ''));
  for (const warning of lhr.runWarnings) console.log(`lighthouse:   ${warning}`);
  return figures;
}

// The audits that cost a category score in any run: what each found, run by run.
function shortfalls(runs) {
  const found = new Map();
  runs.forEach(({lhr, run}) => {
    for (const category of CATEGORIES) {
      for (const ref of lhr.categories[category].auditRefs.filter((r) => r.weight > 0)) {
        const audit = lhr.audits[ref.id];
        if (audit.score === null || audit.score >= 1) continue;
        const key = `${category}: ${audit.id}`;
        if (!found.has(key)) found.set(key, []);
        found.get(key).push(`${audit.score}${audit.displayValue ? ` (${audit.displayValue})` : ''} in run ${run}`);
      }
    }
  });
  return [...found].map(([key, values]) => `${key} ${values.join(', ')}`);
}

function judge(profile, runs) {
  const bounds = BOUNDS[profile];
  const failures = [];
  const perf = median(runs.map((r) => r.scores.performance ?? 0));
  if (perf < bounds.performance) {
    failures.push(`performance ${perf.toFixed(2)} as the median, under ${bounds.performance.toFixed(2)}`);
  }
  if (bounds.tbtMs !== undefined) {
    const tbt = median(runs.map((r) => r.tbtMs));
    if (tbt > bounds.tbtMs) failures.push(`Total Blocking Time ${Math.round(tbt)} ms as the median, over ${bounds.tbtMs} ms`);
  }
  for (const category of CATEGORIES.filter((c) => c !== 'performance')) {
    const low = runs.map((r) => [r.run, r.scores[category] ?? 0]).filter(([, v]) => v < bounds[category]);
    if (low.length) {
      failures.push(`${category} ${low.map(([run, v]) => `${v.toFixed(2)} in run ${run}`).join(', ')}`);
    }
  }
  const summary = `lighthouse: ${profile}: performance ${perf.toFixed(2)} as the median` +
                  (bounds.tbtMs !== undefined ? `, TBT ${Math.round(median(runs.map((r) => r.tbtMs)))} ms as the median` : '');
  if (!failures.length) {
    console.log(`${summary}: within the bounds`);
    return true;
  }
  console.log(`${summary}: out of bounds: ${failures.join('; ')}`);
  for (const line of shortfalls(runs)) console.log(`lighthouse:   ${profile} ${line}`);
  return false;
}

const started = Date.now();
const host = await benchmark();
const multiplier = Math.max(1, host / PHONE_BENCHMARK);
console.log(`lighthouse: this machine's benchmarkIndex ${Math.round(host)}: the phone's CPU ` +
            `${multiplier.toFixed(2)}x slower (a phone of benchmarkIndex ${PHONE_BENCHMARK})`);
let pass = true;
let count = 0;
for (const profile of ['mobile', 'desktop']) {
  const runs = [];
  for (let run = 1; runs.length < RUNS && run <= RUNS + RERUNS; run++) {
    const figures = await audit(profile, run, multiplier, host);
    count++;
    if (!figures.disturbed) runs.push(figures);
  }
  if (runs.length < RUNS) {
    console.log(`lighthouse: ${profile}: only ${runs.length} of ${RUNS + RERUNS} runs undisturbed: the machine is too busy to judge`);
    pass = false;
    continue;
  }
  pass = judge(profile, runs) && pass;
}
console.log(`lighthouse: ${count} runs in ${((Date.now() - started) / 1000).toFixed(0)} s; reports in ${out}`);
process.exit(pass ? 0 : 1);
