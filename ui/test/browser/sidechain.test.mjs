// The instrument's side chain in Chromium: the status line, the whole-song
// fix menu, Every beat, the Groove warning and the chord timeline, with the
// fake backend playing the editor (it keeps the fixes as the processor does).

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pageHarness, openPage, commands, until } from './harness.mjs';

let h;
before(async () => {
  h = await pageHarness();
});
after(async () => {
  if (h) await h.close();
});

const stateUi = (s) => JSON.stringify({ v: 1, s: { look27: true, f102: true, ...s } });
const sc = (fields = {}) => ({
  connected: true, signal: true, root: 0, qual: 0, conf: 0.9, keyRoot: -1, keyMinor: false, keyConf: 0, onsets: 0,
  groove: new Array(32).fill(0), ...fields,
});
const AM = 46;

/** An instrument page following the side chain, once it has synced. */
async function instrument(init = {}, extra = {}, s = {}) {
  const p = await openPage(h, { init: { instrument: true, listen: 1, ui: stateUi({ src: 'live', ...s }), ...init }, ...extra });
  await until(async () => (await commands(p.page, 'sync')).length > 0, 15000, 'the first "sync"');
  return p;
}

const setSc = (page, fields) => page.evaluate((f) => window.__fake.setTick({ sc: f }), fields);
const values = async (page, type) => (await commands(page, type)).map((m) => m.value.value);
const text = (page, sel) => page.locator(sel).textContent();
const msgText = (page) => page.$eval('#msg', (el) => el.textContent);
const toastText = (page) => page.$eval('#toast', (el) => (el.hidden ? '' : el.textContent));
const cells = (page) => page.$$eval('#tlGrid .tlc', (cs) => cs.map((c) => ({
  name: c.querySelector('b').textContent, small: c.querySelector('small').textContent, cls: c.className, tip: c.title,
})));
const leads = (page) => page.$$eval('#tlGrid .tlBar', (ls) => ls.map((l) => l.textContent));

async function openTimeline(page) {
  await page.click('#tlBtn');
  await until(() => page.$eval('#tlDlg', (d) => d.open), 3000, 'the timeline open');
}

test('the status line: confidence, the "?", key and groove parts and the strip', async () => {
  const { page, context, errors } = await instrument();
  await until(async () => (await text(page, '#scTxt')).startsWith('Not set: in Ardour'), 3000, 'the not-set text');
  assert.equal(await page.isVisible('#scLine'), true);
  assert.equal(await page.isVisible('#scConf'), false);
  assert.equal(await page.isVisible('#scFix'), false);

  const cases = [
    [{ conf: 0.8 }, 'sure', 'C', 'C'],
    [{ conf: 0.75 }, 'fair', 'C', 'C'],
    [{ conf: 0.69 }, 'unsure', 'C?', 'C'],
    [{ conf: 0.9, keyRoot: 9, keyMinor: true, keyConf: 0.1 }, 'sure', 'C', 'C'],
    [{ conf: 0.9, keyRoot: 9, keyMinor: true, keyConf: 0.2 }, 'sure', 'C', 'C · key A minor'],
    [{ conf: 0.9, onsets: 7 }, 'sure', 'C', 'C'],
    [{ conf: 0.9, onsets: 8, groove: [0.9, 0.3, 0, 0, 0.7].concat(new Array(27).fill(0)) }, 'sure', 'C', 'C · groove'],
  ];
  for (const [fields, word, bold, plain] of cases) {
    await setSc(page, sc(fields));
    const what = JSON.stringify(fields);
    await until(async () => (await page.$eval('#scTxt', (el) => el.title)).endsWith(`: ${plain}`)
      && (await text(page, '#scConf')) === word, 3000, what);
    assert.equal(await page.$eval('#scConf', (el) => el.className), word, what);
    assert.equal(await text(page, '#scTxt b'), bold, what);
    assert.equal(await text(page, '#scTxt'), bold + plain.slice(1), what);
  }
  const strip = await page.$$eval('#scGroove i', (cs) => cs.map((c) => c.className));
  assert.equal(strip.length, 16);
  assert.deepEqual(strip.slice(0, 5), ['on', 'mid', '', '', 'on bt']);
  assert.deepEqual(strip.map((c, i) => (c.includes('bt') ? i : -1)).filter((i) => i >= 0), [4, 8, 12]);
  await setSc(page, sc({ onsets: 7 }));
  await until(async () => (await page.$$('#scGroove i')).length === 0, 3000, 'the strip emptied');

  await setSc(page, { connected: true, signal: false, conf: 'high' });
  await until(async () => (await text(page, '#scTxt')) === 'Listening… no sound on the Side Chain yet.', 3000, 'no signal');
  await setSc(page, 'broken');
  await until(async () => (await text(page, '#scTxt')).startsWith('Not set'), 3000, 'a malformed status');
  assert.deepEqual(errors, []);
  await context.close();
});

