// Idea selection, Calm-Busy and the balanced pick, driven by stub makers.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeGenome, candidateSeed, resetSeedCounter, clone, subCandidateIndex } from '../src/gen/index.js';
import { judgeChordFor } from '../src/gen/chordSources.js';
import { judgeIdea, handOnJudged } from '../src/gen/ideaJudge.js';
import { ideaStats, ideaIssues } from '../src/gen/ideaStats.js';
import { ideaScore } from '../src/gen/ideaScore.js';
import { ideaPrint, similarity } from '../src/gen/similarity.js';
import { selectIdeas, SIM_MAX } from '../src/gen/select.js';
import { calmMake, busyness, busyLvl, startsBusyness } from '../src/gen/calmBusy.js';
import { realize } from '../src/gen/realize.js';
import { realizedStartsOf } from '../src/gen/realizeLayer.js';
import { render } from '../src/gen/render.js';
import { makeRhythm } from '../src/gen/rhythm.js';
import { mkChord } from '../src/gen/chords.js';
import { balancedPick, ideaTraits } from '../src/gen/balancedPick.js';
import { rng } from '../src/gen/rng.js';

const cf = judgeChordFor(null);

// Real arp ideas that pass every check, with what the selection sees of them.
const pool = (() => {
  resetSeedCounter();
  const out = [];
  for (let i = 0; out.length < 80 && i < 400; i++) {
    const g = makeGenome({ char: ['Pulse', 'Flow', 'Bounce', 'Broken', 'Wild'][i % 5], energy: 0.5, human: 0.6, surprise: (i % 4) / 4, range: 2, rate: 'auto' }, candidateSeed(4242, i));
    const { part, events, notes } = judgeIdea(g, cf);
    if (ideaIssues(part, ideaStats(part, notes, events)).length) continue;
    out.push({ g, print: ideaPrint(notes), score: ideaScore(part, notes, cf).score, surprise: g.surprise });
  }
  return out;
})();

/** A maker over a list (null past its end) that remembers what it made. */
function listMaker(list) {
  const made = [];
  const make = (i) => {
    const g = i < list.length ? list[i]() : null;
    made.push(g);
    return g;
  };
  return { make, made };
}

/** A stub idea whose realised notes are given; it is judged without rendering. */
function stub(notes, fields = {}) {
  return () => {
    const g = { char: 'Broken', energy: 0, stepT: 120, feel: 'straight', surprise: 0, ...fields };
    handOnJudged(g, cf, { part: g, events: [], notes });
    return g;
  };
}
const denseTwo = (lo, hi) => Array.from({ length: 120 }, (_, i) => ({ tick: i * 120, dur: 100, pitch: i % 2 ? hi : lo, vel: 90 }));
const same = (g) => () => clone(g);

test('with no open card nothing is made', () => {
  let calls = 0;
  const res = selectIdeas(() => { calls++; return clone(pool[0].g); }, 0, [], cf, SIM_MAX);
  assert.equal(calls, 0);
  assert.deepEqual(res, { gs: [], why: { similar: 0, repetitive: 0, busy: 0, jumpy: 0, ending: 0, muddy: 0 }, tries: 0, pool: 0 });
});

test('candidate limits: stop at want passed, or at the most to make', () => {
  const all = listMaker(Array.from({ length: 1000 }, (_, i) => same(pool[i % pool.length].g)));
  const res = selectIdeas(all.make, 2, [], cf, 2); // no similarity limit: every sound idea passes
  assert.equal(res.tries, 20);
  assert.equal(res.pool, 20);
  const none = listMaker([]);
  assert.equal(selectIdeas(none.make, 3, [], cf, SIM_MAX).tries, 45); // max(15 x 3, 20 + 18)
  assert.equal(selectIdeas(none.make, 1, [], cf, SIM_MAX).tries, 26); // max(15, 20 + 6)
});

