// The processor's arpeggio core and the page's chords, keys and realisation
// are twins: the core's parity table (written by the native test suite from
// the core itself) must come out of the page's functions exactly.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import { formChord, maskSet } from '../src/gen/keys.js';
import { realize } from '../src/gen/realize.js';
import { vlRealize, vlFresh, vlWord } from '../src/gen/voiceLeading.js';

const TABLE = new URL('../../tests/fixtures/arpcore-parity.json', import.meta.url);
const table = JSON.parse(fs.readFileSync(TABLE, 'utf8'));

const ROW = ['t', 'off', 'dur', 'k', 'oct', 'vel', 'ghost', 'pass', 'resolve', 'ant', 'bar', 'tri', 'fix'];
const eventOf = (row) => Object.fromEntries(ROW.map((f, i) => [f, row[i]]));
const maskOf = (pcs) => (pcs || []).reduce((m, p) => m | (1 << p), 0);

/** A core chord record as a page chord (a passing mask of 0 means the chord scale). */
function pageChord(c) {
  const chord = { root: c.root, tones: c.tones.slice(), scale: c.scale.slice(), bass: null };
  if (c.passMask !== 0) chord.passPcs = maskSet(c.passMask);
  return chord;
}

test('the parity table is the one this twin reads', () => {
  assert.equal(table.format, 'tarovin-arpcore-parity');
  assert.equal(table.version, 1);
  assert.ok(table.chords.length > 0 && table.realize.length > 0);
});

test('chord naming, key and passing set match the processor for every step', () => {
  table.chords.forEach((c, i) => {
    const history = [];
    const steps = c.steps.map((s) => {
      const { chord, key } = formChord(s.notes, history, c.keyOverride);
      return {
        notes: s.notes,
        valid: chord !== null,
        root: chord ? chord.root : 0,
        name: chord ? chord.name : '',
        tones: chord ? chord.tones : [],
        scale: chord ? chord.scale : [],
        key,
        passMask: chord ? maskOf(chord.passPcs) : 0,
      };
    });
    assert.deepEqual({ keyOverride: c.keyOverride, steps }, c, `chords case ${i}`);
  });
});

const plain = table.realize.filter((c) => !c.vl);
const voiceLed = table.realize.filter((c) => c.vl);
const rows = (notes) => notes.map((n) => [n.tick, n.dur, n.pitch, n.vel]);

test('realisation matches the processor note for note', () => {
  assert.ok(plain.length > 0);
  plain.forEach((c) => {
    const chord = pageChord(c.chord);
    const notes = realize(c.events.map(eventOf), () => chord, c.range, c.capacity);
    assert.deepEqual(rows(notes), c.notes, `realize case ${table.realize.indexOf(c)}`);
  });
});

test('voice-led realisation from a fresh state matches the processor, voicing word and all', () => {
  assert.ok(voiceLed.length > 600);
  voiceLed.forEach((c) => {
    const chord = pageChord(c.chord);
    const state = vlFresh();
    const notes = vlRealize(c.events.map(eventOf), () => chord, c.range, state, c.capacity);
    const at = `realize case ${table.realize.indexOf(c)}`;
    assert.deepEqual(rows(notes), c.notes, at);
    assert.equal(vlWord(state), c.voicing, `${at}: voicing word`);
  });
});

test('voice leading across chord changes matches the processor at every step', () => {
  assert.ok(table.voicing.length > 300);
  table.voicing.forEach((c, i) => {
    const events = c.events.map(eventOf);
    const state = vlFresh();
    c.steps.forEach((step, j) => {
      const chord = pageChord(step.chord);
      const notes = vlRealize(events, () => chord, c.range, state, 2048);
      const at = `voicing case ${i}, step ${j}`;
      assert.deepEqual(rows(notes), step.notes, at);
      assert.deepEqual([state.r, state.o, vlWord(state)], [step.turn, step.octave, step.word], at);
    });
  });
});

test('held progressions: chords formed from the held notes and voice-led, as the processor plays them', () => {
  assert.equal(table.progressions.length, 200);
  table.progressions.forEach((c, i) => {
    const events = c.events.map(eventOf);
    const history = [];
    const state = vlFresh();
    c.steps.forEach((step, j) => {
      const { chord } = formChord(step.held, history, c.keyOverride);
      const notes = vlRealize(events, () => chord, c.range, state, 2048);
      const at = `progression ${i}, step ${j} (${chord ? chord.name : 'no chord'})`;
      assert.deepEqual([state.r, state.o, vlWord(state)], [step.turn, step.octave, step.word], at);
      assert.deepEqual(rows(notes), step.notes, at);
    });
  });
});
