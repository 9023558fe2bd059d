// Drawing in headless Chromium at 1240 × 800 with eight dense cards, playing:
// the time of each animation frame's drawing (the frame loop: the sounding card
// and the roll) and of a full redraw (every card, the roll, the texts). Goals:
// frame p95 ≤ 4 ms, full redraw ≤ 30 ms.
//   node bench/page/draw-bench.mjs [seconds]

import { pageHarness, openPage, commands, until, sleep } from '../../ui/test/browser/harness.mjs';

const SECONDS = Math.max(2, Number(process.argv[2]) || 6);
const REDRAWS = 30;
const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1))];
const median = (xs) => quantile([...xs].sort((a, b) => a - b), 0.5);

// Times every animation-frame callback the page runs; installed before the page's scripts.
function timeFrames() {
  const raf = window.requestAnimationFrame.bind(window);
  window.__frameMs = [];
  window.requestAnimationFrame = (fn) => raf((ts) => {
    const t0 = performance.now();
    try {
      fn(ts);
    } finally {
      window.__frameMs.push(performance.now() - t0);
    }
  });
}

const h = await pageHarness();
try {
  const ui = JSON.stringify({ v: 1, s: { look27: true, f102: true, skin: 'night', energy: 1, busyLvl: 1, src: 'prog', prog: ['Am7', 'Fmaj7', 'C', 'G'] } });
  const { page, context } = await openPage(h, { init: { ui }, ticks: false });
  await page.addInitScript(timeFrames);
  await page.reload();
  await until(async () => (await commands(page, 'sync')).length > 0, 15000, 'the first "sync"');
  const notes = await page.$$eval('#slots .slot', (cards) => cards.length);

  // Playing: the editor's "tick" every 33 ms, the position advancing at 120 bpm.
  await page.evaluate(() => {
    const started = performance.now();
    window.__ticker = setInterval(() => {
      const tick = Math.floor(((performance.now() - started) / 1000) * 960);
      window.__fake.send('tick', {
        tick, sig: '4/4', running: true, host: true, bpm: 120, bpmOk: true, slot: 0, pending: -1, key: 0, now: true, vl: 0, held: [], hb: -1,
      });
    }, 33);
  });
  await sleep(500);
  await page.evaluate(() => { window.__frameMs = []; });
  await sleep(SECONDS * 1000);
  const frames = (await page.evaluate(() => window.__frameMs.splice(0))).sort((a, b) => a - b);

  // Full redraws: one per look change, each in its own animation frame.
  const full = [];
  for (let i = 0; i < REDRAWS; i++) {
    await page.evaluate(() => { window.__frameMs = []; window.dispatchEvent(new CustomEvent('dvn-look-change')); });
    await sleep(60);
    const ms = await page.evaluate(() => window.__frameMs.splice(0));
    full.push(Math.max(...ms));
  }
  await page.evaluate(() => clearInterval(window.__ticker));
  await context.close();

  console.log(`Drawing, 1240 × 800, ${notes} dense cards, playing, Chromium headless`);
  console.log(`  frames: ${frames.length} in ${SECONDS} s`);
  console.log(`  frame:  median ${median(frames).toFixed(2)} ms, p95 ${quantile(frames, 0.95).toFixed(2)} ms, max ${frames.at(-1).toFixed(2)} ms (goal p95 ≤ 4 ms)`);
  console.log(`  full redraw (drawAll plus the frame it runs in): median ${median(full).toFixed(2)} ms, max ${Math.max(...full).toFixed(2)} ms (goal ≤ 30 ms)`);
} finally {
  await h.close();
}
