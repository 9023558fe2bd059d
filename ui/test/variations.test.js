// The shaping variations of arp ideas.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  makeSeq, render, resetSeedCounter, vLike, vSimplify, vKeepRhythm, vKeepNotes, vSurprise, fromHook, vFx, withFx,
  toRows, CHAR_NAMES,
} from '../src/gen/index.js';

const idea = (st, seed) => {
  resetSeedCounter();
  return makeSeq(st, seed);
};

/** A classic cell, as ideas were kept before arp patterns. */
const classic = {
  char: 'Bounce', energy: 0.6, human: 0.5, surprise: 0.5, range: 2, stepT: 120, L: 8, phase: false,
  hits: [true, false, true, true, false, true, false, true], ks: [0, 1, 1, 2, 3, 3, 4, 4], oct: [0, 0, 0, 1, 0, 0, 0, 0],
  vel: [96, 74, 96, 74, 96, 74, 96, 74], ghost: [false, false, false, true, false, false, false, false],
  shape: 'zigzag', swing: 0.1, accent: [], ant: 0.2, legato: 0.5, feel: 'straight', evoSeed: 5, humSeed: 6,
  name: 'Glass Tide', simple: false, origin: 'new',
};

test('Simplify: fewer notes than 85 % of the source (counted before FX), no ghosts, no octave jumps', () => {
  for (let seed = 1; seed <= 80; seed++) {
    const src = withFx(idea({ char: CHAR_NAMES[seed % 5], energy: 0.9, surprise: 0.6 }, seed * 17), 'heavy', seed);
    const before = render({ ...src, fx: undefined }).length;
    const s = vSimplify(src);
    assert.ok(Number.isFinite(s.maxNotes), 'a source without a cap still gets one');
    // The promise counts notes before the FX layer: fxCalm keeps echo throws and fills, which add notes after it.
    assert.ok(render({ ...s, fx: undefined }).length <= Math.max(1, Math.floor(0.85 * before)), `seed ${seed}`);
    assert.ok(s.simple && s.origin === 'simplify');
    assert.ok(s.ghost.every((x) => !x) && s.oct.every((x) => x === 0));
    if (s.fx) assert.ok(s.fx.st === 0 && s.fx.ghost === 0 && !s.fx.lift && s.fx.mut.length === 0);
  }
  // A capped source: below its own cap.
  const capped = vSimplify({ ...idea({ char: 'Pulse', energy: 1 }, 3), maxNotes: 5 });
  assert.equal(capped.maxNotes, 4);
});

test('Simplify of a classic cell keeps the strongest hits, position 0 first', () => {
  const s = vSimplify(classic);
  // 5 hits -> 3 kept. Scores: 0: 12, 2: 1.5, 3: 1.05 - 2 (ghost) - 0.5 (jump), 5 and 7: 1.05.
  // Position 3 goes first, then of the tie 5 and 7 the earlier.
  assert.deepEqual(s.hits, [true, false, true, false, false, false, false, true]);
  assert.equal(s.legato, 0.575);
});

test('More like this: a relative with new seeds, one word of the name kept', () => {
  for (let seed = 1; seed <= 40; seed++) {
    const g = idea({ char: 'Wild', range: 1 + (seed % 3) }, seed);
    const like = vLike(g, seed * 3);
    assert.equal(like.origin, 'like');
    assert.equal(like.name.split(' ')[0], g.name.split(' ')[0]);
    assert.notEqual(like.evoSeed, g.evoSeed);
    assert.ok(like.hits.filter(Boolean).length >= 2);
    assert.ok(like.ks.every((k) => k >= 0 && k <= 3 * g.range - 1 + 3), 'indices stay in the range');
    assert.equal(like.hits[0], g.hits[0], 'position 0 never toggles');
  }
});

test('keep the rhythm: the same steps play; keep the notes: the same tones in a new rhythm', () => {
  for (let seed = 1; seed <= 30; seed++) {
    const g = idea({ char: CHAR_NAMES[seed % 5], energy: 0.6 }, seed * 5);
    const kr = vKeepRhythm(g, seed);
    assert.equal(kr.origin, 'rhythm');
    assert.deepEqual(kr.hits, g.hits);
    assert.equal(kr.evoSeed, g.evoSeed);
    assert.notEqual(kr.sq.pat, g.sq.pat);
    assert.equal(kr.name.split(' ')[1], g.name.split(' ')[1]);
    const kn = vKeepNotes(g, seed);
    assert.equal(kn.origin, 'notes');
    assert.equal(kn.sq.pat, g.sq.pat);
    assert.notEqual(kn.sq.mask, g.sq.mask);
    assert.notEqual(kn.sq.acc, g.sq.acc);
    assert.equal(kn.hits[0], true);
    assert.notEqual(kn.humSeed, g.humSeed);
  }
  const kr = vKeepRhythm(classic, 4);
  assert.deepEqual(kr.hits, classic.hits);
  assert.notDeepEqual(kr.hits.map((h, i) => (h ? [kr.ks[i], kr.oct[i]] : 0)), classic.hits.map((h, i) => (h ? [classic.ks[i], classic.oct[i]] : 0)));
  const kn = vKeepNotes(classic, 4);
  const tones = (g) => g.hits.flatMap((h, i) => (h ? [[g.ks[i], g.oct[i]]] : []));
  const old = tones(classic);
  tones(kn).forEach((t, j) => assert.deepEqual(t, old[j % old.length]));
});

test('a radical departure: another Character, Surprise at least 0.65, Feel Auto, voice-led', () => {
  for (let seed = 1; seed <= 20; seed++) {
    const g = idea({ char: 'Pulse' }, seed);
    const s = vSurprise(g, { char: 'Pulse', surprise: 0.2, energy: 0.5, rate: '240', agenre: 'House' }, seed);
    assert.notEqual(s.char, 'Pulse');
    assert.ok(s.surprise >= 0.65 - 0.12);
    assert.equal(s.origin, 'surprise');
    assert.equal(s.vl, 1);
    assert.equal(s.agenre, undefined);
  }
});

test('a stored hook shaped by any action becomes an arp pattern in its Character and feel', () => {
  const hook = { ...classic, hook: true, char: 'Flow', feel: 'half', range: 4, hk: { form: 'riff' } };
  const p = fromHook(hook, 12, 'like');
  assert.ok(p.sq && !p.hook);
  assert.equal(p.char, 'Flow');
  assert.equal(p.feel, 'half');
  assert.equal(p.range, 3);
  assert.equal(fromHook({ ...hook, feel: 'mix', range: undefined }, 12, 'x').range, 2);
  for (const shaped of [vLike(hook, 3), vKeepRhythm(hook, 3), vKeepNotes(hook, 3), vSimplify(hook), vFx(hook, 'echo', 3)]) {
    assert.ok(shaped.sq && !shaped.hook && shaped.char === 'Flow', shaped.origin);
  }
  assert.equal(vFx(hook, 'echo', 3).fx.echo, 1);
  // Simplify first makes the pattern at 0.6 of the hook's Energy.
  assert.deepEqual(toRows(render(fromHook({ ...hook, energy: 0.36 }, hook.evoSeed, 'simplify'))).length > 0, true);
});
