// Candidate checks and scores: the reject rules, the three scores and the
// measures they are built from.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { makeGenome, render, candidateSeed, resetSeedCounter, CHAR_NAMES, rng } from '../src/gen/index.js';
import { realize } from '../src/gen/realize.js';
import { mkChord } from '../src/gen/chords.js';
import { judgeChordFor } from '../src/gen/chordSources.js';
import { jac, band, onBeat, chordHolds } from '../src/gen/ideaMeasures.js';
import { ideaStats, ideaIssues } from '../src/gen/ideaStats.js';
import { ideaScore } from '../src/gen/ideaScore.js';
import { melodyScore } from '../src/gen/melodyScore.js';
import { grooveScore } from '../src/gen/grooveScore.js';
import { patternScore } from '../src/gen/patternScore.js';

const golden = (name) =>
  JSON.parse(readFileSync(fileURLToPath(new URL(`./golden/${name}.json`, import.meta.url)), 'utf8')).genome;
const C = mkChord(0, '');
const cOnly = () => C;
const note = (tick, pitch, extra = {}) => ({ tick, dur: 200, pitch, vel: 90, pass: 0, ghost: false, ant: false, bar: Math.floor(tick / 1920), ...extra });

test('measures: jac, band, beats and chord membership', () => {
  const cases = [
    [jac(new Set(), new Set()), 1],
    [jac(new Set([1, 2]), new Set([2, 3])), 1 / 3],
    [jac(new Set([1]), new Set()), 0],
    [band(5, 3, 7, 2), 1],
    [band(8, 3, 7, 2), 0.5],
    [band(1, 3, 7, 4), 0.5],
    [band(20, 3, 7, 2), 0],
    [band(NaN, 0, 1, 1), 0],
  ];
  for (const [got, want] of cases) assert.ok(Math.abs(got - want) < 1e-12, `${got} != ${want}`);
  for (const [tick, want] of [[0, true], [40, true], [41, false], [439, false], [440, true], [960, true], [240, false]]) {
    assert.equal(onBeat(tick), want, `tick ${tick}`);
  }
  assert.equal(chordHolds(C, 76), true); // E5 over C major
  assert.equal(chordHolds(C, 62), false);
  assert.equal(chordHolds(null, 60), false);
});

// Real candidates of every Character over the reference chords, and the
// stored classic cells: every score and every part stays within [0, 1].
function realIdeas() {
  resetSeedCounter();
  const cf = judgeChordFor(null);
  const out = [];
  for (let i = 0; i < 60; i++) {
    const g = makeGenome({ char: CHAR_NAMES[i % 5], energy: (i % 7) / 6, surprise: (i % 5) / 4, human: 0.5, range: 1 + (i % 4), rate: 'auto' }, candidateSeed(99, i));
    out.push(g);
  }
  out.push(golden('classic-broken-phased'), golden('classic-pulse-simple-capped'));
  return out.map((g) => {
    const events = render(g);
    return { g, events, notes: realize(events, cf, g.range), cf };
  });
}

function randomNotes(r, n) {
  const notes = [];
  for (let i = 0; i < n; i++) notes.push(note(Math.floor(r() * 15000), 36 + Math.floor(r() * 60), { dur: 10 + Math.floor(r() * 900), vel: 1 + Math.floor(r() * 126), ghost: r() < 0.2 }));
  return notes.sort((a, b) => a.tick - b.tick);
}

test('every score and part lies within [0, 1]', () => {
  const inUnit = (res, what) => {
    assert.ok(res.score >= 0 && res.score <= 1, `${what}: score ${res.score}`);
    for (const [k, v] of Object.entries(res.parts)) assert.ok(v >= 0 && v <= 1, `${what}: ${k} = ${v}`);
  };
  for (const { g, notes, cf } of realIdeas()) inUnit(ideaScore(g, notes, cf), g.name);
  const r = rng(7);
  const kinds = [
    { char: 'Wild', sq: { pat: 'up' }, stepT: 80, energy: 1 },
    { char: 'Flow', stepT: 240, energy: 0 },
    { hook: true, hk: { form: 'riff', end: 'loop' }, char: 'Bounce', stepT: 120 },
    { kind: 'rhythm', style: 'Gate', stepT: 160 },
    { kind: 'rhythm', style: 'Other', stepT: 120 },
  ];
  for (let i = 0; i < 200; i++) {
    const g = kinds[i % kinds.length];
    inUnit(ideaScore(g, randomNotes(r, 1 + (i % 90)), cOnly), JSON.stringify(g));
  }
});

