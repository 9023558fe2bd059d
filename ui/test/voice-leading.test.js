// The page's voice leading on its own: colour sets, resolving steps, the
// memory of voiced chords, the first chord, the realisation layer every card
// goes through, and the live voicing (the processor's report, or the
// browser's own state). The parity suite checks the same rules against the
// processor's table; these cases name the musical rules one by one.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import { mkChord, parseChord } from '../src/gen/chords.js';
import { maskSet } from '../src/gen/keys.js';
import { realize } from '../src/gen/realize.js';
import {
  vlSet, vlSet4, vlPitch, vlStep, vlFresh, vlCopy, vlChoose, vlRefOf, vlRealize, vlWord, VL_MEM,
} from '../src/gen/voiceLeading.js';
import { realizeIdea } from '../src/gen/realizeLayer.js';
import { vlLiveState, vlLiveMove, vlLiveReset, VL_LIVE } from '../src/gen/liveVoicing.js';
import { realizeCard, cardPlay } from '../src/cardPlay.js';
import { invalidateCard } from '../src/gen/cardNotes.js';
import { decodeVl } from '../src/status.js';

const ev = (t, k, more = {}) => ({ t, off: 0, dur: 200, k, oct: 0, vel: 100, bar: Math.floor(t / 1920), vl: 1, ...more });
const ref = [ev(0, 0), ev(240, 1), ev(480, 2), ev(720, 3)];
const chord = (text) => parseChord(text);

test('colour sets: the tones a counted step counts under voice leading', () => {
  // Pitch classes: C 0, D 2, Eb 3, E 4, F 5, Gb 6, G 7, A 9, Bb 10.
  const cases = [
    ['Am7', [9, 0, 7], [9, 0, 7, 4]],
    ['C9', [4, 10, 2], [4, 10, 2, 0]],
    ['C69', [4, 9, 2], [4, 9, 2, 0]],
    ['Cadd9', [4, 7, 2], [4, 7, 2, 0]],
    ['C7sus4', [0, 5, 10], [0, 5, 10, 7]],
    ['C', [0, 4, 7], [0, 4, 7]],
    // As the processor branches: a third and an altered fifth without a seventh fall back to the first three tones.
    ['Cdim7', [0, 3, 6], [0, 3, 6, 9]],
    ['Csus2', [0, 2, 7], [0, 2, 7]],
  ];
  for (const [text, set, set4] of cases) {
    const c = chord(text);
    assert.ok(c && c.tones, text);
    assert.deepEqual(vlSet(c), set, `vlSet ${text}`);
    assert.deepEqual(vlSet4(c), set4, `vlSet4 ${text}`);
  }
});

test('a resolving step over Cmaj9 lands on one of the chord\'s own first three tones', () => {
  const c = chord('Cmaj9'); // voiced ladder C E B D: the fifth is left out
  const cases = [
    { k: 3, plain: 62, resolved: 60 }, // D walks down to C
    { k: 2, plain: 59, resolved: 55 }, // B walks down to G, a chord tone the ladder left out
    { k: 1, plain: 52, resolved: 52 }, // E stays
  ];
  for (const { k, plain, resolved } of cases) {
    assert.equal(vlPitch(ev(0, k), c, 2, 0, 0), plain, `k ${k}`);
    assert.equal(vlPitch(ev(0, k, { resolve: 1 }), c, 2, 0, 0), resolved, `k ${k} resolving`);
  }
});

// Sixteen chords after C and Am7, none of them Am7.
const others = [];
for (let root = 1; others.length < 18; root++) {
  for (const q of ['', 'm', '7', 'maj7', 'm7', '6', 'm6', 'sus4', 'sus2', 'dim', 'aug', '9', 'm9', 'add9', 'maj9', '7sus4']) {
    others.push(mkChord(root, q));
  }
}
const between = others.slice(2, 18);

test('a chord voiced within the last 16 comes back in the same voicing; after 16 others it is chosen again', () => {
  const s = vlFresh();
  vlStep(s, chord('C'), ref, 2);
  vlStep(s, chord('Am7'), ref, 2);
  const first = [s.r, s.o];

  const after15 = vlCopy(s);
  for (const c of between.slice(0, 15)) vlStep(after15, c, ref, 2);
  const before15 = vlCopy(after15);
  vlStep(after15, chord('Am7'), ref, 2);
  assert.deepEqual([after15.r, after15.o], first, 'remembered after 15 others');
  assert.deepEqual(after15.mem, before15.mem, 'a remembered chord is not remembered again');

  const after16 = vlCopy(s);
  for (const c of between) vlStep(after16, c, ref, 2);
  assert.equal(after16.mem.length, VL_MEM);
  const fresh = vlChoose(ref, after16.pc, after16.r, after16.o, chord('Am7'), after16.hc, 2);
  vlStep(after16, chord('Am7'), ref, 2);
  assert.deepEqual([after16.r, after16.o], [fresh.r, fresh.o], 'chosen again from the chord before');
  assert.notDeepEqual([after16.r, after16.o], first, 'this progression moves it elsewhere');
});