test('equal candidates: the earlier made is chosen; the same idea twice only when nothing else is left', () => {
  const g = pool[0].g;
  const one = listMaker([same(g), same(g)]);
  const r1 = selectIdeas(one.make, 1, [], cf, SIM_MAX);
  assert.equal(r1.gs.length, 1);
  assert.equal(r1.gs[0], one.made[0]);
  const two = listMaker([same(g), same(g)]);
  const r2 = selectIdeas(two.make, 2, [], cf, SIM_MAX);
  assert.deepEqual(r2.gs, [two.made[0], two.made[1]]);
  assert.equal(r2.pool, 2);
  assert.equal(r2.why.similar, 1);
});

test('the reserve: least bad first, never one at 0.95 similarity while others remain', () => {
  const g = pool[0].g;
  // Two faults (busy, repetitive) and three (also jumpy): badness 2 and 3.
  const f2 = stub(denseTwo(60, 62));
  const f3 = stub(denseTwo(40, 90));
  const list = [same(g), f3, same(g), f2];
  const check = (count, want) => {
    const m = listMaker(list);
    const res = selectIdeas(m.make, count, [], cf, SIM_MAX);
    assert.deepEqual(res.gs, want(m.made), `count ${count}`);
    return res;
  };
  const res = check(2, (m) => [m[0], m[3]]);
  assert.deepEqual(res.why, { similar: 1, repetitive: 0, busy: 2, jumpy: 0, ending: 0, muddy: 0 });
  check(3, (m) => [m[0], m[3], m[1]]);
  check(4, (m) => [m[0], m[3], m[1], m[2]]);
  // The premise: the faulty ones are not the same idea as the first.
  const first = ideaPrint(judgeIdea(g, cf).notes);
  for (const n of [denseTwo(60, 62), denseTwo(40, 90)]) assert.ok(similarity(first, ideaPrint(n)) < 0.95);
});

test('the reserve weighs each idea by its highest similarity to every idea chosen', () => {
  // Found by search: two of the four chosen come from the reserve, and which is the less bad
  // depends on similarities to ideas chosen after it was already too close to one.
  const order = [75, 47, 57, 29, 33, 8, 56];
  const m = listMaker(order.map((i) => same(pool[i].g)));
  const res = selectIdeas(m.make, 4, [], cf, SIM_MAX);
  assert.deepEqual(res.gs.map((g) => order[m.made.indexOf(g)]), [75, 29, 33, 47]);
});

test('a kept idea excludes candidates above 0.6 and lowers those above 0.25', () => {
  const lambda = (a, b) => 0.6 + 0.6 * ((a.surprise + b.surprise) / 2);
  let found = null;
  for (const K of pool) {
    const sims = pool.map((c) => similarity(c.print, K.print));
    for (let p = 0; p < pool.length && !found; p++) {
      const P = pool[p];
      if (P === K || !(sims[p] > 0.25 && sims[p] <= SIM_MAX)) continue;
      for (let q = 0; q < pool.length; q++) {
        const Q = pool[q];
        if (sims[q] > 0.25 || P.score <= Q.score) continue;
        if (P.score - lambda(P, Q) * (sims[p] - 0.25) >= Q.score - 1e-9) continue;
        const x = pool.findIndex((X, i) => sims[i] > SIM_MAX && X !== K && X.score > Q.score && i !== p);
        found = { K, P, Q, X: x >= 0 ? pool[x] : K };
        break;
      }
    }
    if (found) break;
  }
  assert.ok(found, 'the pool holds a candidate pair for the test');
  const { K, P, Q, X } = found;
  // Without the kept idea, the better score wins; with it, the resemblance costs more.
  const free = listMaker([same(P.g), same(Q.g)]);
  assert.equal(selectIdeas(free.make, 1, [], cf, SIM_MAX).gs[0], free.made[0]);
  const kept = listMaker([same(P.g), same(Q.g)]);
  assert.equal(selectIdeas(kept.make, 1, [K.g], cf, SIM_MAX).gs[0], kept.made[1]);
  // Above 0.6 the candidate is out, however good.
  const near = listMaker([same(X.g), same(Q.g)]);
  const res = selectIdeas(near.make, 1, [K.g], cf, SIM_MAX);
  assert.equal(res.gs[0], near.made[1]);
  assert.equal(res.why.similar, 1);
});

