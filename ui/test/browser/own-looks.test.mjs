// Every look of the Theme menu in Chromium: the tokens the drawing reads are
// real colours, text colours read on every surface, the embedded faces are
// there, "auto" follows the system. Pictures of a few looks land in
// ui/test/artefacts for a reviewer.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { pageHarness, openPage, commands, until } from './harness.mjs';

const ARTEFACTS = join(dirname(fileURLToPath(import.meta.url)), '..', 'artefacts');

let h;
before(async () => {
  h = await pageHarness();
});
after(async () => {
  if (h) await h.close();
});

const UI = JSON.stringify({ v: 1, s: { look27: true, f102: true, skin: 'night', src: 'prog', prog: ['Am7', 'Fmaj7', 'C', 'G'] } });

async function booted(opts = {}, ctxOpts = {}) {
  const context = await h.browser.newContext({ viewport: { width: 1240, height: 800 }, ...ctxOpts });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e && e.message ? e.message : e)));
  const { installFakeJuce } = await import('./fake-juce.mjs');
  await page.addInitScript(installFakeJuce, { init: { ui: UI }, ticks: false, ...opts });
  await page.goto(h.url);
  await until(async () => (await commands(page, 'sync')).length > 0, 15000, 'the first "sync"');
  return { page, context, errors };
}

const chooseLook = async (page, id) => {
  if (await page.evaluate(() => document.getElementById('setPop').hidden)) await page.click('#setBtn');
  await page.selectOption('#skin', id);
};

// Tokens the drawing reads as colours; each must resolve to an opaque colour.
const DRAWN = ['warm', 'cool', 'purple', 'ok', 'err', 'muted', 'line', 'faint', 'fg', 'bg0', 'bg1', 'panel', 'panel2',
  'ng1', 'ng2', 'ng3', 'c-pulse', 'c-flow', 'c-bounce', 'c-broken', 'c-wild'];
// Colours used as text, each read against each surface.
const TEXTS = ['fg', 'muted', 'warm-ink', 'c-pulse-ink', 'c-flow-ink', 'c-bounce-ink', 'c-broken-ink', 'c-wild-ink'];
const SURFACES = ['bg0', 'bg1', 'panel', 'panel2'];
const SEE_THROUGH = ['bg1', 'panel', 'panel2', 'line', 'faint'];

/** Runs in the page: every token resolved to [r, g, b, a] through a probe element. */
function readTokens(names) {
  const probe = document.createElement('span');
  document.body.append(probe);
  const out = {};
  for (const n of names) {
    probe.style.color = '';
    probe.style.color = `var(--${n}, transparent)`;
    const m = getComputedStyle(probe).color.match(/[\d.]+/g) || [];
    out[n] = m.map(Number);
    if (out[n].length === 3) out[n].push(1);
  }
  probe.remove();
  const s = getComputedStyle(document.documentElement);
  out.glow = s.getPropertyValue('--glow').trim();
  out.mode = s.getPropertyValue('--note-mode').trim();
  return out;
}

const lin = (v) => {
  const s = v / 255;
  return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
};
const lum = ([r, g, b]) => 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
// A see-through surface as it shows over the window's background.
const over = ([r, g, b, a], [R, G, B]) => [r * a + R * (1 - a), g * a + G * (1 - a), b * a + B * (1 - a), 1];
const ratio = (a, b) => {
  const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
};

