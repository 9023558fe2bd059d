// Drawing in Chromium: the cards' mini rolls, the big roll, the play head that
// follows the processor's ticks, and the page at the window sizes.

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

const UI = JSON.stringify({ v: 1, s: { look27: true, f102: true, skin: 'night', src: 'prog', prog: ['Am7', 'Fmaj7', 'C', 'G'] } });
const TICK = {
  tick: -1, sig: '4/4', running: false, host: true, bpm: 120, bpmOk: true, slot: 0, pending: -1, key: 0, now: true, vl: 0,
  held: [], hb: -1,
};

async function booted(extra = {}) {
  const p = await openPage(h, { init: { ui: UI }, ticks: false, ...extra });
  await until(async () => (await commands(p.page, 'sync')).length > 0, 15000, 'the first "sync"');
  return p;
}
const tick = (page, fields) => page.evaluate((m) => window.__fake.send('tick', m), { ...TICK, ...fields });
// A short digest of a canvas's pixels, so a failed comparison prints something readable.
const picture = (page, sel) => page.evaluate((s) => {
  const cv = document.querySelector(s);
  const px = cv.getContext('2d').getImageData(0, 0, cv.width, cv.height).data;
  let h = 2166136261;
  for (let i = 0; i < px.length; i++) h = Math.imul(h ^ px[i], 16777619) >>> 0;
  return `${cv.width}x${cv.height}:${h.toString(16)}`;
}, sel);
const frames = (page, n = 3) => page.evaluate((k) => new Promise((done) => {
  const step = (left) => (left ? requestAnimationFrame(() => step(left - 1)) : done());
  step(k);
}), n);

// Whether the top rows of a canvas show the play head's colour (night's cool) from a
// tick to a quarter note later: between ticks the head runs on by up to a quarter.
const headAt = (page, sel, tickAt, gutter) => page.evaluate(({ s, t, g }) => {
  const cv = document.querySelector(s);
  const d = Math.min(3, window.devicePixelRatio || 1);
  const left = g * d;
  const xOf = (tk) => Math.round(left + (tk / 15360) * (cv.width - left));
  const x0 = Math.max(0, xOf(t) - 3 * d);
  const px = cv.getContext('2d').getImageData(x0, 0, Math.max(1, xOf(t + 480) + 3 * d - x0), 2).data;
  for (let i = 0; i < px.length; i += 4) if (px[i + 2] > 200 && px[i + 1] > 150 && px[i] < 130 && px[i + 3] > 150) return true;
  return false;
}, { s: sel, t: tickAt, g: gutter });

test('the play head follows the ticks on the card and the roll, and leaves both when the transport stops', async () => {
  const { page, context, errors } = await booted();
  await tick(page, { running: false });
  await frames(page, 4);
  const card = '#slots .slot:nth-child(1) canvas.mini';
  assert.equal(await headAt(page, card, 2400, 0), false);

  await tick(page, { running: true, tick: 2400 });
  await until(async () => (await page.textContent('#pos')) === '2.2', 3000, '"2.2"');
  assert.equal(await page.textContent('#nowChord'), 'Fmaj7');
  await frames(page);
  assert.equal(await headAt(page, card, 2400, 0), true, 'the head on the sounding card');
  assert.equal(await headAt(page, '#roll', 2400, 34), true, 'the head on the roll');
  const at2400 = await picture(page, card);
  const roll2400 = await picture(page, '#roll');
  await tick(page, { running: true, tick: 6000 });
  await until(async () => (await page.textContent('#pos')) === '4.1', 3000, '"4.1"');
  await frames(page);
  assert.notEqual(await picture(page, card), at2400, 'the head moved between two ticks');
  assert.notEqual(await picture(page, '#roll'), roll2400);
  assert.equal(await headAt(page, '#roll', 6000, 34), true);

  await tick(page, { running: false, tick: -1 });
  await until(async () => (await page.textContent('#pos')) === '–.–', 3000, '"–.–"');
  await frames(page, 4);
  assert.equal(await page.textContent('#nowChord'), '—');
  assert.equal(await headAt(page, card, 6000, 0), false, 'no head left on the card');
  assert.equal(await headAt(page, '#roll', 6000, 34), false, 'no head left on the roll');
  assert.deepEqual(errors, []);
  await context.close();
});