test('Calm-Busy: the calmest or busiest of 1 + round(|level| x 7) variants', () => {
  const seen = [];
  const make = (i) => {
    seen.push(i);
    return clone(pool[i % pool.length].g);
  };
  const busy = (i) => {
    const j = judgeIdea(clone(pool[i % pool.length].g), cf);
    return busyness(j.part, j.notes);
  };
  assert.equal(calmMake(make, cf, 0), make);
  for (const [level, n] of [[-0.5, 5], [0.5, 5], [-1, 8], [1, 8], [0.1, 2], [-3, 8]]) {
    seen.length = 0;
    const g = calmMake(make, cf, level)(3);
    const indices = Array.from({ length: n }, (_, j) => subCandidateIndex(3, j));
    assert.deepEqual(seen, indices, `level ${level}`);
    const b = indices.map(busy);
    const best = level < 0 ? Math.min(...b) : Math.max(...b);
    assert.deepEqual(g, clone(pool[indices[b.indexOf(best)] % pool.length].g), `level ${level}`);
  }
  for (const [S, want] of [[{}, 0], [{ calm: true }, -1], [{ calm: true, busyLvl: 0.5 }, 0.5], [{ busyLvl: 7 }, 1], [{ busyLvl: 'x' }, 0]]) {
    assert.equal(busyLvl(S), want, JSON.stringify(S));
  }
});

// Bars of given 16th onsets and pitches, the same in all 8 bars unless a
// function of the bar is given.
function barsOf(onsets, pitches) {
  const notes = [];
  for (let b = 0; b < 8; b++) {
    const on = typeof onsets === 'function' ? onsets(b) : onsets;
    on.forEach((u, i) => notes.push({ tick: b * 1920 + u * 120, dur: 100, pitch: pitches[i % pitches.length], vel: 90 }));
  }
  return notes;
}
const twelve = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11];
const idea = (notes, fields = {}) => () => {
  const g = { sq: { pat: 'up' }, char: 'Pulse', feel: 'straight', surprise: 0, ...fields };
  handOnJudged(g, cf, { part: g, events: [], notes });
  return g;
};

test('balanced pick: each role takes its best-ranked idea, then the best left', () => {
  const plain = idea(barsOf(twelve, [60, 60, 62, 64, 65, 67, 69, 67, 65, 64, 62, 60]));
  const roles = [
    idea(barsOf([0, 4, 8, 12], [60, 64, 67, 64])), // simple
    idea(barsOf([1, 3, 5, 7, 9], [60, 64, 67, 72, 76])), // groove
    idea(barsOf((b) => (b % 2 ? twelve : twelve.slice(1)), [60, 62, 64, 65, 67, 69])), // varied
    idea(barsOf(twelve, [48, 48, 55, 60, 64, 67, 72, 67, 64, 60, 55, 52])), // adventurous: span 24
  ];
  const ranked = () => [...Array.from({ length: 8 }, () => plain()), ...roles.map((r) => r()), plain(), plain()];
  const traits = ranked().map((g) => ideaTraits(g, judgeIdea(g, cf).notes));
  assert.ok(traits.every((t) => !t.mechanical));
  let gs = ranked();
  assert.deepEqual(balancedPick(gs, 4, cf), gs.slice(8, 12));
  gs = ranked();
  assert.deepEqual(balancedPick(gs, 6, cf), [gs[0], gs[1], ...gs.slice(8, 12)]);
  gs = ranked();
  assert.deepEqual(balancedPick(gs.slice(0, 3), 4, cf), gs.slice(0, 3));
});

test('balanced pick of 24 for 8 cards: rank order, and no mechanical idea while 8 others remain', () => {
  const machine = idea(barsOf([0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15], [60, 64, 67, 72]));
  const mech = (i) => i % 3 === 0;
  const ranked = () => Array.from({ length: 24 }, (_, i) => (mech(i) ? machine() : same(pool[i].g)()));
  const probe = machine();
  assert.ok(ideaTraits(probe, judgeIdea(probe, cf).notes).mechanical);
  const gs = ranked();
  const picked = balancedPick(gs, 8, cf);
  assert.equal(picked.length, 8);
  const ranks = picked.map((g) => gs.indexOf(g));
  assert.deepEqual(ranks, [...ranks].sort((a, b) => a - b));
  assert.ok(ranks.every((r) => r >= 0 && !mech(r)), String(ranks));
  // With fewer than 8 others, mechanical ideas fill the page.
  const few = ranked().slice(0, 10); // 4 mechanical, 6 others
  const out = balancedPick(few, 8, cf);
  assert.equal(out.length, 8);
  assert.ok(out.some((g) => g.sq.pat === 'up' && !g.name));
});