test('the first chord is the home chord at turn 0, octave 0, unless that voicing leaves 36-96', () => {
  const cases = [
    { oct: 0, want: [0, 0] },
    { oct: -2, want: [0, 1] }, // C1-G1 at (0, 0): an octave up is in reach
    { oct: 3, want: [0, 0] }, // C6-C7: 96 is still inside
    { oct: 4, want: [0, -1] },
  ];
  for (const { oct, want } of cases) {
    const s = vlStep(vlFresh(), chord('C'), ref.map((e) => ({ ...e, oct })), 2);
    assert.equal(s.hc.name, 'C');
    assert.equal(s.pc.name, 'C');
    assert.deepEqual([s.r, s.o], want, `octave ${oct}`);
  }
});

test('the realisation layer: only voice-led ideas lead their voices, a fixed event keeps a chord rhythm plain', () => {
  const prog = ['C', 'Am7', 'Fmaj7', 'G7'].map(chord);
  const chordFor = (bar) => prog[bar % prog.length];
  const bars = (more) => [0, 1, 2, 3].flatMap((b) => ref.map((e) => ({ ...e, ...more, t: e.t + 1920 * b, bar: b })));

  const plain = bars({ vl: 0 });
  assert.deepEqual(realizeIdea(plain, chordFor, 2), realize(plain, chordFor, 2));

  const led = bars({});
  const notes = realizeIdea(led, chordFor, 2);
  assert.deepEqual(notes, vlRealize(led, chordFor, 2, vlFresh()));
  assert.notDeepEqual(notes.map((n) => n.pitch), realize(led, chordFor, 2).map((n) => n.pitch));

  const fixed = bars({ fix: 1 });
  assert.deepEqual(realizeIdea(fixed, chordFor, 2), realize(fixed, chordFor, 2));
});

test('an Arp + Chords card leads the voices of its arpeggio only', () => {
  const prog = ['C', 'Am7', 'Fmaj7', 'G7'].map(chord);
  const chordFor = (bar) => prog[bar % prog.length];
  const arp = [0, 1, 2, 3].flatMap((b) => ref.map((e) => ({ ...e, t: e.t + 1920 * b, bar: b, mx: 0, mrg: 2 })));
  const chords = [0, 1, 2, 3].map((b) => ({ ...ev(1920 * b, 0, { vl: 1 }), bar: b, dur: 960, mx: 1, mrg: 1 }));
  const notes = realizeCard([...arp, ...chords], chordFor, 2);
  const key = (n) => `${n.tick}:${n.pitch}`;
  const want = [...vlRealize(arp, chordFor, 2, vlFresh()), ...realize(chords, chordFor, 1)].map(key).sort();
  assert.deepEqual(notes.map(key).sort(), want);
});

const TABLE = JSON.parse(fs.readFileSync(new URL('../../tests/fixtures/arpcore-parity.json', import.meta.url), 'utf8'));
const ROW = ['t', 'off', 'dur', 'k', 'oct', 'vel', 'ghost', 'pass', 'resolve', 'ant', 'bar', 'tri', 'fix'];
const eventOf = (row) => ({ ...Object.fromEntries(ROW.map((f, i) => [f, row[i]])), vl: 1 });
const rows = (notes) => notes.map((n) => [n.tick, n.dur, n.pitch, n.vel]);
/** A core chord record as a page chord (a passing mask of 0 means the chord scale). */
function pageChord(c) {
  const out = { root: c.root, tones: c.tones.slice(), scale: c.scale.slice(), bass: null };
  if (c.passMask !== 0) out.passPcs = maskSet(c.passMask);
  return out;
}

test('over the live chord the page plays the voicing the processor reports, note for note', () => {
  let checked = 0;
  TABLE.voicing.forEach((c, i) => {
    const events = c.events.map(eventOf);
    c.steps.forEach((step, j) => {
      const liveChord = pageChord(step.chord);
      const state = vlLiveState({ plugin: true, vl: decodeVl(step.word), liveChord });
      const notes = realizeIdea(events, () => liveChord, c.range, state);
      assert.deepEqual(rows(notes), step.notes, `voicing case ${i}, step ${j}`);
      checked++;
    });
  });
  assert.ok(checked > 300);
});