test('whole-song fixes: a restored text keeps only real fixes, a choice sends the whole text and says so', async () => {
  const { page, context, errors } = await instrument({ scFix: '3:3,5:61,2:9' }, { tick: { sc: sc() } });
  await until(() => page.isVisible('#scFix'), 3000, 'the fix menu');
  const options = await page.$$eval('#scFix option', (os) => os.map((o) => o.textContent));
  assert.equal(options[0], 'Fix…');
  assert.equal(options.at(-1), 'Clear all 1 fix');
  const close = await page.$$eval('#scFix optgroup[label="Close to C"] option', (os) => os.map((o) => o.textContent));
  for (const n of ['C7', 'Cmaj7', 'Cm', 'Am7']) assert.ok(close.includes(`Play ${n}`), n);
  for (const n of ['Am', 'Em', 'C']) assert.ok(!close.includes(`Play ${n}`), n);

  await page.selectOption('#scFix', String(AM));
  assert.deepEqual(await values(page, 'scFix'), ['0:46,2:9']);
  assert.equal(await msgText(page), 'Fixed: when the Side Chain plays C, Tarovin plays Am, for the whole song.');
  assert.equal(await text(page, '#scTxt b'), 'C → Am');
  assert.notEqual(await page.evaluate(() => document.activeElement && document.activeElement.id), 'scFix');
  assert.equal(await page.$eval('#scFix option', (o) => o.textContent), 'Fixed');

  await page.selectOption('#scFix', '-1');
  assert.equal(await msgText(page), 'C plays as heard again.');
  await page.selectOption('#scFix', 'clear');
  assert.deepEqual(await values(page, 'scFix'), ['0:46,2:9', '2:9', '']);
  assert.equal(await msgText(page), 'Chord fixes cleared: Tarovin plays the chords as it hears them.');
  assert.equal(await text(page, '#scTxt b'), 'C');

  // The heard chord changes while the menu is open: the menu stays, and fixes C.
  await page.focus('#scFix');
  await setSc(page, sc({ root: 5 }));
  await until(async () => (await text(page, '#scTxt b')) === 'F', 3000, 'F heard');
  assert.equal(await page.$eval('#scFix optgroup', (g) => g.label), 'Close to C');
  await page.selectOption('#scFix', String(AM));
  assert.equal((await values(page, 'scFix')).at(-1), '0:46');
  await until(async () => (await page.$eval('#scFix optgroup', (g) => g.label)) === 'Close to F', 3000, 'the menu for F');
  assert.deepEqual(errors, []);
  await context.close();
});

