import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  strength, pickFeel, FEEL_W, CHAR_NAMES, CHAR, SEQ_PATS, SEQ_CHAR, SEQ_MCHAR, ARP_GENRE, ARP_GENRE_NAMES,
  patOf, maskTableFor, isOddPat, nameWord, clone, round,
} from '../src/gen/index.js';

test('strength of a step', () => {
  const cases = [
    // [local, stepT, strength]
    [0, 120, 1], [8, 120, 0.85], [4, 120, 0.7], [12, 120, 0.7], [2, 120, 0.5], [1, 120, 0.35],
    [3, 160, 0.7], [1, 160, 0.28], [6, 160, 0.85], [1, 80, 0.28], [3, 80, 0.5], [6, 80, 0.7],
    [1, 240, 0.5], [4, 240, 0.85], [1, 60, 0.28], [2, 60, 0.35],
  ];
  for (const [local, stepT, s] of cases) assert.equal(strength(local, stepT), s, `${local} @ ${stepT}`);
});

test('pickFeel: a fixed setting draws nothing; auto walks the row in its key order', () => {
  const counting = (x) => { const r = () => { r.n++; return x; }; r.n = 0; return r; };
  for (const [rate, feel] of [['160', 'triplet'], ['80', 'triplet'], ['240', 'straight'], ['120', 'straight'],
    ['half', 'half'], ['mix', 'mix'], ['nonsense', 'straight']]) {
    const r = counting(0.5);
    assert.equal(pickFeel({ rate, char: 'Flow' }, r), feel, rate);
    assert.equal(r.n, 0, `${rate} draws nothing`);
  }
  // Pulse row: straight 5, double 2, dotted 2, half 1, shuffle 1, mix 1, triplet 0.5 (sum 12.5).
  const at = (x) => () => x;
  assert.equal(pickFeel({ rate: 'auto', char: 'Pulse' }, at(5 / 12.5)), 'straight');
  assert.equal(pickFeel({ rate: 'auto', char: 'Pulse' }, at(5.01 / 12.5)), 'double');
  assert.equal(pickFeel({ rate: 'auto', char: 'Pulse' }, at(9.01 / 12.5)), 'half');
  assert.equal(pickFeel({ rate: 'auto', char: 'Pulse' }, at(0.9999)), 'triplet');
  assert.equal(pickFeel({ rate: 'auto', char: 'Nobody' }, at(0.9999)), 'triplet', 'unknown Character uses Pulse');
  assert.equal(pickFeel({ rate: 'auto', char: 'Flow' }, at(0.5)), 'half'); // 4 of 11.5, then 3
  assert.deepEqual(Object.keys(FEEL_W.Bounce), ['straight', 'shuffle', 'dotted', 'double', 'triplet']);
});

test('tables keep their order and sizes', () => {
  assert.deepEqual(CHAR_NAMES, ['Pulse', 'Flow', 'Bounce', 'Broken', 'Wild']);
  assert.deepEqual(Object.keys(CHAR), CHAR_NAMES);
  assert.equal(SEQ_PATS.length, 34);
  assert.equal(SEQ_PATS[0].key, 'up');
  assert.equal(SEQ_PATS.at(-1).key, 'rockback');
  assert.deepEqual(SEQ_PATS.filter(isOddPat).map((p) => p.key), ['up5', 'updown', 'tri', 'tridown', 'skip', 'ballad', 'climb', 'pluck']);
  assert.equal(ARP_GENRE_NAMES.length, 18);
  assert.equal(ARP_GENRE_NAMES[7], 'Trance / EDM');
  assert.equal(ARP_GENRE['Trance / EDM'].w, 0.75);
  for (const name of ARP_GENRE_NAMES) {
    const s = ARP_GENRE[name];
    assert.ok(CHAR_NAMES.includes(s.char), name);
    for (const p of s.pats) assert.ok(patOf(p), `${name}: order ${p}`);
    for (const m of s.masks) assert.ok([16, 8, 12, 24].some((n) => m in maskTableFor(n)), `${name}: rhythm ${m}`);
  }
  for (const c of CHAR_NAMES) {
    for (const p of SEQ_CHAR[c]) assert.ok(patOf(p), `${c}: ${p}`);
    for (const m of SEQ_MCHAR[c]) assert.ok([16, 8, 12, 24].some((n) => m in maskTableFor(n)), `${c}: ${m}`);
  }
  for (const n of [8, 12, 16, 24]) for (const [k, m] of Object.entries(maskTableFor(n))) assert.equal(m.length, n, `${n}:${k}`);
});

test('rounding, copies and name words', () => {
  assert.equal(round(2.5), 3);
  assert.equal(round(-2.5), -2);
  assert.equal(round(-2.51), -3);
  const g = { a: [1, { b: 2 }], gone: undefined };
  const c = clone(g);
  assert.deepEqual(c, { a: [1, { b: 2 }] });
  assert.ok(!('gone' in c));
  c.a[1].b = 3;
  assert.equal(g.a[1].b, 2);
  assert.equal(nameWord('Glass Tide', 0), 'Glass');
  assert.equal(nameWord('Glass Tide', 1), 'Tide');
  assert.equal(nameWord('Glass Tide Two', 1), 'Tide Two');
});
