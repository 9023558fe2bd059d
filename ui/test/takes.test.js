import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  makeSeq, makeRhythm, render, resetSeedCounter, gravMapOf, makeMix, seqMask, normaliseGenome, BAR,
} from '../src/gen/index.js';
import {
  TAKE_IDS, makeTake, makeTakes, takeAble, takeBase, checkLocks,
} from '../src/gen/takes.js';

const CHARS = ['Pulse', 'Flow', 'Bounce', 'Broken', 'Wild'];
resetSeedCounter();
// A seed table over every Character, energies and ranges.
const CARDS = Array.from({ length: 20 }, (_, s) => makeSeq({ char: CHARS[s % 5], energy: (s % 7) / 7, range: 1 + (s % 3) }, 1000 + s * 977));

const plain = (g) => render({ ...g, fx: undefined });
const onsets = (g) => plain(g).map((e) => e.t + e.off);

test('all five locks on: no take', () => {
  const all = { h: 1, g: 1, a: 1, v: 1, r: 1 };
  for (const id of TAKE_IDS) assert.equal(makeTake(CARDS[0], id, all, 7), null);
  assert.deepEqual(makeTakes(CARDS[0], all, 7), []);
});

test('Groove locked: every take starts its notes where the source does', () => {
  let made = 0;
  for (const [i, g] of CARDS.entries()) {
    for (const id of TAKE_IDS) {
      const t = makeTake(g, id, { g: 1 }, i + 11);
      if (!t) continue;
      made++;
      assert.deepEqual(onsets(t), onsets(g), `${g.char} ${id}`);
    }
  }
  assert.ok(made >= 60);
});

test('Harmony and Groove locked: the same chord tones on the same steps', () => {
  for (const [i, g] of CARDS.entries()) {
    for (const t of makeTakes(g, { h: 1, g: 1 }, i + 3)) {
      const tones = (x) => plain(x).map((e) => [e.t, e.k, e.oct]);
      assert.deepEqual(tones(t), tones(g), `${g.char} ${t.take}`);
    }
  }
});

test('chord rhythms and stored hooks offer no takes', () => {
  const rhythm = makeRhythm({ style: 'Comp' }, 5);
  const hook = { ...CARDS[1], hook: true, hk: { v: 4, form: 'classic', line: [0, 2, 4] } };
  for (const g of [rhythm, hook, null, 'x']) {
    assert.equal(takeAble(g), false);
    assert.deepEqual(makeTakes(g, {}, 1), []);
  }
  assert.equal(takeAble(CARDS[1]), true);
});

test('a Tight take has no ghosts unless the Groove is locked', () => {
  // The same ideas played over a ghosted rhythm where their grid has one.
  const ghosted = CARDS.map((c) => {
    if (BAR / c.stepT !== 16) return c;
    const g = JSON.parse(JSON.stringify(c));
    g.sq.mask = 'tres2';
    Object.assign(g, seqMask(g, 'tres2'));
    return g;
  });
  let hadGhosts = 0;
  for (const [i, g] of ghosted.entries()) {
    if (plain(g).some((e) => e.ghost)) hadGhosts++;
    const t = makeTake(g, 'tight', {}, i);
    assert.ok(t.ghost.every((x) => !x), g.char);
    assert.ok(plain(t).every((e) => !e.ghost), g.char);
  }
  assert.ok(hadGhosts > 0, 'the table holds ideas with ghosts');
});

test('a take whose locks stay broken is not offered', () => {
  const src = CARDS[2];
  // Speed is no lock's field: putting the Groove back cannot undo it.
  assert.equal(checkLocks(src, { ...JSON.parse(JSON.stringify(src)), speed: 2 }, { g: 1 }), null);
  const fine = JSON.parse(JSON.stringify(src));
  fine.hits = fine.hits.map((h, i) => (i === 1 ? !h : h));
  assert.ok(checkLocks(src, fine, { g: 1 }), 'a broken Groove that can be put back is mended');
  assert.deepEqual(onsets(fine), onsets(src));
});

test('take names, origin and distinct takes', () => {
  assert.equal(takeBase('Glass Tide · Tight'), 'Glass Tide');
  assert.equal(takeBase('Glass Tide · Expressive'), 'Glass Tide');
  assert.equal(takeBase('Glass Tide'), 'Glass Tide');
  const g = { ...CARDS[3], name: 'Glass Tide · Flowing' };
  const takes = makeTakes(g, {}, 99);
  assert.equal(takes.length, 4);
  assert.deepEqual(takes.map((t) => t.name), ['Glass Tide · Tight', 'Glass Tide · Flowing', 'Glass Tide · Syncopated', 'Glass Tide · Expressive']);
  for (const t of takes) assert.equal(t.origin, 'take');
  const sigs = new Set([g, ...takes].map((x) => JSON.stringify(plain(x).map((e) => [e.t + e.off, e.dur, e.k, e.oct, e.vel]))));
  assert.equal(sigs.size, 5);
  assert.equal(g.name, 'Glass Tide · Flowing', 'the source is not changed');
});

test('Gravity: a Groove-locked take keeps the source map, a free one has none', () => {
  const g = { ...CARDS[4], pf: 'gravity' };
  const locked = makeTake(g, 'expr', { g: 1 }, 5);
  assert.deepEqual(locked.gravMap, gravMapOf(g));
  assert.deepEqual(onsets(locked), onsets(g));
  const free = makeTake({ ...g, gravMap: gravMapOf(g) }, 'expr', {}, 5);
  assert.equal(free.gravMap, undefined);
});

test('a Mix card takes its arp part and keeps its chords and balance', () => {
  resetSeedCounter();
  const mix = makeMix({ char: 'Pulse' }, { style: 'Comp' }, 41, 0.3);
  const t = makeTake(mix, 'sync', {}, 8);
  assert.equal(t.kind, 'mix');
  assert.deepEqual(t.c, normaliseGenome(mix).c);
  assert.equal(t.bal, 0.3);
  assert.equal(t.origin, 'take');
  assert.equal(t.take, 'sync');
  assert.equal(t.name, `${mix.name} · Syncopated`);
});

test('a take card names its take in its second line', async () => {
  const { cardMeta } = await import('../src/gen/rollMath.js');
  const t = makeTake(CARDS[0], 'sync', {}, 3);
  assert.equal(cardMeta(t, []).origin, 'syncopated take');
  assert.equal(cardMeta({ ...t, take: { name: 'Tight' } }, []).origin, 'tight take');
  assert.equal(cardMeta({ ...t, take: 'constructor' }, []).origin, '');
});
