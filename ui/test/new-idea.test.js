// The new-idea defaults: Feel Auto leans to straight eighths, 2-note figures
// and compact orders, and thins busy rhythms to the song heard.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  makeSeq, buildSeq, resetSeedCounter, notesPerBar, songFit, RS_TWO, candidateSeed, maskTableFor, seqMask,
} from '../src/gen/index.js';

const made = (st, seed) => {
  resetSeedCounter();
  return makeSeq(st, seed);
};
const seeds = (n) => Array.from({ length: n }, (_, i) => candidateSeed(20260101, i));

test('Auto Pulse ideas: about 8 in 10 in straight eighths, never the octave answer', () => {
  let eighths = 0;
  for (const s of seeds(200)) {
    const g = made({ char: 'Pulse', range: 2, rate: 'auto' }, s);
    if (g.stepT === 240) eighths++;
    assert.equal(g.sq.w, undefined, `seed ${s}`);
  }
  assert.ok(eighths >= 140 && eighths <= 180, `${eighths} of 200`);
  // A music style goes straight to the builder: it may keep the octave answer.
  const styled = seeds(60).map((s) => made({ char: 'Pulse', range: 2, rate: 'auto', agenre: 'House' }, s));
  assert.ok(styled.some((g) => g.sq.w));
  for (const s of seeds(10)) {
    for (const st of [{ char: 'Flow', rate: '120' }, { char: 'Wild', rate: 'auto', agenre: 'House' }, { char: 'Pulse', rate: 'auto', classic: true }]) {
      resetSeedCounter();
      const b = buildSeq(st, s);
      assert.deepEqual(made(st, s), b, 'other feels, music styles and classic ideas are the builder\'s own');
    }
  }
});

test('a 2-note figure plays at least 5 notes a bar whenever a rhythm on its grid allows it', () => {
  let figures = 0;
  for (const s of seeds(300)) {
    const g = made({ char: ['Pulse', 'Bounce', 'Flow'][s % 3], energy: 0.2, range: 2, rate: 'auto' }, s);
    if (!RS_TWO.includes(g.sq.pat)) continue;
    figures++;
    const table = maskTableFor(1920 / g.stepT);
    const possible = Object.keys(table).some((m) => seqMask(g, m).hits.filter(Boolean).length * (1920 / g.stepT) / g.L >= 5);
    if (possible) assert.ok(notesPerBar(g) >= 5, `seed ${s}: ${g.sq.mask} ${notesPerBar(g)}`);
  }
  assert.ok(figures > 60, `${figures} figures`);
});

test('a busy song thins Auto ideas to 4-5 notes a bar; a sparse song never thins them', () => {
  let thinned = 0;
  let full = 0;
  for (const s of seeds(200)) {
    const st = { char: ['Pulse', 'Wild', 'Broken'][s % 3], energy: 0.9, range: 2, rate: 'auto' };
    const sparse = made({ ...st, fit: 'sparse' }, s);
    const busy = made({ ...st, fit: 'busy' }, s);
    // Dotted and Mixed ideas are left as the builder makes them.
    if (notesPerBar(sparse) > 5 && sparse.feel !== 'dotted' && sparse.feel !== 'mix') {
      // 4-5 (5 for a 2-note figure); 6 only where the grid has no such rhythm; none, as it was.
      const lo = RS_TWO.includes(sparse.sq.pat) ? 5 : 4;
      const table = maskTableFor(1920 / sparse.stepT);
      const counts = Object.keys(table).map((m) => (seqMask(sparse, m).hits.filter(Boolean).length * (1920 / sparse.stepT)) / sparse.L);
      const top = counts.some((n) => n >= lo && n <= 5) ? 5 : 6;
      if (counts.some((n) => n >= lo && n <= top)) {
        thinned++;
        assert.ok(notesPerBar(busy) >= lo && notesPerBar(busy) <= top, `seed ${s}: ${notesPerBar(busy)}`);
      } else assert.deepEqual(busy, sparse);
    } else assert.deepEqual(busy, sparse);
    if (notesPerBar(sparse) > 7) full++;
  }
  assert.ok(thinned > 50 && full > 20, `${thinned} thinned, ${full} above 7 kept`);
});

test('the song fit: busy, mid or sparse by the share of strong groove steps, only with a heard song', () => {
  const groove = (strong) => Array.from({ length: 32 }, (_, i) => (i < strong ? 0.6 : 0.1));
  const sc = (strong, extra = {}) => ({ signal: true, onsets: 12, groove: groove(strong), ...extra });
  const cases = [
    [{ inst: true, sc: sc(18) }, 'busy'],
    [{ inst: true, sc: sc(8) }, 'sparse'],
    [{ inst: true, sc: sc(12) }, 'mid'],
    [{ inst: false, sc: sc(18) }, undefined],
    [{ inst: true, sc: sc(18, { signal: false }) }, undefined],
    [{ inst: true, sc: sc(18, { onsets: 7 }) }, undefined],
    [{ inst: true, sc: { signal: true, onsets: 12 } }, undefined],
    [{}, undefined],
  ];
  for (const [ctx, want] of cases) assert.equal(songFit(ctx), want, JSON.stringify(ctx).slice(0, 60));
});