test('fewer than 4 notes is always repetitive; short patterns score 0; empty chord rhythms score 0', () => {
  for (const g of [{ sq: { pat: 'up' } }, { char: 'Pulse' }, { hook: true }, { kind: 'rhythm', style: 'Stabs' }]) {
    const notes = [note(0, 60), note(480, 64), note(960, 67)];
    assert.deepEqual(ideaIssues(g, ideaStats(g, notes, [])), ['repetitive'], JSON.stringify(g));
  }
  const seven = [0, 1, 2, 3, 4, 5, 6].map((i) => note(i * 1920, 60 + (i % 3) * 4));
  assert.equal(patternScore({ sq: { pat: 'up' }, stepT: 120 }, seven, cOnly).score, 0);
  assert.deepEqual(grooveScore({ kind: 'rhythm', style: 'Stabs' }, []), { score: 0, parts: {}, issues: ['repetitive'] });
});

// Two bars of events that differ, so a pattern is not repetitive by its bars.
const twoShapes = [{ t: 0, bar: 0, k: 0, oct: 0, pass: 0 }, { t: 1920, bar: 1, k: 1, oct: 0, pass: 0 }];

test('arp patterns: only a leap above 24 semitones is jumpy', () => {
  const pattern = { sq: { pat: 'up' }, char: 'Pulse', stepT: 120, energy: 0.5 };
  // Leaps of 12 twice in one direction, again and again, never above 24.
  const climbing = [];
  for (let i = 0; i < 32; i++) climbing.push(note(i * 480, [48, 60, 72, 60][i % 4]));
  assert.deepEqual(ideaIssues(pattern, ideaStats(pattern, climbing, twoShapes)), []);
  const wide = climbing.map((n, i) => (i === 9 ? { ...n, pitch: 100 } : n));
  assert.deepEqual(ideaIssues(pattern, ideaStats(pattern, wide, twoShapes)), ['jumpy']);
});

test('classic ideas: leap pairs are jumpy, with twice the room for Wild', () => {
  const shapes = [0, 1, 2, 3, 4, 5].map((b) => ({ t: b * 1920 + b * 120, bar: b, k: b, oct: 0, pass: 0 }));
  // 50 notes stepping, with three places of two 8-semitone leaps upward: 3 / 50 = 0.06.
  const pitches = [];
  for (let i = 0; i < 50; i++) pitches.push(60 + (i % 2) * 2);
  for (const at of [10, 25, 40]) {
    pitches[at + 1] = pitches[at] + 8;
    pitches[at + 2] = pitches[at] + 16;
  }
  const line = pitches.map((p, i) => note(i * 300, p));
  const s = ideaStats({ char: 'Pulse' }, line, shapes);
  assert.equal(s.leapPairs, 3);
  for (const [char, jumpy] of [['Pulse', true], ['Broken', true], ['Wild', false]]) {
    const g = { char, energy: 0.5, stepT: 120 };
    assert.equal(ideaIssues(g, ideaStats(g, line, shapes)).includes('jumpy'), jumpy, char);
  }
});

