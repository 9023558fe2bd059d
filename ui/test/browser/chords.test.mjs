// The Follow panel and the keyboard in Chromium: what the keys send, the
// chord sources, the captured chords and the Key menu, with the fake backend
// playing the editor (or none, for a browser page with a stubbed MIDI access).

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pageHarness, openPage, commands, until, sleep } from './harness.mjs';
import { installFakeJuce } from './fake-juce.mjs';

let h;
before(async () => {
  h = await pageHarness();
});
after(async () => {
  if (h) await h.close();
});

const stateUi = (s) => JSON.stringify({ v: 1, s: { look27: true, f102: true, ...s } });
const lastS = async (page) => {
  const syncs = await commands(page, 'sync');
  return syncs.length ? JSON.parse(syncs[syncs.length - 1].value.data.ui).s : null;
};
const chordsSent = async (page) => (await commands(page, 'uiChord')).map((m) => m.value.notes);
const toastText = (page) => page.locator('#toast').textContent();

/** A plug-in page (MIDI effect unless told) once it has synced. */
async function plugin(s = {}, init = {}, extra = {}) {
  const p = await openPage(h, { init: { instrument: false, ui: stateUi(s), ...init }, ...extra });
  await until(async () => (await commands(p.page, 'sync')).length > 0, 15000, 'the first "sync"');
  return p;
}

/** A browser page with a saved state and a stubbed MIDI access ('none', 'refuse' or a number of inputs). */
async function browser(s = {}, midi = 'none') {
  const context = await h.browser.newContext({ viewport: { width: 1240, height: 800 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e && e.message ? e.message : e)));
  await page.addInitScript(({ saved, midi: m }) => {
    localStorage.setItem('tarovin-proto-v2', saved);
    window.__inputs = [];
    if (m === 'none') {
      Object.defineProperty(navigator, 'requestMIDIAccess', { value: undefined, configurable: true });
      return;
    }
    Object.defineProperty(navigator, 'requestMIDIAccess', {
      configurable: true,
      value: () => {
        if (m === 'refuse') return Promise.reject(new Error('denied'));
        const inputs = new Map();
        for (let i = 0; i < m; i++) {
          const input = { id: String(i), onmidimessage: null };
          inputs.set(String(i), input);
          window.__inputs.push(input);
        }
        return Promise.resolve({ inputs });
      },
    });
  }, { saved: stateUi(s), midi });
  await page.goto(h.url);
  await page.waitForSelector('#slots .slot');
  return { page, context, errors };
}

test('computer keys send the held notes: chords, octaves, releases and what never sends', async () => {
  const { page, context, errors } = await plugin();
  const kb = page.keyboard;
  const since = async (n) => (await chordsSent(page)).slice(n);

  await kb.down('a');
  await kb.down('w');
  await kb.up('w');
  assert.deepEqual(await since(0), [[60], [60, 61], [60]], 'hold A, then W; release W');

  let n = (await chordsSent(page)).length;
  await kb.down('a');
  assert.deepEqual(await since(n), [], 'an auto-repeated press sends nothing more');

  n = (await chordsSent(page)).length;
  await kb.press('x');
  await kb.up('a');
  assert.deepEqual(await since(n), [[]], 'hold A, press X, release A: nothing stays held');

  await kb.press('x');
  await kb.press('x');
  n = (await chordsSent(page)).length;
  await kb.down('a');
  assert.deepEqual(await since(n), [[84]], 'at octave 2 A is the top key');
  await kb.press('x');
  assert.equal(await page.locator('#octv').textContent(), 'A = C6', 'X stops at octave 2');
  await until(async () => (await lastS(page)).kbOct === 2, 3000, 'the octave synced');

  n = (await chordsSent(page)).length;
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  assert.deepEqual(await since(n), [[]], 'losing the focus lets go once');
  await kb.up('a');
  assert.deepEqual(await since(n), [[]], 'the late release sends nothing more');

  // Typing into a chord box plays nothing.
  await page.click('#srcProg');
  n = (await chordsSent(page)).length;
  await page.click('#ch0');
  await kb.type('a');
  assert.deepEqual(await since(n), []);

  // Space reaches the host.
  const consumed = await page.evaluate(() => {
    document.activeElement.blur();
    const e = new KeyboardEvent('keydown', { key: ' ', code: 'Space', bubbles: true, cancelable: true });
    document.body.dispatchEvent(e);
    return e.defaultPrevented;
  });
  assert.equal(consumed, false);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a key press switches to the live source; a new press after all are released drops the clicked keys', async () => {
  const { page, context } = await plugin({ kbOpen: true, src: 'prog' });
  await page.locator('#keysIn .key[data-note="48"]').click();
  assert.deepEqual((await chordsSent(page)).pop(), [48], 'a click toggles a key on');
  assert.equal(await page.locator('#srcLive').getAttribute('aria-pressed'), 'true');
  await until(async () => (await lastS(page)).src === 'live', 3000, 'the live source synced');
  await page.keyboard.down('a');
  assert.deepEqual((await chordsSent(page)).pop(), [60]);
  await page.keyboard.up('a');
  await context.close();
});

