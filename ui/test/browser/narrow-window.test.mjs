// A plug-in window from its smallest size up: the action bar keeps one row in every
// look, long button labels give way to short ones and the shaping buttons' icons go
// under 1300 px, no control is dropped, and the hover line and the Guide keep the long
// names.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pageHarness, commands, until } from './harness.mjs';
import { installFakeJuce } from './fake-juce.mjs';

let h;
before(async () => {
  h = await pageHarness();
});
after(async () => {
  if (h) await h.close();
});

const UI = JSON.stringify({ v: 1, s: { look27: true, f102: true, skin: 'night', src: 'prog', prog: ['Am7', 'Fmaj7', 'C', 'G'] } });

async function plugin(width, height) {
  const context = await h.browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e && e.message ? e.message : e)));
  await page.addInitScript(installFakeJuce, { init: { ui: UI }, ticks: false });
  await page.goto(h.url);
  await until(async () => (await commands(page, 'sync')).length > 0, 15000, 'the first "sync"');
  await page.evaluate(() => document.fonts.ready);
  return { page, context, errors };
}

async function chooseLook(page, id) {
  await page.evaluate((v) => {
    const m = document.getElementById('skin');
    m.value = v;
    m.dispatchEvent(new Event('change', { bubbles: true }));
  }, id);
  await until(() => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))), 3000, 'two frames');
}

/** Runs in the page: what is wrong with the action bar's row, as texts. */
function actionBarFaults() {
  const bar = document.querySelector('.actions');
  const shown = (el) => el.getClientRects().length > 0;
  const kids = [...bar.children].filter(shown);
  const boxes = kids.map((el) => ({ el, name: el.id || el.className, r: el.getBoundingClientRect() }));
  const faults = [];
  for (const id of ['newIdeas', 'aSurp', 'busyK', 'undo', 'lovedBtn']) if (!shown(document.getElementById(id))) faults.push(`#${id} is not shown`);
  const top = Math.max(...boxes.map((b) => b.r.top));
  const bottom = Math.min(...boxes.map((b) => b.r.bottom));
  if (!(top < bottom)) faults.push(`two rows: ${boxes.map((b) => `${b.name}@${Math.round(b.r.top)}`).join(' ')}`);
  for (let i = 1; i < boxes.length; i++) {
    if (boxes[i].r.left < boxes[i - 1].r.right - 0.5) faults.push(`${boxes[i].name} overlaps ${boxes[i - 1].name}`);
  }
  const last = boxes[boxes.length - 1];
  if (last.r.right > bar.getBoundingClientRect().right + 0.5) faults.push(`${last.name} runs out of the bar`);
  for (const { el, name } of boxes.filter((b) => b.el.tagName === 'BUTTON')) {
    const range = document.createRange();
    range.selectNodeContents(el);
    const lines = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
    if (lines.size > 1) faults.push(`${name}'s label wraps`);
  }
  const msg = document.getElementById('msg');
  if (msg.parentElement === bar && msg.getBoundingClientRect().width < 40) faults.push(`the message line has ${Math.round(msg.getBoundingClientRect().width)} px`);
  return faults;
}

const LOOKS = ['clean', 'clean-dark', 'night', 'aurora', 'studio', 'brutalist', 'contrast', 'tape', 'organic-flow', 'dark-glass', 'console'];

test('the action bar keeps one row from the smallest window up, in every kind of look', async () => {
  const faults = [];
  for (const [w, hgt] of [[900, 620], [1059, 700], [1299, 800], [1300, 800], [1560, 960]]) {
    const { page, context, errors } = await plugin(w, hgt);
    for (const id of LOOKS) {
      await chooseLook(page, id);
      for (const f of await page.evaluate(actionBarFaults)) faults.push(`${w}×${hgt} ${id}: ${f}`);
    }
    assert.deepEqual(errors, []);
    await context.close();
  }
  assert.deepEqual(faults, []);
});

// Each button that has a short label: selector, long label, short label.
const LABELS = [
  ['#aSurp', 'Surprise me', 'Surprise'],
  ['#aLike', 'More like this', 'Like this'],
  ['#aSimp', 'Simplify', 'Simplify'],
  ['#aRhy', 'Keep rhythm', 'Rhythm'],
  ['#aNotes', 'Keep notes', 'Notes'],
  ['#aFx', 'Mutate & FX ▾', 'FX ▾'],
  ['#saveHearted', 'Save hearted as MIDI', 'Save hearted'],
  ['#rollDrag', '⠿ Drag MIDI', '⠿ Drag'],
];

test('under 1300 px the short labels show and the shaping icons, word mark and bar/beat field go', async () => {
  for (const [w, hgt, long] of [[900, 620, false], [1299, 800, false], [1300, 800, true], [1560, 960, true]]) {
    const { page, context } = await plugin(w, hgt);
    for (const id of ['night', 'clean']) {
      await chooseLook(page, id);
      const got = await page.evaluate((sels) => ({
        labels: sels.map((s) => document.querySelector(s).innerText.replace(/\s+/g, ' ').trim()),
        icons: [...document.querySelectorAll('.shape button')].filter((b) => {
          const i = b.querySelector('.ico');
          return i && i.getClientRects().length > 0;
        }).map((b) => b.id),
        mark: document.querySelector('.brand .mark').getClientRects().length > 0,
        pos: document.querySelector('.lcd .posF').getClientRects().length > 0,
      }), LABELS.map(([s]) => s));
      const where = `${w} px, ${id}`;
      assert.deepEqual(got.labels, LABELS.map(([, l, s]) => (long ? l : s)), where);
      assert.deepEqual(got.icons, long ? ['aLike', 'aSimp', 'aRhy', 'aNotes'] : [], where);
      assert.equal(got.mark, long, `${where}: the word mark`);
      assert.equal(got.pos, long, `${where}: the bar/beat field`);
    }
    await context.close();
  }
});

test('a narrow window names its short-labelled buttons by their long labels in the hover line and the Guide', async () => {
  const { page, context } = await plugin(900, 620);
  await page.hover('#aSurp');
  await until(async () => /^Surprise me: /.test(await page.locator('#msg').textContent()), 3000, 'the long name in the hover line');
  await page.hover('#aRhy');
  await until(async () => /^Keep rhythm: /.test(await page.locator('#msg').textContent()), 3000, 'the long name of a shaping button');
  await page.click('#helpBtn');
  const rows = await page.locator('#guideBody .list tr').evaluateAll((trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
  for (const [sel, long] of LABELS) {
    const tip = await page.getAttribute(sel, 'title');
    const row = rows.find((r) => r[1] === tip);
    assert.ok(row, `the Guide lists ${sel}`);
    assert.equal(row[0], long, `the Guide names ${sel}`);
  }
  await context.close();
});