test('every look of the Theme menu: drawn tokens are colours, text reads at 4.8:1 on every surface', async () => {
  const { page, context, errors } = await booted();
  const ids = await page.evaluate(() => Array.from(document.querySelectorAll('#skin option')).map((o) => o.value));
  assert.ok(ids.length >= 24, `the menu offers ${ids.length} looks`);
  const faults = [];
  for (const id of ids) {
    await chooseLook(page, id);
    const t = await page.evaluate(readTokens, [...new Set([...DRAWN, ...TEXTS, ...SURFACES])]);
    for (const n of DRAWN) {
      // Glass looks have see-through panels; nothing drawn may be invisible.
      const opaque = !SEE_THROUGH.includes(n);
      if (t[n].length !== 4 || t[n][3] < (opaque ? 1 : 0.5)) faults.push(`${id}: --${n} is not a colour to draw with (${t[n]})`);
    }
    for (const n of TEXTS) {
      for (const s of SURFACES) {
        const r = ratio(t[n], over(t[s], t.bg0));
        if (!(r >= 4.8)) faults.push(`${id}: --${n} on --${s} reads at ${r.toFixed(2)}:1`);
      }
    }
    const glow = Number(t.glow);
    if (!(glow >= 0 && glow <= 1)) faults.push(`${id}: --glow "${t.glow}"`);
  }
  assert.deepEqual(faults, []);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the drawing paints see-through panels of glass looks as the opaque colour they show', async () => {
  const { page, context, errors } = await booted();
  // Organic Flow and Holographic have see-through panels and lines; the others are opaque controls.
  for (const id of ['organic-flow', 'holographic', 'dark-glass', 'night', 'clean']) {
    await chooseLook(page, id);
    const t = await page.evaluate(readTokens, ['panel', 'bg0']);
    const want = over(t.panel, t.bg0).slice(0, 3).map(Math.round);
    // The roll's pitch gutter is a plain fill of the panel colour.
    const got = await until(() => page.evaluate((w) => {
      const cv = document.getElementById('roll');
      const px = [...cv.getContext('2d').getImageData(2, Math.round(cv.height / 2), 1, 1).data];
      return px.slice(0, 3).every((v, i) => Math.abs(v - w[i]) <= 1) || px[3] < 255 ? px : null;
    }, want), 3000, `${id} redrawn`);
    assert.equal(got[3], 255, `${id}: the gutter is opaque`);
    assert.deepEqual(got.slice(0, 3).map((v, i) => Math.abs(v - want[i]) <= 1), [true, true, true], `${id}: ${got} for ${want}`);
  }
  assert.deepEqual(errors, []);
  await context.close();
});

test('look rules: aurora colours notes by pitch, studio glows, nexus keeps its own glow in the plug-in', async () => {
  const { page, context } = await booted();
  const cases = [
    ['aurora', { mode: 'aurora', ng1: [25, 206, 244], glow: '0.25' }],
    ['aurora-still', { mode: 'aurora', still: true }],
    ['studio', { mode: 'led', glow: '0.25' }],
    ['nexus', { mode: 'solid', glow: '0.45' }],
    ['day', { glow: '0.15' }],
    ['clean', { glow: '0.01' }],
    ['contrast', { glow: '0' }],
  ];
  for (const [id, want] of cases) {
    await chooseLook(page, id);
    const got = await page.evaluate(readTokens, ['ng1']);
    const still = await page.evaluate(() => document.documentElement.classList.contains('still'));
    if (want.mode) assert.equal(got.mode, want.mode, id);
    if (want.glow) assert.equal(got.glow, want.glow, id);
    if (want.ng1) assert.deepEqual(got.ng1.slice(0, 3), want.ng1, id);
    assert.equal(still, !!want.still, id);
  }
  await context.close();
});

test('"auto" follows the system scheme, and its changes', async () => {
  const { page, context } = await booted({ init: { ui: UI.replace('"night"', '"auto"') } }, { colorScheme: 'light' });
  const skin = () => page.evaluate(() => document.documentElement.getAttribute('data-skin'));
  assert.equal(await skin(), 'nexus');
  await page.emulateMedia({ colorScheme: 'dark' });
  await until(async () => (await skin()) === 'aurora', 3000, 'aurora in the dark');
  await page.emulateMedia({ colorScheme: 'light' });
  await until(async () => (await skin()) === 'nexus', 3000, 'nexus in the light');
  await context.close();
});