test('without a valid report, or without a live chord, a card plays from a fresh state', () => {
  const c = chord('Am7');
  assert.deepEqual(vlLiveState({ plugin: true, vl: decodeVl(0), liveChord: c }), vlFresh());
  assert.deepEqual(vlLiveState({ plugin: true, vl: decodeVl(0x10200), liveChord: null }), vlFresh());
  const s = vlLiveState({ plugin: true, vl: decodeVl(0x10200), liveChord: c });
  assert.deepEqual([s.r, s.o, vlWord(s)], [2, -1, 0x10200]);
});

test('in a browser the page moves its own live voicing with each held chord, as the processor does', () => {
  TABLE.voicing.forEach((c, i) => {
    const events = c.events.map(eventOf);
    vlLiveReset();
    c.steps.forEach((step, j) => {
      const liveChord = pageChord(step.chord);
      vlLiveMove(events, liveChord, c.range);
      assert.deepEqual([VL_LIVE.r, VL_LIVE.o, vlWord(VL_LIVE)], [step.turn, step.octave, step.word], `case ${i}, step ${j}`);
      const notes = realizeIdea(events, () => liveChord, c.range, vlLiveState({ liveChord }));
      assert.deepEqual(rows(notes), step.notes, `case ${i}, step ${j}: notes`);
    });
  });
  vlLiveReset();
  assert.deepEqual(vlLiveState({ liveChord: chord('C') }), vlFresh());
});

test('a plain or fixed idea never moves the browser\'s live voicing', () => {
  vlLiveReset();
  vlLiveMove(ref.map((e) => ({ ...e, vl: 0 })), chord('C'), 2);
  vlLiveMove(ref.map((e) => ({ ...e, fix: 1 })), chord('Am7'), 2);
  vlLiveMove(ref.map((e) => ({ ...e, tri: 1 })), chord('F'), 2);
  assert.deepEqual(VL_LIVE, vlFresh());
  vlLiveMove(ref, chord('C'), 2);
  assert.equal(VL_LIVE.hc.name, 'C');
  vlLiveReset();
});

// A classic arpeggio with Voicing on: its steps count the whole chord, so the voicing moves them.
export const CLASSIC_VL = Object.freeze({
  char: 'Pulse', energy: 0.38, human: 0.5, surprise: 0.45, range: 2, stepT: 240, L: 4, phase: false, feel: 'half',
  origin: 'new', simple: false, name: 'Amber Arc', evoSeed: 1103574674, humSeed: -935632070,
  hits: [true, true, false, true], ghost: [false, false, false, false], ks: [1, 0, 1, 1], oct: [0, 0, 0, 0],
  vel: [115, 88, 99, 88], shape: 'rock', swing: 0.07, accent: [0], ant: 0.075, legato: 1.05, vl: 1,
});

test('a card over the live chord plays, and is remade in, the voicing the processor reports', () => {
  const S = { slots: [{ g: CLASSIC_VL }], speed: 1, src: 'live', prog: ['C', 'Am7', 'F', 'G'], keyOv: -1 };
  invalidateCard();
  const live = chord('Am7');
  const at = (word) => cardPlay(0, S, live, vlLiveState({ plugin: true, vl: decodeVl(word), liveChord: live }));
  const a = at(0x10001);
  assert.ok(a.ev.length > 0 && a.ev.every((e) => e.vl && !e.tri));
  const b = at(0x10201);
  assert.notDeepEqual(a.shown.map((n) => n.pitch), b.shown.map((n) => n.pitch), 'a new report remakes the notes');
  const s = vlFresh();
  Object.assign(s, { pc: live, hc: live, r: 2, o: 0 });
  assert.deepEqual(b.shown, vlRealize(a.ev, () => live, 2, s));
  // What is sent for the processor's own notes stays the typed progression, voice-led from its first chord.
  const prog = ['C', 'Am7', 'F', 'G'].map(chord);
  assert.deepEqual(b.notes.map((n) => n.pitch), vlRealize(a.ev, (bar) => prog[bar % 4], 2, vlFresh()).map((n) => n.pitch));
  invalidateCard();
});

test('vlRefOf takes the first bar with events, anticipations only when nothing else is there', () => {
  const evs = [ev(1920, 0), ev(2400, 1, { ant: 1 }), ev(4000, 2)];
  assert.deepEqual(vlRefOf(evs), [evs[0]]);
  const onlyAnt = [ev(1920, 0, { ant: 1 }), ev(4000, 2)];
  assert.deepEqual(vlRefOf(onlyAnt), [onlyAnt[0]]);
});