test('the keyboard forgets its clicked keys when the host stops and when Stop is pressed', async () => {
  const { page, context } = await plugin({ kbOpen: true });
  const key = (n) => page.locator(`#keysIn .key[data-note="${n}"]`);
  await key(48).click();
  // The host's transport runs for one tick; the fake's next tick has it stopped.
  await page.evaluate(() => window.__fake.send('tick', { tick: 0, running: true, host: true, held: [48], key: 0, slot: 0 }));
  await sleep(150);
  await key(50).click();
  assert.deepEqual((await chordsSent(page)).pop(), [50], 'the host stop let go of 48');

  await page.click('#play');
  await page.click('#play');
  assert.equal((await commands(page, 'stop')).length, 1);
  await key(52).click();
  assert.deepEqual((await chordsSent(page)).pop(), [52], 'Stop let go of 50');
  await context.close();
});

test('instrument on Side Chain: the live-MIDI button turns Listen off and keeps the live source', async () => {
  const { page, context } = await plugin({ src: 'live' }, { instrument: true, listen: 1 });
  assert.equal(await page.locator('#srcSc').getAttribute('aria-pressed'), 'true');
  assert.equal(await page.locator('#srcLive').textContent(), 'Ardour MIDI');
  await page.click('#srcLive');
  const listens = (await commands(page, 'listen')).map((m) => m.value.value);
  assert.deepEqual(listens, [0]);
  assert.equal(await page.locator('#srcLive').getAttribute('aria-pressed'), 'true');
  await until(async () => (await lastS(page)).src === 'live', 3000, 'live synced');
  await context.close();
});

const TAKE = {
  segs: [{ t: 0, notes: [57, 60, 64], name: 'Am' }, { t: 2400, notes: [53, 57, 60], name: '<b>F</b>' }],
  bars: 2, start: 0, startBar: 3, host: true, bpm: 120, done: true, gen: 1,
};

test('captured chords: chips, info, the Progression button and Captured with nothing captured', async () => {
  const cases = [
    { s: { src: 'cap', cap: { segs: [] } }, src: 'live', what: 'a saved "cap" without segments opens on live' },
    { s: { src: 'cap', cap: TAKE }, src: 'cap', what: 'a saved take opens on Captured' },
  ];
  for (const c of cases) {
    const { page, context } = await plugin(c.s);
    await until(async () => (await lastS(page)).src === c.src, 3000, c.what);
    await context.close();
  }

  const { page, context } = await plugin({ src: 'cap', cap: TAKE });
  const chips = await page.locator('#capChips .chip').evaluateAll((els) => els.map((e) => [e.querySelector('i').textContent, e.textContent]));
  assert.deepEqual(chips, [['1.1', '1.1 Am'], ['2.2', '2.2 <b>F</b>']], 'names are text, places bar.beat');
  assert.equal(await page.locator('#capInfo').textContent(), '2 bars, repeating · played from bar 3: drop ideas on bar 3');
  await page.click('#srcProg');
  assert.equal(await page.locator('#srcCap').getAttribute('aria-pressed'), 'true', 'Progression keeps Captured');
  await page.click('#srcTyped');
  assert.equal(await page.locator('#srcTyped2').getAttribute('aria-pressed'), 'true');
  await context.close();

  const fresh = await plugin({ src: 'prog' });
  await fresh.page.click('#srcCap2');
  assert.match(await toastText(fresh.page), /^Nothing captured yet\. Follow Ardour MIDI, play your chord region \(or play chords\) with Ardour running, then click Captured\.$/);
  assert.equal(await fresh.page.locator('#srcTyped2').getAttribute('aria-pressed'), 'true', 'the source stays');
  await fresh.context.close();
});

