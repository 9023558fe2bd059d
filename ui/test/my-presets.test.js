// Reading the user's stored presets and building one from the page state.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadMy, myText, presetRecord, MAX_PRESETS_TEXT } from '../src/myPresets.js';
import { defaultState } from '../src/state.js';
import { STYLES, RSTYLE_PRESETS } from '../src/gen/presets.js';

const base = { n: 'A', char: 'Flow' };

test('stored lists: only arrays, only entries with a name and a known Character, values brought into range', () => {
  const cases = [
    ['{"a":1}', []],
    ['not json', []],
    [null, []],
    [JSON.stringify([{ n: 'x', char: 'Zed' }, { char: 'Flow' }, { n: '  ', char: 'Flow' }]), []],
    [JSON.stringify([{ ...base, energy: 3, human: -1, surprise: '0.25', range: 9, speed: 3, rate: 'zz', fx: 'boom' }]),
      [{ n: 'A', char: 'Flow', energy: 1, human: 0, surprise: 0.25, range: 4, r: {} }]],
    [JSON.stringify([{ ...base, range: 0, speed: 2, rate: '80', fx: 'echo', agenre: 'Nowhere' }]),
      [{ n: 'A', char: 'Flow', range: 1, speed: 2, rate: '80', fx: 'echo', r: {} }]],
    [JSON.stringify([{ ...base, r: { style: 'Nope', density: 2, voice: 'weird', feel: 'shuffle', fx: 'x', genre: 'Mars', groove: 'lock' } }]),
      [{ n: 'A', char: 'Flow', r: { style: 'Stabs', density: 1, feel: 'shuffle', groove: 'lock', genre: '' } }]],
    [JSON.stringify([{ ...base, n: 'N'.repeat(60) }]), [{ n: 'N'.repeat(40), char: 'Flow', r: {} }]],
    ['[{"n":"A","char":"Flow","__proto__":{"polluted":1}}]', [{ n: 'A', char: 'Flow', r: {} }]],
  ];
  for (const [text, want] of cases) assert.deepEqual(loadMy(text), want, String(text));
  assert.equal({}.polluted, undefined);
});

test('stored cards: a tab keeps its cards only as eight genomes, each through the normaliser', () => {
  const card = { g: { kind: 'rhythm', style: 'Stabs', seq: 'x-x-' }, locked: true };
  const eight = Array.from({ length: 8 }, () => card);
  const [p] = loadMy(JSON.stringify([{ ...base, cards: { arp: eight.slice(0, 7), rhythm: eight, mix: 'no', x: eight } }]));
  assert.deepEqual(Object.keys(p.cards), ['rhythm']);
  assert.equal(p.cards.rhythm.length, 8);
  assert.equal(p.cards.rhythm[0].locked, true);
});

test('a record from the state round-trips through the stored text; text over the store\'s limit is refused', () => {
  const S = defaultState(true);
  S.energy = 0.123456;
  S.aGenre = 'Pop';
  S.slots = Array.from({ length: 8 }, (_, i) => ({ g: { kind: 'rhythm', style: 'Keys', seq: 'x---', name: `c${i}` }, locked: i === 2 }));
  const rec = presetRecord(S, 'Mine', true);
  assert.equal(rec.energy, 0.123);
  assert.deepEqual(Object.keys(rec.cards), ['arp']);
  assert.deepEqual(presetRecord(S, 'Mine', false).cards, undefined);
  const back = loadMy(myText([rec]));
  assert.equal(back[0].agenre, 'Pop');
  assert.equal(back[0].cards.arp[2].locked, true);
  assert.equal(myText([{ n: 'x'.repeat(MAX_PRESETS_TEXT) }]), null);
});

test('the built-in tables: 12 + 108 arp presets and 80 chord-rhythm presets, names unique within each list', () => {
  assert.equal(STYLES.length, 120);
  assert.equal(STYLES.filter((p) => p.agenre).length, 108);
  assert.equal(STYLES.filter((p) => p.fx === 'echo').length, 18);
  assert.equal(RSTYLE_PRESETS.length, 80);
  assert.equal(RSTYLE_PRESETS.filter((p) => p.g === 'Players').length, 8);
  assert.equal(new Set(STYLES.map((p) => p.n)).size, 120);
  assert.equal(new Set(RSTYLE_PRESETS.map((p) => p.n)).size, 80);
  // The "wider" preset of these styles keeps three octaves, as the table has it.
  for (const n of ['Open sky piano', 'Cathedral roll', 'Euphoric climb', 'Strings up high', 'Vast horizon']) {
    assert.equal(STYLES.find((p) => p.n === n).range, 3, n);
  }
});