test('every card with notes draws its mini roll; the cards carry their two lines', async () => {
  const { page, context } = await booted();
  await frames(page, 4);
  const painted = await page.evaluate(() => Array.from(document.querySelectorAll('#slots canvas.mini')).map((cv) => {
    const px = cv.getContext('2d').getImageData(0, 0, cv.width, cv.height).data;
    const colours = new Set();
    for (let i = 0; i < px.length; i += 4 * 7) if (px[i + 3] > 200) colours.add(`${px[i]},${px[i + 1]},${px[i + 2]}`);
    return colours.size;
  }));
  assert.equal(painted.length, 8);
  for (const n of painted) assert.ok(n > 4, `a mini roll drew ${n} colours`);
  const lines = await page.$$eval('#slots .slot .m2', (els) => els.map((e) => e.textContent));
  for (const l of lines) assert.match(l, /^(Sparse|Steady|Busy|—) · \S/);
  await context.close();
});

test('zoom: 2 bars keeps the place, 8 and back shows it again; the page turns wrap', async () => {
  const { page, context } = await booted();
  await page.click('#rollZoom [data-zoom="2"]');
  assert.equal(await page.isVisible('#rollNext'), true);
  await page.click('#rollNext');
  await page.click('#rollNext');
  const at = async () => {
    const syncs = await commands(page, 'sync');
    const s = JSON.parse(syncs.at(-1).value.data.ui).s;
    return [s.rollBars, s.rollPage];
  };
  await until(async () => (await at()).join() === '2,2', 3000, 'bars 5 and 6');
  await page.click('#rollZoom [data-zoom="8"]');
  assert.equal(await page.isVisible('#rollNext'), false, 'no page turns at 8 bars');
  await page.click('#rollZoom [data-zoom="2"]');
  await until(async () => (await at()).join() === '2,2', 3000, 'bars 5 and 6 again');
  await page.click('#rollNext');
  await page.click('#rollNext');
  await until(async () => (await at()).join() === '2,0', 3000, 'wrapped to the first page');
  await context.close();
});

test('the full-window roll fills the window and Escape brings it back', async () => {
  const { page, context } = await booted();
  await page.click('#rollFull');
  const box = await page.locator('#rollMod').boundingBox();
  assert.ok(box.width >= 1239 && box.height >= 799, JSON.stringify(box));
  assert.equal(await page.textContent('#rollFull'), '⤡');
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'rollFull', 'a clicked roll tool gives the focus back');
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => document.getElementById('rollMod').classList.contains('full')), false);
  await context.close();
});

test('no scroll bars at S, M and L; the narrow window drops the info line and the Play word', async () => {
  const { page, context } = await booted();
  for (const [w, hgt] of [[900, 620], [1240, 800], [1520, 960], [1559, 900], [1059, 700]]) {
    await page.setViewportSize({ width: w, height: hgt });
    await frames(page, 2);
    const box = await page.evaluate(() => ({
      sw: document.documentElement.scrollWidth, sh: document.documentElement.scrollHeight, w: innerWidth, h: innerHeight,
      info: getComputedStyle(document.getElementById('rollInfo')).display,
      play: getComputedStyle(document.getElementById('playTxt')).display,
    }));
    assert.ok(box.sw <= box.w && box.sh <= box.h, `${w} × ${hgt}: ${JSON.stringify(box)}`);
    if (w === 1559) assert.equal(box.info, 'none');
    if (w === 1059) assert.equal(box.play, 'none');
    if (w === 1520) assert.equal(box.info, 'none');
  }
  await context.close();
});

test('a restored idea with broken notes and markup in its name draws without an error', async () => {
  const probe = await booted();
  const syncs = await commands(probe.page, 'sync');
  const s = JSON.parse(syncs.at(-1).value.data.ui).s;
  await probe.context.close();
  s.slots[0].g.name = '<b>bold</b>';
  s.slots[1].g.energy = 'NaN';
  s.slots[2].g = { kind: 'rhythm', name: 'Empty', style: null, feel: 7 };
  s.rollBars = 3;
  const { page, context, errors } = await booted({ init: { ui: JSON.stringify({ v: 1, s }) } });
  await frames(page, 4);
  assert.equal(await page.textContent('#slots .slot:nth-child(1) .nm'), '<b>bold</b>');
  assert.equal(await page.locator('#slots b b').count(), 0);
  assert.equal(await page.getAttribute('#rollZoom [data-zoom="8"]', 'aria-pressed'), 'true', 'a stored 3-bar zoom shows 8 bars');
  await sleep(100);
  assert.deepEqual(errors, []);
  await context.close();
});
