// Page boot in headless Chromium: time from the start of navigation to the
// "ready" command (the page's last boot step inside the plug-in), over fresh
// page loads served as the editor serves them. Also the time to the first
// "sync" once the fake editor answers "ready" with "init". Goal: "ready"
// within 300 ms.
//   node bench/page/boot-bench.mjs [loads]

import { pageHarness } from '../../ui/test/browser/harness.mjs';
import { installFakeJuce } from '../../ui/test/browser/fake-juce.mjs';

const LOADS = Math.max(1, Number(process.argv[2]) || 20);
const GOAL_MS = 300;

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];

async function oneLoad(h) {
  const context = await h.browser.newContext({ viewport: { width: 1240, height: 800 } });
  const page = await context.newPage();
  await page.addInitScript(installFakeJuce, { init: { ui: '', last: '' }, ticks: false });
  await page.goto(h.url);
  const at = await page.waitForFunction(() => {
    const log = window.__fake.log;
    const ready = log.find((m) => m.value && m.value.type === 'ready');
    const sync = log.find((m) => m.value && m.value.type === 'sync');
    return ready && sync ? { ready: ready.at, sync: sync.at } : null;
  }, null, { polling: 5, timeout: 10000 });
  const v = await at.jsonValue();
  await context.close();
  return v;
}

function line(label, list) {
  const s = [...list].sort((a, b) => a - b);
  return `${label.padEnd(22)} median ${quantile(s, 0.5).toFixed(1).padStart(7)} ms   p95 ${quantile(s, 0.95).toFixed(1).padStart(7)} ms   min ${s[0].toFixed(1).padStart(7)} ms   max ${s[s.length - 1].toFixed(1).padStart(7)} ms`;
}

const h = await pageHarness();
try {
  // Warm the browser's caches and code.
  for (let i = 0; i < 3; i++) await oneLoad(h);
  const ready = [];
  const sync = [];
  for (let i = 0; i < LOADS; i++) {
    const v = await oneLoad(h);
    ready.push(v.ready);
    sync.push(v.sync);
  }
  console.log(`page boot in headless Chromium, ${LOADS} loads`);
  console.log(line('navigation -> "ready"', ready));
  console.log(line('navigation -> "sync"', sync));
  const median = quantile([...ready].sort((a, b) => a - b), 0.5);
  console.log(`goal: "ready" within ${GOAL_MS} ms: ${median <= GOAL_MS ? 'met' : 'NOT met'} (median)`);
} finally {
  await h.close();
}