test('busyness: onsets, span, repeats, rests and off-beats; chord rhythms by rhythm alone', () => {
  // 8 onsets a bar on even sixteenths, a 12-semitone span, no repeats, no rest at the bar line.
  const notes = barsOf([0, 2, 4, 6, 8, 10, 12, 14], [60, 62, 64, 65, 67, 69, 71, 72]);
  const near = (a, b) => Math.abs(a - b) < 1e-9;
  assert.ok(near(busyness({ sq: {} }, notes), 0.75 + 0.5 + 0.28 + 0.21), String(busyness({ sq: {} }, notes)));
  assert.ok(near(busyness({ kind: 'rhythm' }, notes), 0.75 + 0.21));
  // Resting at every bar line on odd sixteenths, repeating one pitch: calm in pitch, busy off the beat.
  const late = barsOf([1, 3, 5, 7], [60]);
  assert.ok(near(busyness({ sq: {} }, late), 0.5));
});

test('busyness is the same however the notes lie: off the grid, out of the loop, out of order, odd pitches', () => {
  // The measure as it reads: notes sorted into bars (clamped), each bar's distinct rounded sixteenths.
  const plain = (part, notes) => {
    const bars = Array.from({ length: 8 }, () => []);
    for (const n of notes) bars[Math.max(0, Math.min(7, Math.floor(n.tick / 1920)))].push(n);
    let onsets = 0, odd = 0, rests = 0, pairs = 0, same = 0;
    const spans = [];
    bars.forEach((list, b) => {
      const us = [...new Set(list.map((x) => Math.floor(x.tick / 120 + 0.5)))];
      onsets += us.length;
      odd += us.filter((u) => u % 2 !== 0).length;
      if (!list.some((x) => x.tick - b * 1920 < 60)) rests++;
      if (list.length) spans.push(list.reduce((m, x) => (x.pitch > m ? x.pitch : m), -Infinity) - list.reduce((m, x) => (x.pitch < m ? x.pitch : m), Infinity));
      for (let i = 1; i < list.length; i++, pairs++) if (list[i].pitch === list[i - 1].pitch) same++;
    });
    const span = spans.length ? spans.reduce((a, x) => a + x, 0) / spans.length : 0;
    let v = Math.max(0, onsets / 8 - 5) / 4 + Math.max(0, 0.35 - rests / 8) * 0.6 + (onsets ? odd / onsets : 0) * 0.5;
    if (part.kind !== 'rhythm') v += Math.max(0, span - 7) / 10 + Math.max(0, 0.35 - (pairs ? same / pairs : 0)) * 0.8;
    return v;
  };
  let seed = 7;
  const r = () => ((seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) / 2 ** 32);
  const odd = [-500, -61, 1915, 1919, 1920, 3779, 15359, 15360, 19000];
  const pitches = [60, 60.5, -0, 127, undefined, NaN, '62'];
  for (let c = 0; c < 400; c++) {
    const notes = Array.from({ length: Math.floor(r() * 60) }, () => ({
      tick: r() < 0.1 ? odd[Math.floor(r() * odd.length)] : Math.floor(r() * 15360),
      pitch: r() < 0.05 ? pitches[Math.floor(r() * pitches.length)] : 48 + Math.floor(r() * 30),
    }));
    if (c % 2) notes.sort((a, b) => a.tick - b.tick);
    for (const part of [{ sq: {} }, { kind: 'rhythm' }]) {
      const want = plain(part, notes);
      assert.ok(Object.is(busyness(part, notes), want), `case ${c}: ${busyness(part, notes)} against ${want}`);
    }
  }
});

