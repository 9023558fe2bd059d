// The song sections row and the "Your song" row on the real page in
// Chromium: picking a section, what plays, saves and drags then, laying out
// a song, and the song file read back strictly by python3-mido.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, readFileSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pageHarness, openPage, commands, shownCards, sleep, until } from './harness.mjs';
import { browserStart } from '../../src/stateMend.js';
import { STORE_KEY } from '../../src/state.js';
import { secPlay } from '../../src/secPlay.js';
import { slotData } from '../../src/syncData.js';
import { findMido, readStrict } from '../midoStrict.mjs';
import { secEd, withEdit } from '../../src/gen/noteEdit.js';
import { render } from '../../src/gen/render.js';

const PY = findMido();
let h;
let dir;
before(async () => {
  h = await pageHarness();
  dir = mkdtempSync(join(tmpdir(), 'tarovin-song-'));
});
after(async () => {
  if (h) await h.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const stored = (page) => page.evaluate((k) => localStorage.getItem(k), STORE_KEY);
const state = async (page) => JSON.parse(await stored(page)).s;
const chipTexts = (page) => page.$$eval('#songChips .songPart .spT', (cs) => cs.map((c) => c.textContent));
const pressed = (page) => page.$$eval('#secBar [data-sec][aria-pressed="true"]', (bs) => bs.map((b) => b.textContent));
const round = (n) => [Math.round(n.tick), Math.round(n.pitch), Math.round(n.vel)];
const sorted = (a) => a.slice().sort((x, y) => x[0] - y[0] || x[1] - y[1] || x[2] - y[2]);

/** A browser page at 120 BPM with eight cards and the sections row open. */
async function browserPage() {
  const p = await openPage(h);
  await until(async () => (await shownCards(p.page)).names.length === 8, 15000, 'eight cards');
  await p.page.evaluate((k) => {
    const saved = JSON.parse(localStorage.getItem(k));
    saved.s.bpm = 120;
    localStorage.setItem(k, JSON.stringify(saved));
  }, STORE_KEY);
  await p.page.reload();
  await until(async () => (await shownCards(p.page)).names.length === 8, 15000, 'eight cards again');
  await p.page.click('#aSec');
  return p;
}

test('browser: a picked section is heard, shown and saved in place of the card; another card clears it', async () => {
  const { page, context, errors } = await browserPage();
  assert.equal(await page.$eval('#secHint', (e) => e.textContent), 'Same rhythm, five parts of a song. Drag song = 56 bars.');
  assert.deepEqual(await pressed(page), ['Idea']);
  await page.click('#slots .slot:nth-child(3) .nm');
  await page.click('#secBar [data-sec="chorus"]');
  assert.deepEqual(await pressed(page), ['Chorus']);
  assert.equal(await page.$eval('#secHint', (e) => e.textContent), 'Wider and stronger: an octave more range, accents up high in bars 5-6');
  const s = await state(page);
  assert.equal(s.secK, 'chorus');
  assert.equal(s.playing, 2, 'picking a section makes the selected card the playing card');

  // Save MIDI under the roll saves the section, with the notes that play.
  const text = await stored(page);
  const S = browserStart(text);
  const want = secPlay(2, 'chorus', S).shown;
  // The roll shows the section.
  await until(async () => (await page.$eval('#rollInfo', (e) => e.textContent)).endsWith(` · ${want.length} notes`), 3000, 'the roll on the Chorus');
  const [dl] = await Promise.all([page.waitForEvent('download'), page.click('#rollSave')]);
  const g = S.slots[2].g;
  assert.equal(dl.suggestedFilename(), `Tarovin_3_${g.name.replace(/\s+/g, '-')}_Chorus_120bpm.mid`);
  const file = join(dir, 'chorus.mid');
  await dl.saveAs(file);
  if (PY) {
    const [r] = readStrict(PY, [readFileSync(file)]);
    assert.equal(r.name, `Tarovin ${g.name} Chorus`);
    assert.equal(r.end, 15360);
    assert.deepEqual(sorted(r.ons), sorted(want.map(round)));
    // The card's own notes differ: it is the section that was saved.
    const card = secPlay(2, 'verse', S);
    assert.notDeepEqual(sorted(r.ons), sorted(card.shown.map(round)));
  }

  await page.click('#slots .slot:nth-child(5) .nm');
  assert.deepEqual(await pressed(page), ['Idea']);
  assert.equal((await state(page)).secK, '');
  // Closing the row clears the pick too.
  await page.click('#secBar [data-sec="break"]');
  await page.click('#aSec');
  assert.equal(await page.$eval('#secBar', (e) => e.hidden), true);
  assert.equal((await state(page)).secK, '');
  assert.deepEqual(errors, []);
  await context.close();
});

test('browser: the song row lays out parts by click, Shift-click, keys and wheel', async () => {
  const { page, context, errors } = await browserPage();
  assert.equal(await page.$eval('#songBar', (e) => e.hidden), true, 'hidden until Your song is on');
  await page.click('#songOn');
  assert.equal(await page.$eval('#songHow', (e) => e.textContent), '56 bars, 1:52. Drop Drag song at bar 1.');
  assert.equal(await page.$eval('#secHint', (e) => e.textContent), 'Same rhythm, five parts of a song.');
  assert.equal(await page.$eval('#songTpl', (e) => e.textContent), 'Layout: Default');
  assert.deepEqual(await chipTexts(page), ['Intro 8', 'Verse 8', 'Build 8', 'Chorus 8', 'Break 8', 'Build 8', 'Chorus 8']);

  const chip = (k) => `#songChips .songPart[data-part="${k}"]`;
  const lens = [];
  for (let k = 0; k < 4; k++) {
    await page.click(chip(0));
    lens.push((await state(page)).song[0][1]);
  }
  assert.deepEqual(lens, [16, 32, 4, 8]);
  await page.click(chip(1), { modifiers: ['Shift'] });
  assert.deepEqual((await state(page)).song[1], ['build', 8]);
  await page.focus(chip(2));
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Shift+ArrowDown');
  assert.deepEqual((await state(page)).song[2], ['build', 8.75]);
  assert.equal(await page.evaluate(() => document.activeElement.dataset.part), '2', 'the focus stays on the chip');
  await page.hover(chip(3));
  await page.mouse.wheel(0, -100);
  await until(async () => (await state(page)).song[3][1] === 9, 2000, 'a bar more by the wheel');
  await page.keyboard.press('Delete');
  await page.click(chip(0), { button: 'right' });
  assert.equal((await state(page)).song.length, 5, 'Delete and right-click each removed a part');

  await page.click('#songAdd');
  assert.deepEqual((await state(page)).song.at(-1), ['verse', 8], '"+ Part" after a Chorus adds a Verse');
  await page.click('#songTpl');
  assert.deepEqual((await state(page)).song.map((p) => p[1]), [8, 16, 8, 16, 8, 8, 16], 'no template: Pop');
  assert.equal(await page.$eval('#songTpl', (e) => e.textContent), 'Layout: Pop');
  await page.click('#songTpl');
  await page.click('#songTpl');
  assert.equal(await page.$eval('#songTpl', (e) => e.textContent), 'Layout: Short');
  for (let k = 0; k < 3; k++) await page.click(chip(0), { button: 'right' });
  assert.deepEqual((await state(page)).song, [['chorus', 8]]);
  await page.click(chip(0), { button: 'right' });
  assert.deepEqual((await state(page)).song, [['chorus', 8]], 'the only part stays');

  for (const [typed, want] of [['0', 1], ['1500', 999], ['', 1], ['12.4', 12]]) {
    await page.fill('#songStart', typed);
    await page.dispatchEvent('#songStart', 'change');
    assert.equal((await state(page)).songStart, want, `typed "${typed}"`);
  }
  assert.equal(await page.$eval('#songHow', (e) => e.textContent), '8 bars, 0:16. Drop Drag song at bar 12.');
  assert.match(await page.$eval(chip(0), (e) => e.title), /^Chorus, 8 bars: Your host bar 12 to bar 19 beat 4\. Click/);

  // A narrow window gives the short forms.
  await page.click('#songRest');
  await page.setViewportSize({ width: 1000, height: 800 });
  await until(async () => (await chipTexts(page)).join() === 'C 8,R', 3000, 'narrow chips');
  assert.equal(await page.$eval('#songAdd', (e) => e.textContent), '+');
  assert.deepEqual(errors, []);
  await context.close();
});

test('browser: Save song is one archive of the song and its five sections; the song ends at its length', async () => {
  const { page, context, errors } = await browserPage();
  await page.click('#slots .slot:nth-child(2) .nm');
  await page.click('#songOn');
  await page.click('#songTpl'); // Pop, 80 bars
  const [dl] = await Promise.all([page.waitForEvent('download'), page.click('#secSave')]);
  const S = browserStart(await stored(page));
  const g = S.slots[1].g;
  const base = `Tarovin_2_${g.name.replace(/\s+/g, '-')}`;
  assert.equal(dl.suggestedFilename(), `${base}_Song.zip`);
  const zip = join(dir, 'song.zip');
  await dl.saveAs(zip);
  execFileSync('unzip', ['-tq', zip]);
  const out = join(dir, 'song');
  execFileSync('unzip', ['-q', zip, '-d', out]);
  const names = readdirSync(out).sort();
  assert.deepEqual(names, ['Break', 'Build', 'Chorus', 'Intro', 'Song', 'Verse'].map((n) => `${base}_${n}_120bpm.mid`));
  if (PY) {
    const [song] = readStrict(PY, [readFileSync(join(out, `${base}_Song_120bpm.mid`))]);
    assert.equal(song.end, 80 * 1920);
    assert.equal(song.name, `Tarovin ${g.name} Song`);
    // The second part is a 16-bar Verse from bar 9: the Verse twice.
    const verse = secPlay(1, 'verse', S).shown.map(round);
    const at = (from, to) => song.ons.filter(([t]) => t >= from * 1920 && t < to * 1920).map(([t, p, v]) => [t - from * 1920, p, v]);
    assert.deepEqual(sorted(at(8, 16)), sorted(verse));
    assert.deepEqual(sorted(at(16, 24)), sorted(verse));
  }
  assert.deepEqual(errors, []);
  await context.close();
});

test('browser: a note deleted on the card is gone from its sections too', async () => {
  const { page, context, errors } = await browserPage();
  // Delete a note of card 1 that its Verse plays as well.
  const S0 = browserStart(await stored(page));
  const g = S0.slots[0].g;
  const carry = (ev, idea, sg) => secEd(ev, idea, sg, 1);
  const plain = secPlay(0, 'verse', S0).shown;
  let edited = null;
  for (let n = 0; n < render(g).length && !edited; n++) {
    const e = withEdit(g, 1, (ed) => { ed.del.push(n); });
    const S1 = browserStart(await stored(page));
    S1.slots[0] = { g: e, locked: true };
    if (secPlay(0, 'verse', S1, null, null, carry).shown.length < plain.length) edited = e;
  }
  assert.ok(edited, 'a note the verse shares');
  await page.evaluate(([k, e]) => {
    const saved = JSON.parse(localStorage.getItem(k));
    saved.s.slots[0] = { g: e, locked: true };
    saved.s.sel = 0;
    saved.s.secOn = true;
    saved.s.secK = 'verse';
    localStorage.setItem(k, JSON.stringify(saved));
  }, [STORE_KEY, edited]);
  await page.reload();
  await until(async () => (await shownCards(page)).names.length === 8, 15000, 'eight cards');
  const S = browserStart(await stored(page));
  const want = secPlay(0, 'verse', S, null, null, carry).shown;
  const [dl] = await Promise.all([page.waitForEvent('download'), page.click('#rollSave')]);
  const file = join(dir, 'edited-verse.mid');
  await dl.saveAs(file);
  if (PY) {
    const [r] = readStrict(PY, [readFileSync(file)]);
    assert.equal(r.ons.length, plain.length - 1);
    assert.deepEqual(sorted(r.ons), sorted(want.map(round)));
  }
  assert.deepEqual(errors, []);
  await context.close();
});

// A chord held on the keyboard, so the live cards have notes.
const HELD = { tick: { held: [60, 64, 67] } };

async function pluginPage() {
  const p = await openPage(h, HELD);
  await until(async () => (await commands(p.page, 'sync')).length > 0, 15000, 'the first "sync"');
  return p;
}

const lastSync = async (page) => (await commands(page, 'sync')).at(-1).value.data;

/** Presses on `selector`, moves `px` with the button held, releases: the "drag" commands it sent. */
async function dragBy(page, selector, px) {
  const before = (await commands(page, 'drag')).length;
  const box = await (await page.$(selector)).boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  // A passing toast or tip may lie over the spot for a moment; press only once it is the target's.
  await until(
    () => page.evaluate(([sel, px, py]) => !!document.elementFromPoint(px, py)?.closest(sel), [selector, x, y]),
    3000,
    `${selector} under the pointer`,
  );
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + px, y);
  await sleep(50);
  await page.mouse.up();
  // The page sends "drag" once the file is made, which a loaded machine can delay: give it time
  // to arrive, and the same time to show that none comes.
  const end = Date.now() + 1500;
  let sent = [];
  while (Date.now() < end) {
    sent = (await commands(page, 'drag')).slice(before);
    if (sent.length) break;
    await sleep(50);
  }
  return sent;
}

test('plug-in: "sync" carries the picked section; "init" switches Your song off; section, part and song drags', async () => {
  const { page, context, errors } = await pluginPage();
  await page.click('#slots .slot:nth-child(4) .nm');
  await page.click('#aSec');
  await page.click('#secBar [data-sec="build"]');
  const data = await until(async () => {
    const d = await lastSync(page);
    return JSON.parse(d.ui).s.secK === 'build' ? d : null;
  }, 3000, 'a sync with the pick');
  const S = browserStart(data.ui);
  const sec = secPlay(3, 'build', S);
  const { g, ev, notes } = sec;
  assert.deepEqual(data.slots[3], JSON.parse(JSON.stringify(slotData(g, ev, notes))), 'the selected card plays its Build');
  assert.notDeepEqual(data.slots[3].ev, data.slots[2].ev);
  assert.equal(data.playing, 3);

  // The tips name the running host.
  assert.match(await page.$eval('#secBar [data-sec="build"]', (b) => b.title), /; hold and drag onto a track in Ardour for its 8-bar region$/);

  // A section button drags after 6 px, and the click that ends the drag picks nothing.
  assert.equal((await dragBy(page, '#secBar [data-sec="intro"]', 5)).length, 0);
  assert.deepEqual(await pressed(page), ['Intro'], 'a press that moves 5 px is a click');
  await page.click('#secBar [data-sec="build"]');
  const [secDrag] = await dragBy(page, '#secBar [data-sec="intro"]', 8);
  assert.match(secDrag.value.name, /_Intro_\d+bpm\.mid$/);
  assert.deepEqual(await pressed(page), ['Build'], 'a click right after a drag is no click');

  // The roll and "Drag MIDI" drag the picked section too.
  const [roll] = await dragBy(page, '#roll', 8);
  assert.match(roll.value.name, /_Build_\d+bpm\.mid$/);
  const [dm] = await dragBy(page, '#rollDrag', 4);
  assert.equal(dm.value.name, roll.value.name);
  assert.equal(dm.value.b64, roll.value.b64);

  // "init" with Your song and Play along on in the project: both come up off, the layout stays.
  const ui = JSON.parse(data.ui);
  Object.assign(ui.s, { secOn: true, songOn: true, songPa: true, song: [['verse', 4]], songStart: 5 });
  await page.evaluate((text) => window.__fake.send('init', { ui: text, host: 'Ardour', instrument: true }), JSON.stringify(ui));
  await until(async () => (await page.$eval('#songOn', (b) => b.getAttribute('aria-pressed'))) === 'false', 3000, 'Your song off');
  assert.equal(await page.$eval('#songBar', (e) => e.hidden), true);
  await page.click('#songOn');
  assert.deepEqual(await chipTexts(page), ['Verse 4']);
  const s2 = await until(async () => {
    const s = JSON.parse((await lastSync(page)).ui).s;
    return s.songOn ? s : null;
  }, 3000, 'a sync with Your song on');
  assert.equal(s2.songPa, false);

  // The one part drags after 6 px, the whole song from "Drag song" after 3 px; both end at their length.
  const [part] = await dragBy(page, '#songChips .songPart[data-part="0"]', 8);
  assert.match(part.value.name, /_Verse-4bars_\d+bpm\.mid$/);
  assert.equal((await dragBy(page, '#secSong', 2)).length, 0);
  const [song] = await dragBy(page, '#secSong', 4);
  assert.match(song.value.name, /_Song_\d+bpm\.mid$/);
  if (PY) {
    const [p, w] = readStrict(PY, [Buffer.from(part.value.b64, 'base64'), Buffer.from(song.value.b64, 'base64')]);
    assert.equal(p.end, 7680);
    assert.equal(w.end, 7680);
    assert.ok(p.ons.length > 0);
  }

  // The play head: hidden before the start bar (bar 5 is half bar 8), on the part inside the song.
  const head = () => page.evaluate(() => ({
    hidden: document.getElementById('songMark').hidden,
    now: Array.from(document.querySelectorAll('#songChips .songPart.now')).map((c) => c.dataset.part),
  }));
  for (const [hb, want] of [[6, { hidden: true, now: [] }], [9, { hidden: false, now: ['0'] }], [16, { hidden: true, now: [] }]]) {
    await page.evaluate((t) => window.__fake.setTick(t), { running: true, tick: hb * 960, hb, held: [60, 64, 67] });
    await until(async () => JSON.stringify(await head()) === JSON.stringify(want), 3000, `the head at half bar ${hb}`);
  }
  assert.deepEqual(errors, []);
  await context.close();
});