test('the timeline: heard chords, rows, whole-song and spot fixes', async () => {
  const heard = `${new Array(15).fill('0').join(',')},5`; // half bars 0..15
  const { page, context, errors } = await instrument({ heard: '5,,~12', scFix: '0:46', scSpot: '4:60' });
  await openTimeline(page);
  let shown = await cells(page);
  assert.equal(shown.length, 16);
  assert.deepEqual(await leads(page), ['1']);
  assert.deepEqual(shown.slice(0, 3).map((c) => c.name), ['C#', '·', 'D7']);
  assert.match(shown[1].cls, /\bempty\b/);
  assert.match(shown[2].cls, /\bold\b/);
  assert.equal(shown[2].tip, 'Bar 2: heard D7 (on an earlier play: not checked since Ardour last started)');
  assert.equal(await text(page, '#tlCount'), '1 spot fix');

  // The listener fills half bars 0..15 with C, then 16: a second row.
  await page.evaluate((t) => window.__fake.setHeard(t), heard);
  await until(async () => (await cells(page))[0].name === 'C', 3000, 'the new heard text');
  shown = await cells(page);
  assert.equal(shown.length, 16);
  assert.deepEqual(shown.map((c) => c.small), shown.map((_, i) => (i === 4 ? '=heard' : i === 15 ? '' : '→Am')));
  assert.match(shown[4].cls, /\bsp\b/);
  assert.match(shown[0].cls, /\bgl\b/);
  assert.equal(shown[4].tip, 'Bar 3: heard C, plays it as heard here (no whole-song fix)');
  assert.equal(shown[0].tip, 'Bar 1: heard C, plays Am');
  await page.evaluate((t) => window.__fake.setHeard(`${t},7`), heard);
  await until(async () => (await cells(page)).length === 32, 3000, 'a second row');
  assert.deepEqual(await leads(page), ['1', '9']);

  // The half bar playing is marked.
  await page.evaluate(() => window.__fake.setTick({ hb: 17 }));
  await until(async () => /\bnow\b/.test((await cells(page))[17].cls), 3000, 'the playing half bar');
  assert.deepEqual(errors, []);
  await context.close();
});

test('spot fixes: pick, clear; forgetting heard chords keeps them; a new "init" brings back what the processor kept', async () => {
  const { page, context, errors } = await instrument({ heard: '0,0,0,0,0', scFix: '0:46' });
  await openTimeline(page);
  assert.equal(await page.$eval('#tlClear', (b) => b.disabled), true);
  assert.equal(await text(page, '#tlCount'), 'No spot fixes');
  await page.click('#tlGrid .tlc[data-h="3"]');
  assert.equal(await page.isVisible('#tlPickRow'), true);
  assert.equal(await text(page, '#tlWhere'), 'Bar 2, 2nd half: heard C');
  const opts = await page.$$eval('#tlPick > option', (os) => os.map((o) => o.textContent));
  assert.deepEqual(opts, ['Pick…', 'Play as heard here (C), not the whole-song fix']);
  assert.match((await cells(page))[3].cls, /\bpick\b/);

  await page.selectOption('#tlPick', '24');
  assert.deepEqual(await values(page, 'scSpot'), ['3:24']);
  assert.equal(await msgText(page), 'Bar 2, 2nd half plays Em7, only there. The same chord elsewhere stays as it is.');
  assert.equal(await page.isVisible('#tlPickRow'), false);
  assert.equal((await cells(page))[3].small, '→Em7');
  assert.equal(await text(page, '#tlCount'), '1 spot fix');

  await page.click('#tlGrid .tlc[data-h="3"]');
  assert.equal(await page.$eval('#tlPick > option:nth-child(2)', (o) => o.textContent), "Remove this spot's fix");
  await page.selectOption('#tlPick', '60');
  assert.equal(await msgText(page), 'Bar 2, 2nd half plays the chord as heard, only there.');
  await page.click('#tlGrid .tlc[data-h="0"]');
  await page.selectOption('#tlPick', '5');
  assert.deepEqual((await values(page, 'scSpot')).at(-1), '0:5,3:60');

  await page.click('#tlForget');
  assert.equal((await commands(page, 'scHeardClear')).length, 1);
  assert.equal(await msgText(page), 'Heard chords forgotten. Play the song to fill the timeline again; your spot fixes stay.');
  // The editor's next tick carries the emptied text; the grid keeps only the fixes.
  await until(async () => (await page.evaluate(() => window.__fake.log.filter((m) => m.value && m.value.type === 'tick' && m.value.heard === '').length)) > 0, 3000, 'the emptied heard text');
  const shown = await cells(page);
  assert.ok(shown.every((c) => c.name === '·'));
  assert.deepEqual([shown[0].small, shown[3].small], ['→C#', '=heard']);
  assert.equal(await text(page, '#tlCount'), '2 spot fixes');

  // The host restores the state: "init" carries the processor's own texts.
  await page.evaluate(() => window.__fake.answerInit());
  await until(async () => (await cells(page))[3].small === '=heard', 3000, 'the restored spot fixes');
  assert.equal(await page.evaluate(() => window.__fake.proc.scSpot), '0:5,3:60');

  await page.click('#tlClear');
  assert.deepEqual((await values(page, 'scSpot')).at(-1), '');
  assert.equal(await msgText(page), 'Spot fixes cleared.');
  assert.equal(await text(page, '#tlCount'), 'No spot fixes');
  assert.equal(await page.$eval('#tlClear', (b) => b.disabled), true);
  assert.deepEqual(errors, []);
  await context.close();
});
test('the timeline closes with Close, Escape and a click on its backdrop', async () => {
  const { page, context, errors } = await instrument();
  const isOpen = () => page.$eval('#tlDlg', (d) => d.open);
  assert.equal(await page.$eval('#tlClose', (b) => b.title), 'Close the timeline. Your spot fixes stay');
  await openTimeline(page);
  await page.click('#tlClose');
  assert.equal(await isOpen(), false);
  await openTimeline(page);
  await page.keyboard.press('Escape');
  await until(async () => !(await isOpen()), 3000, 'closed by Escape');
  await openTimeline(page);
  await page.mouse.click(5, 5);
  assert.equal(await isOpen(), false);
  await openTimeline(page);
  await page.click('#tlCount');
  assert.equal(await isOpen(), true, 'a click inside stays open');
  assert.deepEqual(errors, []);
  await context.close();
});

