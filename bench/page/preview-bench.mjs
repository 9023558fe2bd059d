// The browser preview in headless Chromium: 10 s of playback at 180 BPM of a dense
// Arp + Chords card. Prints the notes skipped as late (goal 0), the scheduler pass
// time (goal p95 ≤ 2 ms) and the audio output latency the browser reports.
//   node bench/page/preview-bench.mjs [seconds]

import { pageHarness, sleep } from '../../ui/test/browser/harness.mjs';

const SECONDS = Math.max(2, Number(process.argv[2]) || 10);
const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1))];

const h = await pageHarness();
try {
  const context = await h.browser.newContext({ viewport: { width: 1240, height: 800 } });
  const page = await context.newPage();
  const state = JSON.stringify({ v: 1, s: { page: 'mix', bpm: 180, energy: 1, busyLvl: 1, src: 'prog', prog: ['Am7', 'Fmaj7', 'C', 'G'], sound: 'pluck', pad: true } });
  await page.addInitScript((s) => localStorage.setItem('tarovin-proto-v2', s), state);
  await page.goto(h.url);
  await page.waitForSelector('#slots .slot');
  await page.click('#pgMix');
  await page.click('#newIdeas');
  await sleep(500);
  await page.click('#play');
  await sleep(SECONDS * 1000);
  const stats = await page.evaluate(() => {
    const s = window.tarovinPreviewStats;
    return { skipped: s.skipped, passes: s.passes, passMs: s.passMs.slice(), latency: s.latency };
  });
  await page.click('#play');
  await context.close();
  const ms = stats.passMs.sort((a, b) => a - b);
  console.log(`Browser preview, ${SECONDS} s at 180 BPM, a dense Arp + Chords card, Chromium headless`);
  console.log(`  notes skipped as late: ${stats.skipped} (goal 0)`);
  console.log(`  scheduler passes: ${stats.passes}, median ${quantile(ms, 0.5).toFixed(2)} ms, p95 ${quantile(ms, 0.95).toFixed(2)} ms, max ${ms.at(-1).toFixed(2)} ms (goal p95 ≤ 2 ms)`);
  console.log(`  output latency reported: ${(stats.latency * 1000).toFixed(1)} ms`);
} finally {
  await h.close();
}