test('an Arp + Chords idea is judged by its arp part', () => {
  const arp = pool[3].g;
  const mix = { kind: 'mix', a: clone(arp), c: { kind: 'rhythm', style: 'Stabs' }, bal: 0.5, vl: 1 };
  assert.deepEqual(judgeIdea(mix, cf).notes, judgeIdea({ ...clone(arp), vl: 1 }, cf).notes);
  // Kept as a Mix card, it keeps its own arp out of the new ideas.
  const m = listMaker([same(arp), same(pool[10].g)]);
  const res = selectIdeas(m.make, 1, [mix], cf, SIM_MAX);
  assert.equal(res.gs[0], m.made[1]);
  assert.equal(res.why.similar, 1);
});

test('prints compare the same whether their onsets fit the bits or not', () => {
  const r = rng(11);
  // The measure as written: half the onsets shared of all, half the melody positions agreeing.
  const want = (a, b) => {
    const inter = [...a.on].filter((x) => b.on.has(x)).length;
    const union = a.on.size + b.on.size - inter;
    const m = Math.min(a.mel.length, b.mel.length);
    let same = 0;
    for (let i = 0; i < m; i++) if (Math.sign(a.mel[i]) === Math.sign(b.mel[i]) && Math.abs(a.mel[i] - b.mel[i]) <= 2) same++;
    const mel = a.mel.length === 0 && b.mel.length === 0 ? 1 : same / Math.max(a.mel.length, b.mel.length);
    return 0.5 * (union === 0 ? 1 : inter / union) + 0.5 * mel;
  };
  const print = (odd) => {
    const on = new Set();
    for (let i = Math.floor(r() * 40); i > 0; i--) on.add(Math.floor(r() * 257));
    if (odd === 1) on.add(300 + Math.floor(r() * 50));
    if (odd === 2) on.add(Math.floor(r() * 257) + 0.5);
    const mel = Array.from({ length: Math.floor(r() * 12) }, () => Math.floor(r() * 9) - 4);
    return { on, mel };
  };
  for (let i = 0; i < 300; i++) {
    const a = print(i % 3);
    const b = print(0);
    assert.equal(similarity(a, b), want(a, b), `case ${i}`);
    assert.equal(similarity(b, a), want(b, a), `case ${i}, turned round`);
    assert.equal(similarity(a, a), 1);
  }
});

test('a chord rhythm weighed by its starts alone: the starts and busyness of its realised notes', () => {
  const r = rng(41);
  const C = mkChord(0, '');
  // Chord sources with bars that cannot be played: none, or a chord without tones.
  const sources = [cf, () => C, (bar) => (bar % 3 === 1 ? null : C), (bar) => (bar === 0 ? { root: 0, tones: [] } : C)];
  const events = [];
  for (let c = 0; c < 240; c++) {
    let list;
    if (c % 4 === 0) list = render(makeRhythm({ density: (c % 9) / 8, sync: 0.5 }, 900 + c));
    else {
      // Odd events: bars outside the idea, starts before the loop and in its last ticks, fields that are no numbers.
      list = Array.from({ length: 1 + Math.floor(r() * 30) }, () => ({
        t: [Math.floor(r() * 15360), 15355, 15349.7, '240', 'x', -50][Math.floor(r() * 6)],
        off: [0, -40, 12, 3.9, undefined][Math.floor(r() * 5)],
        bar: [0, 1, 3, 7, 8, -1, '2', 2.6][Math.floor(r() * 8)], dur: 100, k: Math.floor(r() * 6), oct: 0, vel: 90, fix: 1,
      }));
    }
    events.push(list);
  }
  events.forEach((list, c) => {
    const chordFor = sources[c % sources.length];
    const notes = realize(list, chordFor, 2);
    const starts = realizedStartsOf(list, chordFor);
    const sorted = (xs) => [...xs].sort((a, b) => a - b);
    assert.deepEqual(sorted(starts), sorted(notes.map((n) => n.tick)), `case ${c}`);
    assert.ok(Object.is(startsBusyness(starts), busyness({ kind: 'rhythm' }, notes)), `case ${c}`);
  });
  // The busiest of a Busy slot's chord rhythms, handed on with the notes its judgement would give.
  const rhythms = Array.from({ length: 40 }, (_, i) => makeRhythm({ density: 0.5, sync: 0.7 }, 500 + i));
  const make = (i) => clone(rhythms[i % rhythms.length]);
  for (const k of [0, 3, 8]) {
    const g = calmMake(make, cf, 1)(k);
    const b = Array.from({ length: 8 }, (_, j) => {
      const j2 = judgeIdea(make(subCandidateIndex(k, j)), cf);
      return busyness(j2.part, j2.notes);
    });
    assert.deepEqual(g, make(subCandidateIndex(k, b.indexOf(Math.max(...b)))), `slot ${k}`);
    assert.deepEqual(judgeIdea(g, cf), judgeIdea(clone(g), cf), `slot ${k}`);
  }
  // A voice-led or Arp + Chords idea's notes come from realizeIdea alone.
  assert.equal(realizedStartsOf([{ t: 0, off: 0, bar: 0, vl: 1 }], cf), null);
  assert.equal(realizedStartsOf([{ t: 0, off: 0, bar: 0, mx: 0 }], cf), null);
});

