// Saving and dragging cards out, on the real page in Chromium: downloads in a
// plain browser, "saveMidi", "saveMany" and "drag" inside the plug-in. Every
// file is read back with python3-mido and every archive checked by unzip -t.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pageHarness, openPage, commands, shownCards, sleep, until } from './harness.mjs';
import { browserStart } from '../../src/stateMend.js';
import { cardPlay } from '../../src/cardPlay.js';
import { STORE_KEY } from '../../src/state.js';
import { findMido } from '../midoStrict.mjs';

// The python that has mido: the system one may sit behind another on PATH.
const PY = findMido() || 'python3';

let h;
let dir;
before(async () => {
  h = await pageHarness();
  dir = mkdtempSync(join(tmpdir(), 'tarovin-saving-'));
});
after(async () => {
  if (h) await h.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const MIDO = `
import json, sys, mido
f = mido.MidiFile(sys.argv[1])
t, on, notes, name = 0, {}, [], ''
for m in f.tracks[0]:
    t += m.time
    if m.type == 'track_name': name = m.name
    elif m.type == 'note_on' and m.velocity > 0: on.setdefault(m.note, []).append((t, m.velocity))
    elif m.type in ('note_off', 'note_on'):
        s, v = on[m.note].pop(0)
        notes.append([s, t - s, m.note, v])
print(json.dumps({'name': name, 'notes': sorted(notes)}))
`;

/** The notes of a MIDI file as [tick, dur, pitch, vel], sorted, and its track name. */
function readMidi(path) {
  return JSON.parse(execFileSync(PY, ['-c', MIDO, path], { encoding: 'utf8' }));
}

/** Card i's notes as the page realises them from the stored state, as the file should hold them. */
function expectedNotes(storedText, i) {
  const S = browserStart(storedText);
  return cardPlay(i, S).shown
    .map((n) => [Math.round(n.tick), Math.round(n.tick + n.dur) - Math.round(n.tick), Math.round(n.pitch), Math.round(n.vel)])
    .sort((a, b) => a[0] - b[0] || a[1] - b[1] || a[2] - b[2] || a[3] - b[3]);
}

async function browserPage() {
  const p = await openPage(h);
  await until(async () => (await shownCards(p.page)).names.length === 8, 15000, 'eight cards');
  await p.page.click('#slots .slot:nth-child(1) .nm');
  return p;
}

test('browser: one card downloads as its .mid with the notes that play; two hearted as one zip', async () => {
  const { page, context, errors } = await browserPage();
  const text = await page.evaluate((k) => localStorage.getItem(k), STORE_KEY);
  const [one] = await Promise.all([page.waitForEvent('download'), page.click('#slots .slot:nth-child(3) .sv')]);
  const g = JSON.parse(text).s.slots[2].g;
  assert.equal(one.suggestedFilename(), `Tarovin_3_${g.name.replace(/\s+/g, '-')}_${g.char}_122bpm.mid`);
  const mid = join(dir, one.suggestedFilename());
  await one.saveAs(mid);
  const file = readMidi(mid);
  assert.equal(file.name, `Tarovin ${g.name}`);
  assert.ok(file.notes.length > 0);
  assert.deepEqual(file.notes, expectedNotes(text, 2));
  assert.equal(await page.$eval('#toast', (el) => el.textContent), 'Downloaded');

  await page.click('#slots .slot:nth-child(2) .hrt');
  await page.click('#slots .slot:nth-child(5) .hrt');
  const [two] = await Promise.all([page.waitForEvent('download'), page.click('#saveHearted')]);
  assert.equal(two.suggestedFilename(), 'Tarovin_hearted_2_ideas.zip');
  const zip = join(dir, 'hearted.zip');
  await two.saveAs(zip);
  execFileSync('unzip', ['-tq', zip]);
  const out = join(dir, 'hearted');
  execFileSync('unzip', ['-q', zip, '-d', out]);
  const later = await page.evaluate((k) => localStorage.getItem(k), STORE_KEY);
  const names = execFileSync('ls', [out], { encoding: 'utf8' }).trim().split('\n');
  assert.deepEqual(names.map((n) => n.split('_')[1]), ['2', '5']);
  names.forEach((n, k) => assert.deepEqual(readMidi(join(out, n)).notes, expectedNotes(later, [1, 4][k]), n));
  assert.deepEqual(errors, []);
  await context.close();
});

test('browser: with nothing hearted, Save hearted says so and downloads nothing', async () => {
  const { page, context } = await browserPage();
  let downloads = 0;
  page.on('download', () => downloads++);
  await page.click('#saveHearted');
  assert.equal(await page.$eval('#toast', (el) => el.textContent), 'Heart at least one idea first.');
  await sleep(300);
  assert.equal(downloads, 0);
  await context.close();
});

// A chord held on the keyboard, so the live cards have notes.
const HELD = { tick: { held: [60, 64, 67] } };

async function pluginPage(host = HELD) {
  const p = await openPage(h, host);
  await until(async () => (await commands(p.page, 'sync')).length > 0, 15000, 'the first "sync"');
  await sleep(200);
  return p;
}

test('plug-in: the save button sends "saveMidi" with the card\'s name and a readable file', async () => {
  const { page, context, errors } = await pluginPage();
  await page.click('#slots .slot:nth-child(4) .sv');
  const sent = await until(async () => (await commands(page, 'saveMidi'))[0], 3000, '"saveMidi"');
  const name = await page.$eval('#slots .slot:nth-child(4) .nm', (el) => el.textContent);
  assert.match(sent.value.name, new RegExp(`^Tarovin_(ArpChords_|Chords_)?4_${name.replace(/\s+/g, '-')}_.+_\\d+bpm\\.mid$`));
  const path = join(dir, 'plugin.mid');
  writeFileSync(path, Buffer.from(sent.value.b64, 'base64'));
  const file = readMidi(path);
  assert.equal(file.name, `Tarovin ${name}`);
  assert.ok(file.notes.length > 0);
  // The drag tips name the host that runs the plug-in.
  assert.equal(await page.$eval('#slots .slot:nth-child(4) .drg', (b) => b.title), 'Hold and drag onto a track in Ardour to get the MIDI region');
  assert.equal(await page.$eval('#rollDrag', (b) => b.title), 'Hold and drag onto a track in Ardour to get the selected idea as a MIDI region');
  assert.deepEqual(errors, []);
  await context.close();
});

test('plug-in: Save hearted sends "saveMany" into a folder named after the set', async () => {
  const { page, context } = await pluginPage();
  for (const i of [1, 3, 6]) await page.click(`#slots .slot:nth-child(${i}) .hrt`);
  await page.click('#saveHearted');
  const sent = await until(async () => (await commands(page, 'saveMany'))[0], 3000, '"saveMany"');
  assert.equal(sent.value.folder, 'Tarovin_hearted_3_ideas');
  assert.deepEqual(sent.value.files.map((f) => f.name.split('_')[1]), ['1', '3', '6']);
  for (const f of sent.value.files) assert.ok(Buffer.from(f.b64, 'base64').subarray(0, 4).toString() === 'MThd');
  await context.close();
});

/** Presses on `selector`, moves by each step in turn with the button held, releases. */
async function dragSteps(page, selector, steps) {
  const box = await (await page.$(selector)).boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  const counts = [];
  for (const d of steps) {
    await page.mouse.move(x + d, y);
    counts.push((await commands(page, 'drag')).length);
  }
  await page.mouse.up();
  return counts;
}

test('plug-in drag: the Drag button after 3 px, the card after 7 px, once per press; not from the heart', async () => {
  const { page, context, errors } = await pluginPage();
  const cases = [
    // selector, moves (px from the press), drags sent after each move
    ['#slots .slot:nth-child(2) .drg', [2, 4, 20, 40], [0, 1, 1, 1]],
    ['#slots .slot:nth-child(2) .ch', [4, 6, 8, 30], [1, 1, 2, 2]],
    ['#slots .slot:nth-child(2) .hrt', [10, 40], [2, 2]],
    ['#rollDrag', [2, 4, 30], [2, 3, 3]],
  ];
  for (const [sel, steps, want] of cases) assert.deepEqual(await dragSteps(page, sel, steps), want, sel);
  const drags = await commands(page, 'drag');
  const name = await page.$eval('#slots .slot:nth-child(2) .nm', (el) => el.textContent);
  assert.match(drags[0].value.name, new RegExp(`^Tarovin_(ArpChords_|Chords_)?2_${name.replace(/\s+/g, '-')}_`));
  assert.equal(Buffer.from(drags[0].value.b64, 'base64').subarray(0, 4).toString(), 'MThd');
  assert.deepEqual(errors, []);
  await context.close();
});

test('plug-in drag with no chord to play: a toast, nothing sent', async () => {
  const { page, context } = await pluginPage({});
  assert.deepEqual(await dragSteps(page, '#slots .slot:nth-child(1) .drg', [10]), [0]);
  assert.equal(await page.$eval('#toast', (el) => el.textContent), 'Nothing to drag yet. Add chords first.');
  await page.click('#slots .slot:nth-child(1) .sv');
  assert.equal(await page.$eval('#toast', (el) => el.textContent), 'Nothing to save. Add chords first.');
  assert.equal((await commands(page, 'saveMidi')).length, 0);
  await context.close();
});

test('browser: the blind test pack downloads ten shuffled tests and the answer key in one zip', async () => {
  const { page, context, errors } = await browserPage();
  await page.click('#setBtn');
  const [dl] = await Promise.all([page.waitForEvent('download'), page.click('#testPack')]);
  assert.equal(dl.suggestedFilename(), 'Tarovin_blind_test_122bpm.zip');
  const zip = join(dir, 'blind.zip');
  await dl.saveAs(zip);
  execFileSync('unzip', ['-tq', zip]);
  const out = join(dir, 'blind');
  execFileSync('unzip', ['-q', zip, '-d', out]);
  const names = execFileSync('ls', [out], { encoding: 'utf8' }).trim().split('\n');
  assert.deepEqual(names, [...Array.from({ length: 10 }, (_, k) => `Test_${String(k + 1).padStart(2, '0')}.mid`), 'Answer_key.txt'].sort());
  for (let k = 1; k <= 10; k++) {
    const file = readMidi(join(out, `Test_${String(k).padStart(2, '0')}.mid`));
    assert.equal(file.name, `Test ${k}`);
    assert.ok(file.notes.length > 0);
  }
  const key = readFileSync(join(out, 'Answer_key.txt'), 'utf8').split('\n');
  assert.match(key[1], /^Chords: \S+ \S+ \S+ \S+   BPM: 122$/);
  const rows = key.slice(4, 14);
  assert.deepEqual(rows.map((r) => r.slice(0, 9)), Array.from({ length: 10 }, (_, k) => `Test_${String(k + 1).padStart(2, '0')}  `));
  const chars = rows.map((r) => r.slice(9, 16).trim()).sort();
  assert.deepEqual(chars, ['Bounce', 'Bounce', 'Broken', 'Broken', 'Flow', 'Flow', 'Pulse', 'Pulse', 'Wild', 'Wild']);
  assert.match(await page.$eval('#msg', (el) => el.textContent), /^Blind test pack: 10 ideas, 2 per Character, shuffled\. Load them on one synth in your host/);
  assert.deepEqual(errors, []);
  await context.close();
});
