import { test } from 'node:test';
import assert from 'node:assert/strict';

import { TRI_REF, triPitch, pitchFor, scaleStep, realize, finishNotes } from '../src/gen/realize.js';
import { parseChord, mkChord } from '../src/gen/chords.js';
import { slotNotes, cardEv, invalidateNotes, invalidateCard } from '../src/gen/cardNotes.js';
import { makeGenome } from '../src/gen/newIdea.js';
import { render } from '../src/gen/render.js';

const C = parseChord('C');
const ev = (fields) => ({ t: 0, off: 0, dur: 100, k: 0, oct: 0, vel: 100, pass: 0, bar: 0, ...fields });
const pitches = (notes) => notes.map((n) => n.pitch);

test('counted tones count up from G3', () => {
  assert.equal(TRI_REF, 55);
  const cases = [
    // chord, k, m, pitch
    [C, 0, 3, 55], [C, 1, 3, 60], [C, 3, 3, 67], [parseChord('Am'), 0, 3, 57],
    [C, -4, 3, 55], [C, NaN, 3, 55], [C, 'x', 3, 55],
    [parseChord('Cmaj7'), 1, 4, 59], [parseChord('Cmaj7'), 1, 3, 60],
    // Past the top of the scan (B8) the count falls back to G3, as in the processor.
    [C, 500, 3, 55], [C, 15, 3, 115], [C, 16, 3, 55],
  ];
  for (const [chord, k, m, p] of cases) assert.equal(triPitch(k, chord, m), p, `${chord.name} k ${k} m ${m}`);
});

test('stacked tones: wrapping by the range, negative indices, resolving steps', () => {
  const cases = [
    // event, chord, range, pitch
    [ev({ k: 7 }), C, 2, 52], // 3 tones x range 2: k 7 plays as k 1 (E3)
    [ev({ k: -1 }), C, 2, 67], // k -1 plays as k 5 (G4)
    [ev({ k: 3, resolve: 1 }), parseChord('Cmaj9'), 2, 55], // a resolving step lands on the fifth
    [ev({ k: 3 }), parseChord('Cmaj9'), 2, 59],
    [ev({ k: 0, oct: -1 }), parseChord('A'), 1, 45],
    [ev({ k: 4 }), C, 0, 52], // a range below 1 counts as 1
    [ev({ k: 4 }), C, 9, 64], // above 4 as 4
    [ev({ k: 1.9, oct: 0.7 }), C, 2, 52], // fractional fields truncate, as the processor reads them
    [ev({ k: 1, tri: 1 }), C, 2, 60],
    [ev({ k: 1, tri: 2 }), parseChord('C7'), 1, 58], // the seventh counts in four-tone counting
    [ev({ k: 1, tri: 1 }), parseChord('C7'), 1, 60],
    [ev({ k: 4, tri: 2 }), C, 2, 72], // four-tone counting of a triad counts its three tones
  ];
  for (const [e, chord, range, p] of cases) assert.equal(pitchFor(e, chord, range), p, JSON.stringify(e));
});

test('passing steps use the passing set, else the chord scale', () => {
  assert.equal(scaleStep(60, -1, C), 59);
  assert.equal(scaleStep(60, 1, C), 62);
  const onlyTriad = { ...C, passPcs: [0, 4, 7] };
  assert.equal(scaleStep(60, -1, onlyTriad), 59, 'nothing within 4 semitones: one semitone');
  assert.equal(scaleStep(60, 1, onlyTriad), 64);
  assert.equal(scaleStep(60, 1, { ...C, passPcs: [] }), 62, 'an empty passing set means the scale');
  assert.equal(pitchFor(ev({ k: 3, pass: -1 }), C, 2), 59);
});

