import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  makeSeq, seqNotes, seqVel, seqMask, seqRaw, render, resetSeedCounter, CHAR_NAMES, ARP_GENRE_NAMES, patOf,
  strength,
} from '../src/gen/index.js';

const cell = (L, hits, extra = {}) => ({ L, hits, range: 1, stepT: 120, ...extra });

test('seqNotes: a hit takes the next index, a rest shows it, wide orders fold', () => {
  const full = Array(8).fill(true);
  // up over range 1 (three tones an octave): 0 1 2 3 -> (0,0) (1,0) (2,0) (0,1)
  assert.deepEqual(seqNotes(cell(8, full), 'up', 0), { ks: [0, 1, 2, 0, 0, 1, 2, 0], oct: [0, 0, 0, 1, 0, 0, 0, 1] });
  // Rests show the index the next hit will play.
  const gaps = [true, false, true, false, false, true, true, true];
  assert.deepEqual(seqNotes(cell(8, gaps), 'up', 0).ks, [0, 1, 1, 2, 2, 2, 0, 0]);
  // octave at range 1 reaches 5 > n + 1 = 4: 5 folds to 2; 4 stays (tone 1 an octave up).
  assert.deepEqual(seqNotes(cell(8, full), 'octave', 0), { ks: [0, 0, 1, 1, 2, 2, 1, 1], oct: [0, 1, 0, 1, 0, 0, 0, 1] });
  // No fold when the order stays within n + 1 even with its base.
  assert.deepEqual(seqNotes(cell(4, Array(4).fill(true), { range: 2 }), 'pulse', 3).ks, [3, 3, 3, 3]);
});

test('seqVel by accent scheme, narrow in format 1 and stretched from format 2', () => {
  const hits = Array(16).fill(true);
  const vel = (acc, v, pat = 'up') => seqVel({ L: 16, hits, stepT: 120, sq: { acc, v, pat } });
  const pick = (a) => [0, 1, 2, 3, 4, 6, 8].map((i) => a[i]);
  const table = [
    ['beat', 1, [100, 82, 86, 82, 92, 86, 96]],
    ['beat', 3, [115, 80, 88, 80, 99, 88, 107]],
    ['off', 1, [84, 72, 100, 72, 84, 100, 84]],
    ['off', 2, [84, 61, 115, 61, 84, 115, 84]],
    ['332', 1, [102, 74, 74, 102, 74, 102, 102]],
    ['332', 3, [118, 65, 65, 118, 65, 118, 118]],
    ['soft', 1, [86, 76, 78, 76, 81, 78, 84]],
  ];
  for (const [acc, v, want] of table) assert.deepEqual(pick(vel(acc, v)), want, `${acc} v${v}`);
  // cycle: loud where the order starts again (every third hit of a 3-note order).
  const cyc = vel('cycle', 1, 'tri');
  assert.deepEqual(cyc.map((x, i) => (x === 100 ? i : -1)).filter((i) => i >= 0), [0, 3, 6, 9, 12, 15]);
  assert.ok(vel('beat', 3).every((x) => x >= 48 && x <= 120));
  assert.equal(strength(4, 120), 0.7);
});

test('seqMask reads the rhythm on the grid, full for an unknown name', () => {
  const m = seqMask({ L: 16, stepT: 120 }, 'tres2');
  assert.equal(m.hits.map((h) => (h ? 'x' : '.')).join(''), 'xx.xx.xx.xx.xx.x'.replace(/./g, (c, i) => ('x.gx.gx.x.gx.gx.'[i] === '.' ? '.' : 'x')));
  assert.deepEqual(m.ghost.map((g, i) => (g ? i : -1)).filter((i) => i >= 0), [2, 5, 10, 13]);
  assert.ok(seqMask({ L: 8, stepT: 240 }, 'nope').hits.every(Boolean));
  assert.equal(seqMask({ L: 8, stepT: 120 }, 'dot').hits.filter(Boolean).length, 3, 'half a bar takes the first L steps');
});