test('classic ideas: busy by Character and Energy, weak endings, first reason first', () => {
  const shapes = [0, 1, 2, 3, 4, 5].map((b) => ({ t: b * 1920 + b * 120, bar: b, k: b, oct: 0, pass: 0 }));
  // 120 notes on a 16th grid fill 120 / 128 of it.
  const dense = [];
  for (let i = 0; i < 120; i++) dense.push(note(i * 120 + 7, 60 + [0, 2, 4, 5, 7][i % 5], { dur: 100 }));
  const cases = [
    ['Pulse', 1, false], // 0.9375 <= 0.95 x 1.15 + 0.04
    ['Flow', 1, false], // 0.9375 <= 0.8 x 1.15 + 0.04 = 0.96
    ['Flow', 0, true], // > 0.8 x 0.85 + 0.04 = 0.72
    ['Broken', 1, true],
    ['Unknown', 0, true], // > 0.9 x 0.85 + 0.04
    ['Unknown', 0.5, false], // <= 0.9 x 1 + 0.04
  ];
  for (const [char, energy, busy] of cases) {
    const g = { char, energy, stepT: 120 };
    assert.equal(ideaIssues(g, ideaStats(g, dense, shapes)).includes('busy'), busy, `${char} ${energy}`);
  }
  // Both phrase endings a ghost: "ending"; one of them sound: not.
  const g = { char: 'Pulse', energy: 0.5, stepT: 120 };
  const line = [];
  for (let i = 0; i < 32; i++) line.push(note(i * 480, 60 + [0, 4, 7, 4][i % 4]));
  const ghostAt = (list, ticks) => list.map((n) => (ticks.includes(n.tick) ? { ...n, ghost: true } : n));
  const bothWeak = ghostAt(line, [3 * 1920 + 1440, 7 * 1920 + 1440]);
  assert.deepEqual(ideaStats(g, bothWeak, shapes).weakEnds, [true, true]);
  assert.deepEqual(ideaIssues(g, ideaStats(g, bothWeak, shapes)), ['ending']);
  assert.deepEqual(ideaIssues(g, ideaStats(g, ghostAt(line, [7 * 1920 + 1440]), shapes)), []);
  // The other weak endings, on the last note of bar 4: a passing note, a leap of more than an octave
  // from the note before it (also across the bar line), a short off-eighth note for Flow alone.
  const end = 3 * 1920 + 1440;
  const endWith = (extra, list = line) => list.map((n) => (n.tick === end ? { ...n, ...extra } : n));
  const alone = line.filter((n) => n.tick < 3 * 1920 || n.tick >= 4 * 1920);
  const leapOver = [...alone.filter((n) => n.tick < 3 * 1920), note(3 * 1920 + 60, 80), ...alone.filter((n) => n.tick >= 4 * 1920)];
  for (const [name, list, char, weak] of [
    ['passing', endWith({ pass: 1 }), 'Pulse', true],
    ['leap of 13', endWith({ pitch: 67 + 13 }), 'Pulse', true],
    ['leap of 12', endWith({ pitch: 67 + 12 }), 'Pulse', false],
    ['leap into a lone note', leapOver, 'Pulse', true],
    ['short off the eighths', endWith({ tick: end + 100, dur: 80 }), 'Flow', true],
    ['short off the eighths, Pulse', endWith({ tick: end + 100, dur: 80 }), 'Pulse', false],
  ]) {
    assert.equal(ideaStats({ ...g, char }, list, shapes).weakEnds[0], weak, name);
  }
  // Few bars alike and only two pitches: repetitive, listed after busy.
  const two = dense.map((n, i) => ({ ...n, pitch: 60 + (i % 2) * 7 }));
  assert.deepEqual(ideaIssues({ char: 'Broken', energy: 0, stepT: 120 }, ideaStats(g, two, shapes.slice(0, 2))), ['busy', 'repetitive']);
});

test('melody harmony: chord tones count 1, a step into a chord tone 0.8', () => {
  const g = { char: 'Pulse', stepT: 120 };
  // On every beat: D (no chord tone of C) then, half the time, a step to C.
  const line = [];
  for (let b = 0; b < 32; b++) {
    line.push(note(b * 480, 62, { dur: 100 }));
    line.push(note(b * 480 + 240, b % 2 ? 60 : 66, { dur: 100 }));
  }
  // Beats: 16 steps into a chord tone (0.8) and 16 plain misses (0): share 0.4.
  const h = melodyScore(g, line, cOnly).parts.harmony;
  assert.ok(Math.abs(h - (1 - 0.3 / 0.35)) < 1e-9, String(h));
  const allHeld = line.map((n) => (n.tick % 480 === 0 ? { ...n, pitch: 64 } : n));
  assert.equal(melodyScore(g, allHeld, cOnly).parts.harmony, 1);
});

test('chord rhythms: muddy low voicings and too many hits are issues', () => {
  const hitsAt = (perBar, pitches) => {
    const notes = [];
    for (let b = 0; b < 8; b++) {
      for (let h = 0; h < perBar; h++) {
        const t = b * 1920 + Math.floor((h * 1920) / perBar);
        for (const p of pitches) notes.push(note(t, p, { dur: 60, vel: 70 + (h % 3) * 20 }));
      }
    }
    return notes;
  };
  const stabs = { kind: 'rhythm', style: 'Stabs', stepT: 120 };
  const clean = grooveScore(stabs, hitsAt(4, [48, 55, 64, 67]));
  assert.deepEqual(clean.issues, []);
  assert.equal(clean.parts.clean, 1);
  const mud = grooveScore(stabs, hitsAt(4, [40, 43, 60]));
  assert.equal(mud.parts.clean, 0);
  assert.deepEqual(mud.issues, ['muddy']);
  // Keys: at most 4 x 1.4 + 1 = 6.6 hits a bar.
  assert.deepEqual(grooveScore({ kind: 'rhythm', style: 'Keys', stepT: 120 }, hitsAt(8, [60, 64, 67])).issues, ['busy']);
  assert.deepEqual(grooveScore({ kind: 'rhythm', style: 'Keys', stepT: 120 }, hitsAt(6, [60, 64, 67])).issues, []);
  // The groove's issues are a chord rhythm's reject reasons.
  assert.deepEqual(ideaIssues(stabs, ideaStats(stabs, hitsAt(4, [40, 43, 60]), [])), ['muddy']);
});