test('octave fitting: the register follows the carried pitch, locked bars stay', () => {
  const low = (bar, extra = {}) => [ev({ bar, t: bar * 1920, k: -3, oct: -2, ...extra })];
  // k -3 over C range 1 = k 0 (48), oct -2 -> 24 ... lowest below 36: moves up an octave.
  assert.deepEqual(pitches(realize(low(0), () => C, 1)), [36]);
  assert.deepEqual(pitches(realize(low(0, { fix: 1 }), () => C, 1)), [24]);
  assert.deepEqual(pitches(realize(low(0, { tri: 1, k: 0, oct: -3 }), () => C, 1)), [24], 'clamped, never shifted');
  // Two bars: the second (72) moves down an octave, close to the first bar's last pitch (55).
  const evs = [ev({ k: 0 }), ev({ k: 2, t: 480 }), ev({ bar: 1, t: 1920, k: 0, oct: 2 })];
  assert.deepEqual(pitches(realize(evs, () => C, 1)), [48, 55, 60]);
  // A bar spanning 30..46 with nothing carried moves up (costs 40, 47.8, 7.8).
  const span = [ev({ k: 0, oct: -2 }), ev({ k: 1, oct: -1, t: 10 })];
  assert.deepEqual(pitches(realize(span, () => mkChord(6, ''), 1)), [42, 58]);
});

test('same-pitch overlaps and the loop end', () => {
  const notes = realize([ev({ dur: 480 }), ev({ t: 240, dur: 480 })], () => C, 2);
  assert.deepEqual(notes.map((n) => [n.tick, n.dur]), [[0, 235], [240, 480]]);
  const end = realize([ev({ bar: 7, t: 15355, dur: 200 }), ev({ bar: 7, t: 15000, dur: 1000, k: 1 })], () => C, 2);
  assert.deepEqual(end.map((n) => [n.tick, n.dur]), [[15000, 360], [15350, 10]]);
  assert.deepEqual(finishNotes([{ tick: 0, dur: 30, pitch: 60 }, { tick: 10, dur: 5, pitch: 60 }])
    .map((n) => n.dur), [20, 10]);
});

test('chords per bar and tick; an anticipation sounds over the next bar', () => {
  const prog = [parseChord('C'), parseChord('F'), parseChord('G'), parseChord('Am')];
  const byBar = (b) => prog[b % 4];
  const evs = [ev({ bar: 0 }), ev({ bar: 1, t: 1920 }), ev({ bar: 7, t: 15000, ant: 1 }), ev({ bar: 3, t: 5760, ant: 1 })];
  const notes = realize(evs, byBar, 2);
  // bar 0 C (48); bar 1 F (53); bar 3 anticipates bar 4 (C, 48; carried near 53 keeps it);
  // bar 7 anticipates bar 0 (C).
  assert.deepEqual(notes.map((n) => [n.bar, n.pitch % 12]), [[0, 0], [1, 5], [3, 0], [7, 0]]);
  assert.ok(notes.every((n) => 'pass' in n && 'ghost' in n && 'ant' in n));

  // A captured chord change inside a bar changes the chord at that tick.
  const atTick = (b, t) => (t >= 960 ? prog[1] : prog[0]);
  assert.deepEqual(realize([ev({}), ev({ t: 960 })], atTick, 2).map((n) => n.pitch % 12), [0, 5]);
  // A bar without a chord is skipped and the carried pitch stays.
  assert.deepEqual(realize([ev({}), ev({ bar: 1, t: 1920 })], (b) => (b === 0 ? null : C), 2).map((n) => n.bar), [1]);
});

test('fractional events are read as the processor reads the row', () => {
  const whole = realize([ev({ t: 100, off: -3, dur: 200, vel: 90 })], () => C, 2);
  const frac = realize([ev({ t: 100.7, off: -3.9, dur: 200.99, vel: 90.5, bar: 0.4 })], () => C, 2);
  assert.deepEqual(frac, whole);
});

test('the card cache: events follow the genome and speed, notes follow the chords', () => {
  invalidateCard();
  const g = makeGenome({ char: 'flow', energy: 0.5, range: 2 }, 1234);
  let calls = 0;
  const chordFor = () => {
    calls++;
    return C;
  };
  const first = slotNotes(0, g, { chordFor });
  assert.deepEqual(first.ev, render(g));
  assert.ok(first.notes.length > 0);
  const made = calls;
  assert.equal(slotNotes(0, g, { chordFor }).notes, first.notes, 'cached');
  assert.equal(calls, made);

  invalidateNotes();
  const again = slotNotes(0, g, { chordFor: () => mkChord(2, 'm') });
  assert.equal(again.ev, first.ev, 'events kept when only the chords change');
  assert.notDeepEqual(again.notes, first.notes);

  const faster = slotNotes(0, g, { speed: 2, chordFor });
  assert.deepEqual(faster.ev, cardEv(g, { speed: 2 }));
  assert.notDeepEqual(faster.ev, first.ev);

  const keyed = slotNotes(1, g, { chordFor, chordKey: 'C' });
  assert.notEqual(slotNotes(1, g, { chordFor, chordKey: 'Dm' }).notes, keyed.notes);
  const edited = cardEv(g, { applyEd: (events) => events.slice(1) });
  assert.equal(edited.length, render(g).length - 1);
});

