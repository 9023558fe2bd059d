import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cands, keyOf, nextOffer, beatSeconds } from '../src/gen/chordIdeas.js';
import { rng } from '../src/gen/rng.js';

const PROG = ['C', 'Am', 'F', 'G'];

test('Am in C–Am–F–G: its colours, and the swaps that share notes', () => {
  const offers = cands(PROG, 1);
  const colour = offers.filter((o) => o.to.startsWith('A') && !o.to.includes('/')).map((o) => o.to);
  assert.deepEqual(colour.slice(0, 6), ['Am7', 'Amadd9', 'Am9', 'Am11', 'Asus2', 'Am(maj7)']);
  assert.ok(!offers.some((o) => o.to === 'Am6'), 'F# is not in C major');
  const swap = (to) => offers.find((o) => o.to === to && o.why.startsWith('shares'));
  assert.deepEqual([swap('Fmaj7').why, swap('Fmaj7').lvl], ['shares 3 notes', 0]);
  assert.equal(swap('Cmaj7').lvl, 1);
  assert.equal(swap('Dm7').lvl, 1);
  assert.ok(!offers.some((o) => o.to === 'Am7' && o.why.startsWith('shares')), 'no swap on its own root');
  assert.ok(offers.some((o) => o.to === 'Am/C' && o.lvl === 1));
  assert.ok(offers.some((o) => o.why === 'V7 of F: pulls into it' && o.to === 'C7'));
  const sounds = new Set();
  for (const o of offers) {
    assert.ok(!sounds.has(o.to), `${o.to} offered once`);
    sounds.add(o.to);
  }
});

test('no offers unless all four boxes hold chords with a key', () => {
  assert.deepEqual(cands(['Gm9', 'Ebmaj7', '', ''], 0), []);
  assert.deepEqual(cands(['C', 'xyz', 'F', 'G'], 0), []);
  assert.equal(keyOf(['Am', 'F', 'C', 'G']).minor, true);
  assert.equal(keyOf(['Am', 'F', 'C', 'G']).tonic, 9);
  assert.equal(keyOf(PROG).minor, false);
});

test('borrowed chords by key: bVII for V in major, Dorian IV and harmonic V7 in minor', () => {
  assert.ok(cands(PROG, 3).some((o) => o.to === 'Bb' && o.lvl === 2));
  const minor = ['Am', 'Dm', 'Em', 'Am'];
  assert.ok(cands(minor, 1).some((o) => o.to === 'D7' && o.why === 'Dorian IV: lifts the minor'));
  assert.ok(cands(minor, 2).some((o) => o.to === 'E7' && o.why === 'harmonic V7: pulls home hard'));
});

test('every offer is shown once before any repeats; Mild never offers a level-2 chord', () => {
  const offers = cands(PROG, 1);
  const r = rng(7);
  const history = [];
  for (let k = 0; k < offers.length; k++) history.push(nextOffer(offers, history, 2, r));
  assert.equal(new Set(history.map((o) => o.to)).size, offers.filter((o) => o.lvl >= 0).length);
  const mild = [];
  for (let k = 0; k < 200; k++) mild.push(nextOffer(offers, mild.slice(-3), 0, r));
  assert.ok(mild.every((o) => o.lvl < 2));
  assert.equal(nextOffer([{ to: 'X', why: '', lvl: 2 }], [], 0, r), null, 'no offer when every weight is 0');
});

test('the beat length', () => {
  assert.equal(beatSeconds(120), '0.500s');
  assert.equal(beatSeconds(300), '0.250s');
  assert.equal(beatSeconds(undefined), '0.492s');
});