test('the embedded faces: every weight is in the page, the word mark draws in Chakra Petch', async () => {
  const { page, context } = await booted();
  await page.evaluate(() => document.fonts.ready);
  const got = await page.evaluate(async () => {
    const faces = ['500 12px "Chakra Petch"', '600 12px "Chakra Petch"', '700 12px "Chakra Petch"',
      '400 12px "IBM Plex Mono"', '500 12px "IBM Plex Mono"', '600 12px "IBM Plex Mono"',
      '400 12px "IBM Plex Sans"', '500 12px "IBM Plex Sans"', '600 12px "IBM Plex Sans"'];
    const found = await Promise.all(faces.map((f) => document.fonts.load(f).then((list) => list.length)));
    const loaded = Array.from(document.fonts).filter((f) => f.status === 'loaded').map((f) => `${f.weight} ${f.family}`);
    return {
      found,
      check: faces.map((f) => document.fonts.check(f)),
      faces: document.fonts.size,
      loaded,
      mark: getComputedStyle(document.querySelector('.brand .mark')).fontFamily,
      remote: performance.getEntriesByType('resource').filter((r) => /\.(woff2?|ttf|otf)(\?|$)/.test(r.name)).length,
    };
  });
  assert.deepEqual(got.found, new Array(9).fill(1));
  assert.deepEqual(got.check, new Array(9).fill(true));
  assert.equal(got.faces, 9);
  assert.ok(got.loaded.some((f) => /700 "?Chakra Petch/.test(f)), got.loaded.join(', '));
  assert.match(got.mark, /^"?Chakra Petch/);
  assert.equal(got.remote, 0, 'no font file is fetched');
  await context.close();
});

test('pictures of Clean, Clean Dark, Aurora and Studio at S and L', async () => {
  mkdirSync(ARTEFACTS, { recursive: true });
  const { page, context } = await booted();
  for (const [w, hgt, size] of [[960, 640, 'S'], [1480, 960, 'L']]) {
    await page.setViewportSize({ width: w, height: hgt });
    for (const id of ['clean', 'clean-dark', 'aurora', 'studio']) {
      await chooseLook(page, id);
      if (!(await page.evaluate(() => document.getElementById('setPop').hidden))) await page.click('#setBtn');
      await page.evaluate(() => document.fonts.ready);
      await page.screenshot({ path: join(ARTEFACTS, `chromium-${id}-${size}.png`) });
      const sw = await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth);
      assert.ok(sw, `${id} at ${size} scrolls sideways`);
    }
  }
  await context.close();
});

test('new ideas rise in one after another; Clean and reduced motion keep still', async () => {
  const { page, context } = await booted();
  const cards = () => page.evaluate(() => Array.from(document.querySelectorAll('#slots .slot')).map((c) => ({
    fresh: c.classList.contains('fresh'), i: c.style.getPropertyValue('--fresh-i'), anim: getComputedStyle(c).animationName,
    delay: getComputedStyle(c).animationDelay,
  })));
  await page.click('#slots .slot:nth-child(2) .hrt');
  const names = () => page.evaluate(() => Array.from(document.querySelectorAll('#slots .nm')).map((n) => n.textContent).join('|'));
  const was = await names();
  await page.click('#newIdeas');
  await until(async () => (await names()) !== was, 5000, 'new ideas');
  const got = await cards();
  assert.equal(got[1].fresh, false, 'the hearted card keeps its idea');
  const fresh = got.filter((c) => c.fresh);
  assert.equal(fresh.length, 7);
  assert.deepEqual(fresh.map((c) => c.i), ['0', '1', '2', '3', '4', '5', '6']);
  assert.deepEqual(fresh.map((c) => c.anim), new Array(7).fill('cardIn'));
  assert.equal(fresh[2].delay, '0.11s');
  await page.emulateMedia({ reducedMotion: 'reduce' });
  assert.deepEqual((await cards()).filter((c) => c.fresh).map((c) => c.anim), new Array(7).fill('none'));
  await page.emulateMedia({ reducedMotion: 'no-preference' });
  await chooseLook(page, 'clean');
  await page.click('#setBtn');
  const before = await names();
  await page.click('#newIdeas');
  await until(async () => (await names()) !== before, 5000, 'new ideas in Clean');
  const clean = (await cards()).filter((c) => c.fresh);
  assert.equal(clean.length, 7);
  assert.deepEqual(clean.map((c) => c.anim), new Array(7).fill('none'));
  await context.close();
});

test('the logo: dvn14 in Day, Duskvane Light, White Lab, Neo-Brutalist and the light shared looks, else dvn12', async () => {
  const { page, context } = await booted();
  const logo = () => page.evaluate(() => ['dvn12', 'dvn14'].filter((c) => getComputedStyle(document.querySelector(`#dvxLogo .${c}`)).display !== 'none'));
  const cases = [['night', 'dvn12'], ['clean', 'dvn12'], ['nexus', 'dvn12'], ['aurora', 'dvn12'], ['day', 'dvn14'],
    ['duskvane-light', 'dvn14'], ['whitelab', 'dvn14'], ['brutalist', 'dvn14'], ['minimal-mono', 'dvn14'],
    ['organic-flow', 'dvn14'], ['console', 'dvn12']];
  for (const [id, want] of cases) {
    await chooseLook(page, id);
    assert.deepEqual(await logo(), [want], id);
  }
  await context.close();
});