test('a chord source that gives each bar one chord realises exactly as one asked at every tick', async () => {
  const { judgeChordFor } = await import('../src/gen/chordSources.js');
  const { realizeIdea } = await import('../src/gen/realizeLayer.js');
  const sources = [
    judgeChordFor(undefined),
    judgeChordFor({ src: 'prog', prog: ['Dm9', 'G13', 'Cmaj7/E', 'A7b9', 'F#m7b5', 'B', 'Esus4', 'Bbadd9'], keyOv: 3 }),
    judgeChordFor({ src: 'live', liveChord: parseChord('Ebm7') }),
  ];
  // Reversed inside each bar, the notes come out of order and must be sorted.
  const reversedInBars = (evs) => evs.map((e, i) => [e, i]).sort((a, b) => a[0].bar - b[0].bar || b[1] - a[1]).map(([e]) => e);
  let ants = 0;
  for (let seed = 1; seed <= 48; seed++) {
    const st = { char: ['Pulse', 'Flow', 'Wild', 'Broken', 'Bounce'][seed % 5], range: 1 + (seed % 4), energy: (seed % 7) / 6, surprise: (seed % 5) / 4, rate: ['auto', '80', '120', '160', '240', 'shuffle'][seed % 6], seq: seed % 3 !== 0 };
    const g = { ...makeGenome(st, seed), ...(seed % 2 ? { vl: 1 } : {}) };
    const rendered = render(g);
    ants += rendered.filter((e) => e.ant).length;
    const lists = [rendered, reversedInBars(rendered), rendered.map((e, i) => (i % 3 ? e : { ...e, tri: 0, resolve: 1, pass: i % 2 ? 1 : -1 }))];
    for (const chordFor of sources) {
      const askEveryTick = (bar, tick) => chordFor(bar, tick);
      for (const [i, evs] of lists.entries()) {
        const fast = realizeIdea(evs, chordFor, g.range);
        assert.deepEqual(fast, realizeIdea(evs, askEveryTick, g.range), `seed ${seed} list ${i}`);
        for (let j = 1; j < fast.length; j++) assert.ok(fast[j - 1].tick <= fast[j].tick, `seed ${seed} list ${i}: in order of tick`);
      }
    }
  }
  assert.ok(ants > 0, 'anticipations are among the events');
});

test('flags read as whole numbers, as the processor reads the row', () => {
  // A flag is set when the field, read as a number and truncated, is not 0.
  const values = [true, false, undefined, null, 1, 0, -1, 0.5, 1.5, -0.5, '1', '0', ' 2 ', 'x', '', NaN, Infinity, [], [1], {}];
  const chordAt = () => parseChord('Cmaj9');
  for (const x of values) {
    const set = Number.isFinite(Math.trunc(Number(x))) && Math.trunc(Number(x)) !== 0;
    const as = (v) => realize([ev({ k: 3, resolve: v }), ev({ t: 400, k: 3, fix: v, oct: 3 })], chordAt, 2);
    assert.deepEqual(as(x), as(set ? 1 : 0), `flag ${String(x)}`);
  }
});

test('the quick wrap of a tone index is the modulo', async () => {
  const { wrap } = await import('../src/gen/realize.js');
  const { mod } = await import('../src/gen/math.js');
  const xs = [-0, 0, 1, 2, 3, 5, 7, 11, 12, 13, 15, 16, 17, -1, -3, -12, -13, 0.5, -0.5, 2.75, 0.1, 1.3, 1e9, -1e9, 2 ** 31, -(2 ** 31), 2 ** 31 - 1, NaN, Infinity, -Infinity];
  for (const m of [1, 2, 3, 4, 6, 8, 9, 12, 16]) for (const x of xs) assert.ok(Object.is(wrap(x, m), mod(x, m)), `wrap(${Object.is(x, -0) ? '-0' : x}, ${m})`);
});