test('the Heard line of a long take folds the oldest chords on a narrow line and keeps the newest', async () => {
  const { page, context } = await plugin({ src: 'live' });
  await page.evaluate(() => {
    document.getElementById('takeLine').style.width = '260px';
  });
  // Twelve major triads, C to B, a quarter note apart.
  await page.evaluate(() => window.__fake.send('capture', {
    events: Array.from({ length: 12 }, (_, i) => [i * 480, [48 + i, 52 + i, 55 + i]]), start: 0, host: true, done: true, gen: 5, bpm: 120,
  }));
  const line = page.locator('#takeLine');
  await until(() => line.isVisible(), 3000, 'the Heard line');
  const bold = await line.locator('b').textContent();
  assert.match(bold, /^\+\d+( earlier)? · .*B$/, bold);
  const fits = await line.evaluate((el) => el.scrollWidth <= el.clientWidth + 1);
  assert.ok(fits || /^\+11 · B$/.test(bold), `fits, or only the newest chord is left: ${bold}`);
  assert.equal(await line.locator('button').textContent(), 'Use as Captured');
  await line.locator('button').click();
  assert.equal(await page.locator('#srcCap').getAttribute('aria-pressed'), 'true');
  assert.equal(await page.locator('#capChips .chip').count(), 12);
  await context.close();
});

test('the Key menu: a chosen key empties the heard-key text and says so', async () => {
  // 2741 is the C major mask, as the processor reports it.
  const { page, context } = await plugin({ src: 'live' }, {}, { tick: { key: 2741 } });
  await until(async () => (await page.locator('#keyNow').textContent()) === 'Hearing C major / A minor', 3000, 'the heard key');
  await page.selectOption('#keyOv', '2');
  assert.equal(await page.locator('#keyNow').textContent(), '');
  assert.equal(await toastText(page), 'Key: D major / B minor. Passing notes stay in this key.');
  await until(async () => (await lastS(page)).keyOv === 2, 3000, 'the key synced');
  await context.close();
});

test('chord boxes: a non-chord is marked, an empty box is not, and typing makes the progression custom', async () => {
  const { page, context } = await plugin({ src: 'prog' });
  for (const [text, bad] of [['H7', true], ['', false], ['Am7', false], ['C/E', false]]) {
    await page.fill('#ch1', text);
    assert.equal(await page.locator('#ch1').evaluate((el) => el.classList.contains('bad')), bad, text);
  }
  assert.equal(await page.locator('#preset').inputValue(), '-1');
  await page.selectOption('#preset', '3');
  assert.deepEqual(await page.locator('#prog .cbox').evaluateAll((els) => els.map((e) => e.value)), ['C', 'G/B', 'Am', 'F']);
  await until(async () => (await lastS(page)).prog.join(',') === 'C,G/B,Am,F', 3000, 'the progression synced');
  await context.close();
});

test('browser: Latch keeps the chord, a MIDI note-on at velocity 0 releases, and the MIDI toasts', async () => {
  const { page, context, errors } = await browser({ src: 'cap' }, 1);
  assert.equal(await page.locator('#srcProg').getAttribute('aria-pressed'), 'true', 'a "cap" without chords opens on the progression');
  assert.equal(await page.locator('#keysMod').isVisible(), true, 'the keyboard is open in a browser');

  await page.click('#midiBtn');
  await until(async () => (await toastText(page)) === 'Listening to 1 MIDI input.', 3000, 'the MIDI toast');
  const midi = (bytes) => page.evaluate((d) => window.__inputs[0].onmidimessage({ data: new Uint8Array(d) }), bytes);
  const down = () => page.locator('#keysIn .key.down').evaluateAll((els) => els.map((e) => Number(e.dataset.note)));
  await midi([0x90, 60, 100]);
  await midi([0x90, 64, 100]);
  await midi([0x90, 67, 100]);
  assert.deepEqual(await down(), [60, 64, 67]);
  assert.equal(await page.locator('#liveName').textContent(), 'C');
  assert.equal(await page.locator('#srcLive').getAttribute('aria-pressed'), 'true', 'playing switches to live');
  for (const n of [60, 64, 67]) await midi([0x90, n, 0]);
  assert.deepEqual(await down(), [], 'velocity 0 is a release');
  assert.equal(await page.locator('#liveName').textContent(), '—');

  await page.click('#latch');
  await page.keyboard.down('a');
  await page.keyboard.down('e');
  await page.keyboard.down('g');
  for (const k of ['a', 'e', 'g']) await page.keyboard.up(k);
  assert.equal(await page.locator('#liveName').textContent(), 'Cm', 'Latch keeps the chord shown');
  assert.deepEqual(await down(), [60, 63, 67]);
  assert.deepEqual(errors, []);
  await context.close();

  for (const [stub, text] of [[0, 'No MIDI keyboard found. Plug one in and try again.'],
    ['refuse', "This view doesn't allow MIDI keyboards. Use the on-screen or computer keys."],
    ['none', "This view doesn't allow MIDI keyboards. Use the on-screen or computer keys."]]) {
    const b = await browser({}, stub);
    await b.page.click('#midiBtn');
    await until(async () => (await toastText(b.page)) === text, 3000, `toast for ${stub}`);
    await b.context.close();
  }
  await sleep(0);
});
