import { test } from 'node:test';
import assert from 'node:assert/strict';
import { defaultState, stateJson } from '../src/state.js';
import { restoreState, shortBuild, shortDir } from '../src/restore.js';

const genome = (name) => ({ name, char: 'Flow', range: 2, stepT: 120, L: 16 });
const cards = (tag) => Array.from({ length: 8 }, (_, i) => ({ g: genome(`${tag} ${i}`), locked: false }));

/** A page as it starts in the plug-in: defaults and its first cards. */
function page() {
  const S = defaultState(true);
  S.slots = cards('First');
  return S;
}

function env(over = {}) {
  const fills = [];
  return {
    fills,
    booted: false,
    lastOn: true,
    newSeed: () => 77,
    fill(seed) {
      fills.push(seed);
      this.S.slots = this.S.slots.map((c, i) => (c.locked ? c : { g: genome(`New ${i}`), locked: false }));
    },
    ...over,
  };
}

function restore(S, msg, over) {
  const e = env(over);
  e.S = S;
  const r = restoreState(S, msg, e);
  return { ...r, fills: e.fills };
}

test('a first "init" with neither page state nor last settings keeps the defaults and the first cards', () => {
  const S = page();
  S.songOn = true;
  const r = restore(S, { ui: '', last: '' });
  assert.equal(r.how, 'none');
  assert.deepEqual(r.fills, []);
  assert.equal(S.slots[0].g.name, 'First 0');
  assert.equal(S.songOn, false);
});

test('the project\'s page state comes back with its cards, selection and settings', () => {
  const saved = page();
  saved.slots = cards('Saved');
  saved.slots[5].locked = true;
  saved.sel = 5;
  saved.energy = 0.9;
  saved.thruLvl = 0.4;
  const S = page();
  const r = restore(S, { ui: stateJson(saved) });
  assert.equal(r.how, 'ui');
  assert.deepEqual(r.fills, []);
  assert.equal(S.slots[5].g.name, 'Saved 5');
  assert.equal(S.slots[5].locked, true);
  assert.deepEqual([S.sel, S.energy, S.thruLvl], [5, 0.9, 0.4]);
});

test('older page states: "clean" look, Latch off, Chord thru at full level', () => {
  const S = page();
  const s = { skin: 'ember', latch: true, thru: true, slots: cards('Old') };
  restore(S, { ui: JSON.stringify({ v: 1, s }) });
  assert.deepEqual([S.skin, S.latch, S.thru, S.thruLvl], ['clean', false, true, 1]);
});

test('a page state without eight cards gets fresh ideas from a new seed', () => {
  const S = page();
  const r = restore(S, { ui: JSON.stringify({ v: 1, s: { slots: cards('Old').slice(0, 7), look27: true } }) });
  assert.deepEqual(r.fills, [77]);
  assert.equal(S.slots[0].g.name, 'New 0');
});

test('a new instance takes only the last settings\' own keys and makes fresh ideas', () => {
  const S = page();
  S.sel = 3;
  const last = { v: 1, on: true, s: { energy: 0.2, rStyle: 'Polka', char: 'Nope', prog: ['C'], src: 'prog', look27: true, f102: true, skin: 'ember' } };
  const r = restore(S, { ui: '', last: JSON.stringify(last) });
  assert.equal(r.how, 'last');
  assert.deepEqual(r.fills, [77]);
  assert.deepEqual([S.energy, S.rStyle, S.char, S.skin], [0.2, 'Stabs', 'Pulse', 'ember']);
  assert.deepEqual([S.src, S.prog[0], S.sel], ['live', 'Am9', 0], 'never chords, source or cards');
});

test('last settings are not used once booted, nor when the user switched them off', () => {
  const last = JSON.stringify({ v: 1, on: true, s: { energy: 0.2 } });
  const booted = page();
  const r1 = restore(booted, { last }, { booted: true });
  assert.equal(r1.how, 'none');
  assert.equal(booted.slots[0].g.name, 'First 0', 'a repeated "init" does not regenerate the cards');

  const off = page();
  const r2 = restore(off, { last: JSON.stringify({ v: 1, on: false, s: { energy: 0.2 } }) });
  assert.equal(r2.lastOn, false);
  assert.equal(r2.how, 'none');
  assert.equal(off.energy, 0.58);
});

test('unparsable page state and last settings count as absent', () => {
  const S = page();
  const r = restore(S, { ui: '{"v":1,', last: 'nope' });
  assert.equal(r.how, 'none');
  assert.equal(r.lastOn, true);
});

test('build text and Loved folder as shown', () => {
  const cases = [['Mar  4 2026 09:41:07', 'Mar 4 09:41'], ['Dec 31 2025 23:59:59', 'Dec 31 23:59'], ['nightly 7', 'nightly 7'], ['', '']];
  for (const [build, want] of cases) assert.equal(shortBuild(build), want, build);
  const dirs = [
    [['/Users/ann/Music/Loved'], '~/Music/Loved'],
    [['/home/ann/Loved'], '~/Loved'],
    [['/root/Music/Duskvane/Tarovin/Loved'], '~/Music/Duskvane/Tarovin/Loved'],
    [['/rooted/Loved'], '/rooted/Loved'],
    [['/home/Loved'], '/home/Loved'],
    [['/mnt/home/ann/Loved'], '/mnt/home/ann/Loved'],
  ];
  for (const [args, want] of dirs) assert.equal(shortDir(...args), want, args.join(' '));
});