test('arp pattern score: a steady groove over chord tones beats a scattered one', () => {
  const g = { sq: { pat: 'up' }, char: 'Pulse', stepT: 120, energy: 0.5 };
  const tight = [];
  const loose = [];
  const r = rng(3);
  for (let b = 0; b < 8; b++) {
    for (let s = 0; s < 16; s += 2) {
      tight.push(note(b * 1920 + s * 120, [60, 64, 67, 72][(s / 2) % 4], { vel: s % 4 ? 80 : 105 }));
      loose.push(note(b * 1920 + Math.floor(r() * 16) * 120, 40 + Math.floor(r() * 50), { vel: 90 }));
    }
  }
  loose.sort((a, b) => a.tick - b.tick);
  const a = patternScore(g, tight, cOnly);
  const b = patternScore(g, loose, cOnly);
  assert.equal(a.parts.groove, 1);
  assert.equal(a.parts.chords, 1);
  assert.equal(a.parts.lead, 1);
  assert.ok(a.score > b.score + 0.2, `${a.score} vs ${b.score}`);
});

test('arp pattern score: its parts equal the measures as written, over a seeded table', () => {
  // The measures as written: onset sets and direction texts per bar, means and spreads over lists.
  const mean = (l) => (l.length ? l.reduce((s, x) => s + x, 0) / l.length : 0);
  const spread = (l) => (l.length < 2 ? 0 : Math.sqrt(l.reduce((s, x) => s + (x - mean(l)) * (x - mean(l)), 0) / l.length));
  const want = (g, notes) => {
    const bars = Array.from({ length: 8 }, (_, b) => notes.filter((n) => Math.min(7, Math.floor(n.tick / 1920)) === b));
    const pos = (n) => Math.floor((n.tick - Math.min(7, Math.floor(n.tick / 1920)) * 1920) / g.stepT + 0.5);
    const sets = bars.map((l) => new Set(l.map(pos)));
    let hold = 0;
    for (let b = 1; b < 8; b++) hold += jac(sets[0], sets[b]);
    const sigs = bars.map((l, b) => `${[...sets[b]].sort((x, y) => x - y).join(',')}|${l.slice(1).map((n, i) => Math.sign(n.pitch - l[i].pitch)).join('')}`);
    const means = bars.filter((l) => l.length).map((l) => mean(l.map((n) => n.pitch)));
    const iv = notes.slice(1).map((n, i) => Math.abs(n.pitch - notes[i].pitch));
    return {
      groove: band(hold / 7, 0.6, 1, 0.35),
      variety: band(new Set(sigs).size, 2, 5, 2),
      register: band(Math.max(...means) - Math.min(...means), 0, 5, 5),
      motion: band(mean(iv), 1.5, 7, 4),
      leaps: band(iv.filter((x) => x > 7).length / iv.length, 0, 0.2, 0.2),
      accents: band(spread(notes.filter((n) => !n.ghost).map((n) => n.vel)), 5, 20, 6),
    };
  };
  const r = rng(29);
  for (let i = 0; i < 300; i++) {
    const g = { sq: { pat: 'up' }, char: 'Flow', stepT: [120, 80, 160][i % 3], energy: 0.5 };
    // Few positions and pitches, so bars often share their onsets and differ only in their moves.
    const notes = [];
    for (let b = 0; b < 8; b++) {
      const base = i % 5 === 0 ? 0 : Math.floor(r() * 3);
      for (let s = 0, n = 2 + Math.floor(r() * 5); s < n; s++) {
        const tick = b * 1920 + ((base + s * 4) % 16) * 120 + (r() < 0.2 ? 30 : 0);
        // Velocity spreads below, inside and above the accents band; ghosts quiet.
        const ghost = r() < 0.15;
        const vel = ghost ? 30 + Math.floor(r() * 10) : 90 + Math.floor((r() - 0.5) * [10, 30, 50, 90][i % 4]);
        notes.push(note(tick, 60 + Math.floor(r() * 3) * (r() < 0.1 ? 9 : 2), { vel, ghost }));
      }
    }
    notes.sort((a, b) => a.tick - b.tick);
    const { parts } = patternScore(g, notes, cOnly);
    for (const [key, value] of Object.entries(want(g, notes))) assert.equal(parts[key], value, `case ${i}: ${key}`);
  }
});
