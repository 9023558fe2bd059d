// The shared looks module in Chromium, alone on a blank page: with the fake editor
// answering "dvnlook" as the native store does, and in a plain browser.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { launchChromium, until } from './harness.mjs';
import { installFakeJuce } from './fake-juce.mjs';

const shared = new URL('../../shared/', import.meta.url);
const script = readFileSync(new URL('duskvane-looks.js', shared), 'utf8');
const css = readFileSync(new URL('duskvane-looks.css', shared), 'utf8');
const OWN = [{ id: 'clean', name: 'Clean', mood: '' }, { id: 'night', name: 'Night', mood: 'Dark and calm' }];

let browser;
before(async () => {
  browser = await launchChromium();
});
after(async () => {
  if (browser) await browser.close();
});

/** A blank page with the module; `host` installs the fake editor first. */
async function modulePage(host) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => m.type() === 'error' && m.text().startsWith('DvnLooks') && errors.push(m.text()));
  if (host) await page.addInitScript(installFakeJuce, host);
  await page.route('http://looks.test/*.png', (r) => r.fulfill({ status: 404, body: '' }));
  await page.route('http://looks.test/', (r) => r.fulfill({ contentType: 'text/html',
    body: '<!doctype html><html><head></head><body><div id="pick"></div><img id="logo" data-dvn-logo src="own.png" data-logo-12="l12.png" data-logo-14="l14.png"></body></html>' }));
  await page.goto('http://looks.test/');
  await page.addStyleTag({ content: css });
  await page.addScriptTag({ content: script });
  return { page, context, errors };
}

const saves = (page) => page.evaluate(() => window.__fake.log.filter((m) => m.id === 'dvnlook' && m.dir === 'fromUi' && m.value.type === 'save').map((m) => m.value));
const init = (page, extra = {}) => page.evaluate((x) => {
  window.DvnLooks.init({ plugin: 'Tarovin', own: x.own, defaultId: 'night', picker: '#pick', knobs: false, ...x.extra });
}, { own: OWN, extra });
const shown = (page) => page.evaluate(() => window.DvnLooks.current());

test('sharing on with "dark-glass": a plug-in whose own choice is "spatial" opens in Dark Glass', async () => {
  const { page, context } = await modulePage({ looks: { plugin: 'spatial', shared: 'dark-glass', sharedOn: true } });
  await init(page);
  await until(async () => (await shown(page)) === 'dark-glass', 5000, 'the stored look');
  assert.equal(await page.evaluate(() => document.documentElement.getAttribute('data-dvn-look')), 'dark-glass');
  assert.equal(await page.evaluate(() => document.getElementById('logo').getAttribute('src')), 'l12.png');
  await context.close();
});

test('choosing an own look while sharing is on turns sharing off; preview and refused sharing save nothing', async () => {
  const { page, context } = await modulePage({ looks: { plugin: '', shared: 'console', sharedOn: true } });
  await init(page);
  await until(async () => (await shown(page)) === 'console', 5000, 'the shared look');

  await page.evaluate(() => window.DvnLooks.preview('hardware'));
  assert.equal((await saves(page)).length, 0, 'preview never saves');

  await page.evaluate(() => window.DvnLooks.apply('clean'));
  const [save] = await saves(page);
  assert.deepEqual(save, { type: 'save', plugin: 'clean', shared: 'console', sharedOn: false, sharedChanged: true });
  assert.equal(await page.evaluate(() => document.documentElement.getAttribute('data-dvn-own')), 'clean');
  assert.equal(await page.evaluate(() => document.documentElement.hasAttribute('data-dvn-look')), false);
  assert.equal(await page.evaluate(() => document.getElementById('logo').getAttribute('src')), 'own.png');

  assert.equal(await page.evaluate(() => window.DvnLooks.setAllPlugins(true)), false);
  assert.equal((await saves(page)).length, 1, 'no save for sharing an own look');
  assert.equal(await page.evaluate(() => document.querySelector('.dvn-all input').disabled), true);
  await context.close();
});

test('a stored own look the page lacks falls back to the default', async () => {
  const { page, context } = await modulePage({ looks: { plugin: 'retired-look', shared: '', sharedOn: false } });
  await init(page);
  await page.waitForTimeout(200);
  assert.equal(await shown(page), 'night');
  await context.close();
});

