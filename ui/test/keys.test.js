import { test } from 'node:test';
import assert from 'node:assert/strict';

import { parseChord, detectChord } from '../src/gen/chords.js';
import {
  majorKeyMask, maskSet, keyPass, progressionKey, annotateKey, rememberChord, liveKeyMask, liveKey,
  KEY_SCALES, formChord,
} from '../src/gen/keys.js';

const names = (pcs) => pcs.map((p) => ['C', 'C#', 'D', 'Eb', 'E', 'F', 'F#', 'G', 'Ab', 'A', 'Bb', 'B'][p]).join(' ');
const chords = (...texts) => texts.map(parseChord);

test('major key masks and their pitch classes', () => {
  assert.equal(majorKeyMask(0), 0xab5);
  assert.deepEqual(maskSet(majorKeyMask(7)), [0, 2, 4, 6, 7, 9, 11]);
  assert.deepEqual(maskSet(majorKeyMask(-1)), maskSet(majorKeyMask(11)));
});

test('a chromatic chord tone pushes out its diatonic neighbour', () => {
  const cases = [
    // chord, key tonic, passing set
    ['Am9', 0, 'C D E F G A B'],
    ['E7', 0, 'C D E F Ab B'], // G# pushes out G and A
    ['D', 0, 'C D E F# A B'], // F# pushes out F and G
    ['Bb', 0, 'C D E F G Bb'], // Bb pushes out A and B
    ['Ammaj7', 0, 'C D E F Ab A B'], // A is a chord tone, so only G goes
  ];
  for (const [text, k, expected] of cases) {
    assert.equal(names(keyPass(parseChord(text), majorKeyMask(k)).passPcs), expected, text);
  }
  // A key given as a pitch-class list works the same as its mask.
  assert.deepEqual(keyPass(parseChord('E7'), maskSet(0xab5)).passPcs, keyPass(parseChord('E7'), 0xab5).passPcs);
});

test('progression keys, their ties and their absence', () => {
  assert.equal(progressionKey([]), null);
  assert.equal(progressionKey(chords('Am9', 'Fmaj7', 'Cmaj7', 'G6')), 0);
  assert.equal(progressionKey(chords('Fm9', 'Dbmaj7', 'Abmaj7', 'Eb')), 8);
  assert.equal(progressionKey(chords('Em9', 'Cmaj7', 'G', 'D')), 7);
  // Diminished sevenths cover all twelve notes: three rounds of them leave every key at -1 or below.
  const round = ['Cdim7', 'C#dim7', 'Ddim7'];
  assert.equal(progressionKey(chords(...round, ...round, ...round)), 0);
  const clash = chords(...round, ...round, ...round, ...round);
  assert.equal(progressionKey(clash), null);
  annotateKey(clash);
  assert.ok(clash.every((c) => c.passPcs === undefined));
  // One C major triad: C, F and G major all hold it; the first chord's root breaks the tie for C.
  assert.equal(progressionKey(chords('C')), 0);
});

test('annotateKey gives a progression the passing sets of its key', () => {
  const prog = annotateKey(chords('Am9', 'Fmaj7', 'Cmaj7', 'E7'));
  assert.equal(names(prog[0].passPcs), 'C D E F G A B');
  assert.equal(names(prog[3].passPcs), 'C D E F Ab B');
});

test('the key memory keeps chord changes of three or more notes, newest eight', () => {
  const h = [];
  rememberChord(h, detectChord([60, 64, 67]));
  rememberChord(h, detectChord([48, 52, 55, 60])); // the same chord again
  rememberChord(h, detectChord([60, 64])); // two notes
  rememberChord(h, null);
  assert.deepEqual(h, [{ k: '0,4,7/0', root: 0, tones: [0, 4, 7] }]);
  rememberChord(h, detectChord([52, 55, 60])); // C/E: same notes and root
  assert.equal(h.length, 1);
  rememberChord(h, detectChord([45, 48, 52, 55])); // Am7 holds the same notes as C6 but another root
  for (let i = 0; i < 10; i++) rememberChord(h, detectChord([60 + i, 64 + i, 67 + i]));
  assert.equal(h.length, 8);
  assert.equal(h[7].root, 9);
});

test('the live key: keys holding the newest run share their notes', () => {
  const cases = [
    // held chords in order, the passing notes of the live key
    [[[60, 64, 67]], 'C D E G A'], // C, F and G major all hold C major
    [[[60, 64, 67], [57, 60, 64, 68]], 'C D E F G A B'], // A minor with G#: C major
    [[[60, 64, 67], [65, 69, 72], [67, 71, 74]], 'C D E F G A B'],
    [[[62, 66, 69], [67, 71, 74]], 'D E F# G A B'], // D and G: G and D major share these
  ];
  for (const [held, expected] of cases) {
    const h = [];
    for (const n of held) rememberChord(h, detectChord(n));
    assert.equal(names(maskSet(liveKeyMask(h))), expected, JSON.stringify(held));
  }
  assert.equal(liveKeyMask([]), 0);
  assert.equal(liveKey([]), null);
});

test('a newest chord no key holds: the memory is scored over the twelve major keys', () => {
  const h = [];
  for (const n of [[60, 64, 67], [65, 69, 72], [61, 64, 67, 70]]) rememberChord(h, detectChord(n));
  // C#dim7 (C# E G Bb) fits only the four minor keys whose raised seventh it holds, and none of
  // their tonic triads sounded.
  const mask = 1 << 1 | 1 << 4 | 1 << 7 | 1 << 10;
  assert.deepEqual(KEY_SCALES.filter((k) => (mask & ~k.fit) === 0).map((k) => [k.tonic, k.minor]),
    [[11, true], [2, true], [5, true], [8, true]]);
  // F major scores 162 tenths, C major 117 (the first chord's root is its tonic, but Bb counts against it).
  assert.equal(liveKeyMask(h), majorKeyMask(5));
});

test('forming a held chord: the key mask given decides, else the memory', () => {
  const h = [];
  formChord([60, 64, 67], h, 0);
  const { chord, key } = formChord([57, 60, 64, 68], h, 0);
  assert.equal(key, majorKeyMask(0));
  assert.equal(names(chord.passPcs), 'C D E F Ab A B');
  const over = formChord([62, 65, 69], h, majorKeyMask(10));
  assert.equal(over.key, majorKeyMask(10));
  assert.equal(h.length, 3, 'the memory still learns while a key is set');
  const none = formChord([], h, 0);
  assert.equal(none.chord, null);
  assert.equal(none.key, liveKeyMask(h));
  assert.equal(formChord([60, 64, 67], null, 0).chord.passPcs, undefined);
});
