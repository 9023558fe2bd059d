// Label fitting: one whole pass (every fitted label of the page and the
// message line) in the Clean look at the smallest plug-in size, 900 × 620,
// in headless Chromium; and the size of the built page with its embedded
// fonts. Goal: a pass within 20 ms.
//   node bench/page/fit-bench.mjs [passes]

import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { buildPage, launchChromium } from '../../ui/test/browser/harness.mjs';
import { startPageServer } from '../../ui/test/browser/server.mjs';
import { installFakeJuce } from '../../ui/test/browser/fake-juce.mjs';

const PASSES = Math.max(1, Number(process.argv[2]) || 60);
const GOAL_MS = 20;
const UI = JSON.stringify({ v: 1, s: { look27: true, f102: true, skin: 'clean' } });

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];

const dir = buildPage();
const page0 = readFileSync(join(dir, 'index.html'), 'utf8');
const fonts = (page0.match(/@font-face\{[^}]*\}/g) || []).reduce((n, f) => n + f.length, 0);
const modules = readdirSync(dir).filter((f) => f !== 'index.html').reduce((n, f) => n + readFileSync(join(dir, f)).length, 0);
console.log(`built page: index.html ${(page0.length / 1024).toFixed(0)} KiB, of it the nine embedded faces ${(fonts / 1024).toFixed(0)} KiB; `
  + `shared module files ${(modules / 1024).toFixed(0)} KiB`);

const server = await startPageServer(dir);
const browser = await launchChromium();
try {
  const context = await browser.newContext({ viewport: { width: 900, height: 620 } });
  const page = await context.newPage();
  await page.addInitScript(installFakeJuce, { init: { ui: UI }, ticks: false });
  await page.goto(server.url);
  await page.waitForFunction(() => window.__fake.log.some((m) => m.value && m.value.type === 'sync'), null, { timeout: 15000 });
  await page.evaluate(() => document.fonts.ready);
  // The pass runs in the frame callback that dvnFitText() asks for: that callback alone is timed.
  const onePass = () => page.evaluate(() => new Promise((done) => {
    const raf = window.requestAnimationFrame;
    window.requestAnimationFrame = (cb) => raf.call(window, (ts) => {
      const t0 = performance.now();
      cb(ts);
      done(performance.now() - t0);
    });
    try {
      window.dvnFitText();
    } finally {
      window.requestAnimationFrame = raf;
    }
  }));
  for (let i = 0; i < 10; i++) await onePass();
  const fitted = await page.evaluate(() => document.querySelectorAll('[style*="font-size"]').length);
  const times = [];
  for (let i = 0; i < PASSES; i++) times.push(await onePass());
  times.sort((a, b) => a - b);
  console.log(`fitAll at 900 x 620, Clean, ${PASSES} passes (${fitted} labels shrunk): median ${quantile(times, 0.5).toFixed(2)} ms   `
    + `p95 ${quantile(times, 0.95).toFixed(2)} ms   max ${times[times.length - 1].toFixed(2)} ms`);
  console.log(`goal: a pass within ${GOAL_MS} ms: ${quantile(times, 0.5) <= GOAL_MS ? 'met' : 'NOT met'} (median)`);
  await context.close();
} finally {
  await browser.close();
  await server.close();
}