test('Every beat and the Groove warning', async () => {
  const { page, context, errors } = await instrument({ everyBeat: 0 }, { tick: { sc: sc({ onsets: 3 }) } });
  assert.equal(await page.isVisible('#scBeat'), true);
  assert.equal(await page.isChecked('#scBeatOn'), false);
  await page.click('#scBeatOn');
  assert.deepEqual(await values(page, 'everyBeat'), [1]);
  assert.equal(await toastText(page), 'Every beat: Side Chain chords can change on any beat (like Rumbrel).');
  await page.click('#scBeatOn');
  assert.deepEqual(await values(page, 'everyBeat'), [1, 0]);
  assert.equal(await toastText(page), "Half bars: Side Chain chords change on beats 1 and 3, and on other beats only when it's very clear.");

  await page.evaluate(() => {
    const g = document.getElementById('rgroove');
    g.value = 'lock';
    g.dispatchEvent(new Event('change'));
  });
  assert.equal(await toastText(page), "No groove heard yet. Pick a drum track in Ardour's Side Chain menu and press Play; New ideas then use it.");
  await page.evaluate(() => {
    document.getElementById('toast').hidden = true;
    window.__fake.setTick({ sc: { connected: true, signal: true, root: 0, qual: 0, conf: 1, onsets: 8, groove: [] } });
  });
  await page.waitForTimeout(120);
  await page.evaluate(() => {
    const g = document.getElementById('rgroove');
    g.value = 'answer';
    g.dispatchEvent(new Event('change'));
  });
  assert.equal(await toastText(page), '');
  assert.deepEqual(errors, []);
  await context.close();
});

test('a restored Every beat, and a page following Logic MIDI, hide nothing they should show', async () => {
  const { page, context } = await instrument({ everyBeat: 1 });
  assert.equal(await page.isChecked('#scBeatOn'), true);
  await page.click('#srcLive');
  assert.equal(await page.isVisible('#scLine'), false);
  assert.equal(await page.isVisible('#scBeat'), false);
  await context.close();
});

test('the MIDI effect shows none of the side chain', async () => {
  const { page, context, errors } = await instrument({ instrument: false }, { tick: { sc: sc(), heard: '0,0' } });
  for (const id of ['#scLine', '#scBeat', '#scFix', '#tlBtn', '#scGroove', '#rgroove']) {
    assert.equal(await page.isVisible(id), false, id);
  }
  await page.evaluate(() => document.getElementById('tlBtn').click());
  assert.equal(await page.isVisible('#tlDlg'), false);
  assert.equal((await commands(page, 'everyBeat')).length, 0);
  assert.deepEqual(errors, []);
  await context.close();
});