test('traits of the balanced pick: the same counted by sixteenth bits or by sets, over a seeded table', () => {
  // The traits as written: each bar's set of sixteenths and its pitches.
  const want = (notes) => {
    const used = [];
    for (let b = 0; b < 8; b++) {
      const list = notes.filter((n) => Math.max(0, Math.min(7, Math.floor(n.tick / 1920))) === b);
      if (list.length) used.push({ list, set: new Set(list.map((n) => Math.floor((n.tick - b * 1920) / 120 + 0.5))) });
    }
    const key = (u) => [...u.set].sort((x, y) => x - y).join(',');
    const pitches = used.map((u) => u.list.map((n) => n.pitch));
    const pairs = pitches.reduce((s, p) => s + Math.max(0, p.length - 1), 0);
    const same = pitches.reduce((s, p) => s + p.filter((x, j) => j > 0 && x === p[j - 1]).length, 0);
    const onsets = used.reduce((s, u) => s + u.set.size, 0);
    const nb = used.length;
    return {
      on: nb ? onsets / nb : 0,
      off: onsets ? used.reduce((s, u) => s + [...u.set].filter((x) => x % 2 !== 0).length, 0) / onsets : 0,
      r1: nb ? used.filter((u) => Math.min(...u.set) !== 0).length / nb : 0,
      span: nb ? pitches.reduce((s, p) => s + Math.max(...p) - Math.min(...p), 0) / nb : 0,
      rep: pairs ? same / pairs : 0,
      stay: nb > 1 ? used.filter((u, i) => i > 0 && key(u) === key(used[i - 1])).length / (nb - 1) : 1,
    };
  };
  const r = rng(17);
  for (let c = 0; c < 400; c++) {
    // Ticks on and off the grid, before the loop and past it; a few pitches that are no whole numbers.
    const notes = Array.from({ length: Math.floor(r() * 40) }, () => ({
      tick: [Math.floor(r() * 15360), -130, 16000, 1920 * Math.floor(r() * 8), 1920 * Math.floor(r() * 8) + 240 * Math.floor(r() * 8), 1905][Math.floor(r() * (c % 5 ? 5 : 6))],
      pitch: [60 + Math.floor(r() * 4), NaN, '61', 60.5][c % 7 === 3 ? Math.floor(r() * 4) : 0],
    }));
    if (c % 4 === 0) {
      // One bar's sixteenths again in every bar but a random one: bars that stay.
      const bar = Array.from({ length: 1 + Math.floor(r() * 5) }, () => 120 * Math.floor(r() * 16));
      const other = Math.floor(r() * 8);
      notes.length = 0;
      for (let b = 0; b < 8; b++) {
        for (const at of b === other ? bar.slice(1) : bar) notes.push({ tick: b * 1920 + at, pitch: c % 8 === 0 ? '61' : 60 });
      }
    }
    if (c % 2) notes.sort((a, b) => a.tick - b.tick);
    const t = ideaTraits({}, notes);
    for (const [key, value] of Object.entries(want(notes))) assert.ok(Object.is(t[key], value), `case ${c}: ${key} ${t[key]} against ${value}`);
  }
});