test('a listener that throws: the others still run, one console error', async () => {
  const { page, context, errors } = await modulePage(null);
  await init(page);
  const ran = await page.evaluate(() => {
    const got = [];
    window.DvnLooks.onChange(() => { throw new Error('boom'); });
    window.DvnLooks.onChange((id) => got.push(id));
    window.addEventListener('dvn-look-change', (e) => got.push('event:' + e.detail.id + ':' + e.detail.logo + ':' + e.detail.own));
    window.DvnLooks.apply('spatial');
    return got;
  });
  assert.deepEqual(ran, ['spatial', 'event:spatial:12:false']);
  await until(async () => errors.length >= 1, 2000, 'the console error');
  assert.equal(errors.length, 1);
  await context.close();
});

test('tokens in the page: organic-flow and console', async () => {
  const { page, context } = await modulePage(null);
  await init(page);
  const t = await page.evaluate(() => {
    window.DvnLooks.apply('organic-flow');
    const a = { glow: window.DvnLooks.token('glow'), sm: window.DvnLooks.token('radius-sm'), surface: window.DvnLooks.token('surface') };
    window.DvnLooks.apply('console');
    return { ...a, console: window.DvnLooks.token('glow') };
  });
  assert.equal(t.glow, '0 0 11px rgba(46,104,219,0.193)');
  assert.equal(t.sm, '10px');
  assert.equal(t.surface, 'rgba(255,255,255,0.769)');
  assert.match(t.console, /^0 0 16px /);
  await context.close();
});

test('in a plain browser the choice lives in local storage; the picker moves with the arrow keys', async () => {
  const { page, context } = await modulePage(null);
  await init(page);
  await page.evaluate(() => window.DvnLooks.apply('hardware'));
  await page.evaluate(() => window.DvnLooks.setAllPlugins(true));
  const stored = await page.evaluate(() => ({ own: localStorage.getItem('dvnlook:Tarovin'), shared: localStorage.getItem('dvnlook:*'),
    on: localStorage.getItem('dvnlook:*on') }));
  assert.deepEqual(stored, { own: 'hardware', shared: 'hardware', on: '1' });

  await page.focus('.dvn-card[aria-checked="true"]');
  await page.keyboard.press('ArrowRight');
  assert.equal(await shown(page), 'minimal-mono');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowLeft');
  assert.equal(await shown(page), 'spatial');
  const cards = await page.evaluate(() => Array.from(document.querySelectorAll('.dvn-card'), (c) => c.tabIndex));
  assert.equal(cards.filter((x) => x === 0).length, 1, 'only the chosen card is in the tab order');

  await page.reload();
  await page.addScriptTag({ content: script });
  await init(page);
  assert.equal(await shown(page), 'spatial', 'sharing on: the shared choice after a reload');
  await context.close();
});

test('knobs, scenes and the guide draw (smoke)', async () => {
  const { page, context, errors } = await modulePage(null);
  await init(page);
  const r = await page.evaluate(() => {
    window.DvnLooks.apply('hardware');
    const k = document.createElement('div');
    k.className = 'dvn-knob';
    k.style.setProperty('--v', '0.4');
    document.body.appendChild(k);
    window.DvnLooks.upgradeKnobs(document);
    const c = document.createElement('canvas');
    c.width = 200;
    c.height = 120;
    document.body.appendChild(c);
    const ctx = c.getContext('2d');
    window.DvnLooks.drawKnob(ctx, 60, 60, 28, 0.7);
    for (const l of window.DvnLooks.looks) window.DvnLooks.drawScene(ctx, 200, 120, 1.5, { look: l.id });
    const s = window.DvnLooks.scene(c, { level: 0.5 });
    s.stop();
    const px = ctx.getImageData(0, 0, 200, 120).data;
    let lit = 0;
    for (let i = 3; i < px.length; i += 4) if (px[i] > 0) lit++;
    return { svg: !!k.querySelector('svg'), k3d: k.classList.contains('dvn-k3d-on'), lit, guide: window.DvnLooks.guideHTML() };
  });
  assert.ok(r.svg && r.k3d);
  assert.ok(r.lit > 100);
  assert.match(r.guide, /<b>Use this look in all Duskvane plugins<\/b>/);
  assert.deepEqual(errors, []);
  await context.close();
});