function many(count, tweak = () => ({})) {
  resetSeedCounter();
  const out = [];
  for (let i = 0; i < count; i++) {
    const st = {
      char: CHAR_NAMES[i % 5], energy: (i % 10) / 9, human: (i % 4) / 3, surprise: (i % 7) / 6,
      range: 1 + (i % 4), colour: 0, rate: ['auto', 'auto', '120', '240', '160', '80', 'dotted', 'mix', 'half'][i % 9],
      ...tweak(i),
    };
    out.push([st, makeSeq(st, (i * 2654435761) >>> 0)]);
  }
  return out;
}

test('new patterns: orders fit the range, pulse varies its top, riffs change what plays', () => {
  for (const [st, g] of many(600, (i) => ({ agenre: i % 3 === 0 ? ARP_GENRE_NAMES[i % 18] : undefined }))) {
    const n = 3 * g.range;
    assert.ok(Math.max(...patOf(g.sq.pat).order) <= n + 2, `${g.sq.pat} at range ${g.range}`);
    assert.equal(g.sq.v, 3);
    assert.equal(g.shape, g.sq.pat);
    for (const key of ['hits', 'ghost', 'ks', 'oct', 'vel']) assert.equal(g[key].length, g.L, key);
    assert.ok(g.L === 1920 / g.stepT || g.L === 960 / g.stepT);
    assert.equal(new Set(g.sq.vary).size, g.sq.vary.length, 'variations differ');
    if (g.sq.pat === 'pulse') {
      assert.ok(g.sq.vary.includes('top'));
      assert.ok([1, 2, 3].includes(g.sq.base));
      assert.equal(g.sq.c4, undefined);
    } else assert.ok([0, 1].includes(g.sq.base));
    if (g.range === 1 && g.sq.pat === 'octave') assert.ok(!g.sq.vary.includes('octave'));
    if (g.sq.alt !== undefined) {
      assert.ok(g.sq.vary.includes('riff'));
      assert.ok(!['full', 'ghost', g.sq.mask].includes(g.sq.alt));
      const plain = seqRaw({ ...g, sq: { ...g.sq, alt: undefined, vary: g.sq.vary.filter((v) => v !== 'riff') } });
      assert.notDeepEqual(seqRaw(g).map((r) => r.gs), plain.map((r) => r.gs), 'a riff changes a step');
    } else assert.ok(!g.sq.vary.includes('riff'));
    if (st.agenre) assert.equal(g.agenre, st.agenre);
    if (g.feel === 'half') assert.ok(g.legato >= 1.05);
    assert.ok(g.accent.length === (g.sq.acc === 'beat' ? 1 : 0));
  }
});

test('Colour adds passing steps only, and below 0.02 it is not there at all', () => {
  const plain = many(80);
  const coloured = many(80, () => ({ colour: 0.9 }));
  const faint = many(80, () => ({ colour: 0.019 }));
  let passes = 0;
  for (let i = 0; i < plain.length; i++) {
    const [, a] = plain[i];
    const [, b] = coloured[i];
    const [, c] = faint[i];
    assert.equal(c.sq.col, undefined);
    assert.deepEqual(render(c), render(a));
    assert.equal(b.sq.col, 0.9);
    const { col, ...rest } = b.sq;
    assert.deepEqual({ ...b, sq: rest }, a, 'Colour moves no other draw');
    const ea = render(a);
    const eb = render(b);
    assert.equal(eb.length, ea.length);
    for (let j = 0; j < ea.length; j++) {
      const { pass: pa, ...xa } = ea[j];
      const { pass: pb, ...xb } = eb[j];
      if (pb !== 0) passes++;
      assert.deepEqual(xb.t, xa.t);
      assert.deepEqual(xb.k, xa.k);
    }
  }
  assert.ok(passes > 0, 'Colour makes passing steps');
});

test('a Mixed feel streams bars 7 and 8 unless simple', () => {
  const [, g] = many(200).find(([, x]) => x.feel === 'mix');
  const spb = 1920 / g.stepT;
  const stream = seqRaw(g).filter((r) => r.bar >= 6);
  const breath = g.sq.vary.includes('breath');
  if (!breath) assert.equal(stream.length, 2 * spb);
  assert.ok(stream.every((r) => !r.ghost));
  const simple = seqRaw({ ...g, simple: true }).filter((r) => r.bar >= 6);
  const cellPerBar = seqRaw({ ...g, simple: true }).filter((r) => r.bar === 0).length;
  assert.ok(simple.filter((r) => r.bar === 6).length === cellPerBar);
});
