// The browser's own preview in Chromium: Play plays the selected idea through the
// page's audio graph, the position advances, Space stops; inside the plug-in Play
// asks the processor and reads "Synced" while the host plays.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pageHarness, openPage, commands, sleep, until } from './harness.mjs';

let h;
before(async () => {
  h = await pageHarness();
});
after(async () => {
  if (h) await h.close();
});

// Records every oscillator the page makes: type, frequency, detune and start time.
function recordOscillators() {
  window.__osc = [];
  const make = AudioContext.prototype.createOscillator;
  AudioContext.prototype.createOscillator = function createOscillator() {
    const o = make.call(this);
    const start = o.start.bind(o);
    o.start = (when) => {
      window.__osc.push({ type: o.type, f: o.frequency.value, detune: o.detune.value, when });
      start(when);
    };
    return o;
  };
}

const STATE = JSON.stringify({ v: 1, s: { src: 'prog', prog: ['C', 'Am', 'F', 'G'], sound: 'pluck', pad: true } });

async function browserPage() {
  const context = await h.browser.newContext({ viewport: { width: 1240, height: 800 } });
  const page = await context.newPage();
  await page.addInitScript((state) => localStorage.setItem('tarovin-proto-v2', state), STATE);
  await page.addInitScript(recordOscillators);
  await page.goto(h.url);
  await page.waitForSelector('#slots .slot');
  return { page, context };
}

test('Play in a browser plays the idea: pitched voices and pad chords, the position moves, Space stops', async () => {
  const { page, context } = await browserPage();
  assert.equal(await page.isVisible('#play'), true);
  assert.equal(await page.textContent('#playTxt'), 'Play');
  await page.click('#play');
  assert.equal(await page.textContent('#playTxt'), 'Stop');
  await until(async () => /^\d\.\d$/.test(await page.textContent('#pos')), 5000, 'the position');
  const first = await page.textContent('#pos');
  await until(async () => (await page.textContent('#pos')) !== first, 5000, 'the position moving');
  await sleep(600);
  const osc = await page.evaluate(() => window.__osc);
  const saws = osc.filter((o) => o.type === 'sawtooth');
  assert.ok(saws.length >= 2, `${saws.length} sawtooth oscillators`);
  for (const o of saws) {
    const pitch = 69 + 12 * Math.log2(o.f / 440);
    assert.ok(Math.abs(pitch - Math.round(pitch)) < 1e-6 && pitch > 20 && pitch < 110, `a saw at ${o.f} Hz is a MIDI pitch`);
    assert.equal(Math.abs(o.detune), 7, 'pluck: two saws ±7 cents');
  }
  const squares = osc.filter((o) => o.type === 'square');
  assert.ok(squares.every((q) => saws.some((s) => Math.abs(s.f / 2 - q.f) < 1e-9)), 'the square sounds an octave below');
  assert.ok(osc.some((o) => o.type === 'triangle'), 'the pad plays the bar\'s chord');

  await page.locator('#pos').click(); // the focus off the button, so Space is the transport's
  await page.keyboard.press('Space');
  await until(async () => (await page.textContent('#playTxt')) === 'Play', 3000, 'stopped');
  await until(async () => (await page.textContent('#pos')) === '–.–', 3000, '"–.–"');
  await context.close();
});

test('inside the plug-in: Play auditions and stops; while the host plays it reads "Synced" and does nothing', async () => {
  const { page, context } = await openPage(h, { init: { ui: '' }, ticks: false });
  await until(async () => (await commands(page, 'sync')).length > 0, 15000, 'the first "sync"');
  const tick = (f) => page.evaluate((m) => window.__fake.send('tick', m), {
    tick: -1, sig: '4/4', running: false, host: false, bpm: 120, bpmOk: true, slot: 0, pending: -1, key: 0, now: true, vl: 0, held: [], hb: -1, ...f,
  });
  await tick({});
  await page.click('#play');
  assert.deepEqual((await commands(page, 'audition')).map((m) => m.value.on), [true]);
  await until(async () => (await page.textContent('#toast')).includes('Hold a chord on your keyboard'), 3000, 'the hold-a-chord toast');
  await page.click('#play');
  assert.equal((await commands(page, 'stop')).length, 1);

  await tick({ running: true, host: true, tick: 1000 });
  await until(async () => (await page.textContent('#playTxt')) === 'Synced', 3000, '"Synced"');
  await page.click('#play');
  await sleep(200);
  assert.equal((await commands(page, 'stop')).length, 1, 'no "stop" while the host plays');
  assert.equal((await commands(page, 'audition')).length, 1);
  await context.close();
});
