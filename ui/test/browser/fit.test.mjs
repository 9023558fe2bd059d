// Label fitting in the plug-in window at its smallest size, in Chromium:
// card names on two lines, menus that drop their bracketed parts until they
// are opened, the message line under the roll, and other looks left alone.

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

const UI = JSON.stringify({ v: 1, s: { look27: true, f102: true, skin: 'clean', src: 'prog', prog: ['Am7', 'Fmaj7', 'C', 'G'] } });

async function small() {
  const context = await h.browser.newContext({ viewport: { width: 900, height: 620 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e && e.message ? e.message : e)));
  await page.addInitScript(installFakeJuce, { init: { ui: UI }, ticks: false });
  await page.goto(h.url);
  await until(async () => (await commands(page, 'sync')).length > 0, 15000, 'the first "sync"');
  await settled(page);
  return { page, context, errors };
}

// Two frames: the pass a change asks for has run.
const settled = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

test('at 900 × 620 a long card name with a space shows whole on two lines, at 10 px or more', async () => {
  const { page, context, errors } = await small();
  await page.evaluate(() => {
    document.querySelector('#slots .slot:nth-child(2) .nm').textContent = 'Crystalline Cathedral';
  });
  await settled(page);
  const got = await page.evaluate(() => {
    const el = document.querySelector('#slots .slot:nth-child(2) .nm');
    const r = document.createRange();
    r.selectNodeContents(el);
    const lines = new Set(Array.from(r.getClientRects()).map((x) => Math.round(x.top))).size;
    const box = el.getBoundingClientRect();
    const text = r.getBoundingClientRect();
    return {
      two: el.classList.contains('two'), size: parseFloat(getComputedStyle(el).fontSize), lines,
      inside: text.right <= box.right + 0.5 && text.bottom <= box.bottom + 0.5, text: el.textContent,
    };
  });
  assert.deepEqual(got, { two: true, size: got.size, lines: 2, inside: true, text: 'Crystalline Cathedral' });
  assert.ok(got.size >= 10, `font ${got.size} px`);
  // No fitted label anywhere is under 10 px.
  const small10 = await page.evaluate(() => Array.from(document.querySelectorAll('[style*="font-size"]'))
    .filter((el) => parseFloat(el.style.fontSize) < 10).map((el) => el.outerHTML.slice(0, 60)));
  assert.deepEqual(small10, []);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the Key menu shows "Auto" when narrow and its full text while it is being opened', async () => {
  const { page, context } = await small();
  await page.evaluate(() => {
    const sel = document.getElementById('keyOv');
    sel.style.width = '70px';
    sel.value = '-1';
    window.dvnFitText();
  });
  await settled(page);
  const shownText = () => page.evaluate(() => {
    const sel = document.getElementById('keyOv');
    return sel.options[sel.selectedIndex].textContent;
  });
  assert.equal(await shownText(), 'Auto');
  await page.dispatchEvent('#keyOv', 'pointerdown');
  assert.equal(await shownText(), 'Auto (from your chords)');
  await settled(page);
  assert.equal(await shownText(), 'Auto (from your chords)', 'a pass while it is open keeps the full text');
  await page.evaluate(() => document.getElementById('keyOv').dispatchEvent(new Event('change', { bubbles: true })));
  await settled(page);
  assert.equal(await shownText(), 'Auto');
  await page.evaluate(() => {
    document.getElementById('keyOv').style.width = '260px';
  });
  await page.evaluate(() => window.dvnFitText());
  await settled(page);
  assert.equal(await shownText(), 'Auto (from your chords)', 'room again: the full text');
  await context.close();
});

test('switching to a look that is not Clean leaves no font size fitting set', async () => {
  const { page, context } = await small();
  const fitted = () => page.evaluate(() => Array.from(document.querySelectorAll('*')).filter((el) => el.style.fontSize || el.dataset.fitFull !== undefined).length);
  assert.ok((await fitted()) > 0, 'the Clean look at 900 px fits some labels');
  await page.click('#setBtn');
  await page.selectOption('#skin', 'studio');
  await settled(page);
  assert.equal(await fitted(), 0);
  assert.equal(await page.evaluate(() => document.getElementById('msg').closest('.actions') !== null), true,
    'the message line is back in the action bar');
  await context.close();
});

test('a long message in Clean loses its bracketed examples before any sentence', async () => {
  const { page, context } = await small();
  const say = (html) => page.evaluate((x) => {
    const span = document.createElement('span');
    span.className = 'mt';
    span.innerHTML = x;
    document.getElementById('msg').replaceChildren(span);
    return new Promise((r) => requestAnimationFrame(() => r(document.getElementById('msg').textContent)));
  }, html);
  assert.equal(await page.evaluate(() => !!document.getElementById('msg').closest('.legend')), true, 'under the roll');
  const ex = ' (for example Pulse, Flow, Bounce, Broken and Wild, each with its own knobs and menus)';
  const shortSentences = `<b>Eight new ideas.</b> Heart the good ones${ex}. Shape them${ex}. Save them as MIDI${ex}.`;
  const kept = await say(shortSentences);
  assert.match(kept, /^Eight new ideas\. Heart the good ones( \(.*\))?\. Shape them( \(.*\))?\. Save them as MIDI\.$/);
  assert.ok(kept.split('(').length < 4, `examples dropped: ${kept}`);

  const many = Array.from({ length: 14 }, (_, i) => `Sentence number ${i + 1} tells a little more.`).join(' ');
  const cut = await say(`<b>Done.</b> First of all${ex}. ${many}`);
  assert.doesNotMatch(cut, /\(/);
  assert.match(cut, /^Done\. First of all\. Sentence number 1 tells/);
  assert.doesNotMatch(cut, /Sentence number 14/);
  assert.match(cut, /\.$/);
  const fits = await page.evaluate(() => {
    const el = document.getElementById('msg');
    return el.scrollHeight <= el.clientHeight + 1 && parseFloat(getComputedStyle(el).fontSize) >= 10;
  });
  assert.ok(fits);
  await context.close();
});

test('a label shortened by fitting and then rewritten by the page keeps the page\'s new text', async () => {
  const { page, context } = await small();
  const name = () => page.evaluate(() => document.getElementById('ideaName').textContent);
  await page.evaluate(() => {
    document.getElementById('ideaName').textContent = '1 · Glass Spiral Cathedral (second take)';
    window.dvnFitText();
  });
  await settled(page);
  assert.equal(await name(), '1 · Glass Spiral Cathedral');
  assert.equal(await page.evaluate(() => document.getElementById('ideaName').title), '1 · Glass Spiral Cathedral (second take)');
  await page.evaluate(() => {
    document.getElementById('ideaName').textContent = '2 · Soft';
    window.dvnFitText();
  });
  await settled(page);
  assert.equal(await name(), '2 · Soft');
  assert.equal(await page.evaluate(() => document.getElementById('ideaName').title), '', 'the tip fitting added is gone');
  await context.close();
});
