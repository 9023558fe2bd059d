import { test } from 'node:test';
import assert from 'node:assert/strict';

import { parseChord, detectChord, applyBass, mkChord, scaleFor, chordPcs, INVALID } from '../src/gen/chords.js';
import { QUAL, DETECT_ORDER, SCALES, PRESETS } from '../src/gen/chordTables.js';

test('typed chord symbols: spellings, case, slash bass and names', () => {
  const cases = [
    // text, root, quality, tones, bass, name
    ['Cm(maj7)', 0, 'mmaj7', [0, 3, 7, 11], null, 'Cm(maj7)'],
    ['CmM7', 0, 'mmaj7', [0, 3, 7, 11], null, 'CmM7'],
    ['am7', 9, 'm7', [0, 3, 7, 10], null, 'am7'],
    ['C/E', 0, '', [4, 7, 12], 4, 'C/E'],
    ['C/D', 0, '', [2, 4, 7, 12], 2, 'C/D'],
    ['C maj7', 0, 'maj7', [0, 4, 7, 11], null, 'Cmaj7'],
    ['  G/B ', 7, '', [4, 7, 12], 11, 'G/B'],
    ['Bbmaj7', 10, 'maj7', [0, 4, 7, 11], null, 'Bbmaj7'],
    ['F♯ø', 6, 'm7b5', [0, 3, 6, 10], null, 'F♯ø'],
    ['E-7', 4, 'm7', [0, 3, 7, 10], null, 'E-7'],
    ['D69', 2, '6/9', [0, 4, 7, 9, 14], null, 'D69'],
    ['Asus', 9, 'sus4', [0, 5, 7], null, 'Asus'],
    ['C#°', 1, 'dim', [0, 3, 6], null, 'C#°'],
    ['Cb', 11, '', [0, 4, 7], null, 'Cb'],
    ['Am7/G', 9, 'm7', [10, 12, 15, 19], 7, 'Am7/G'],
  ];
  for (const [text, root, q, tones, bass, name] of cases) {
    const c = parseChord(text);
    assert.deepEqual({ root: c.root, q: c.q, tones: c.tones, bass: c.bass, name: c.name },
      { root, q, tones, bass, name }, text);
  }
});

test('empty text is no chord; anything else that is no chord is invalid', () => {
  assert.equal(parseChord(''), null);
  assert.equal(parseChord('   '), null);
  assert.equal(parseChord(undefined), null);
  for (const text of ['Cm maj7', 'Cmin(maj7)', 'H7', 'Cm(maj7', 'C/H', 'C/E/G', 'Cxyz', '7', 'CtoString', 'Cconstructor']) {
    assert.equal(parseChord(text), INVALID, text);
  }
});

test('the chord scale of every quality', () => {
  const expected = {
    '': 'ion', maj7: 'ion', 6: 'ion', add9: 'ion', '6/9': 'ion', maj9: 'ion', aug: 'ion',
    m: 'aeo', m6: 'aeo', m7: 'dor', m9: 'dor', m11: 'dor', madd9: 'dor',
    7: 'mix', 9: 'mix', sus2: 'mix', sus4: 'mix', '7sus4': 'mix',
    dim: 'loc', dim7: 'loc', m7b5: 'loc', mmaj7: 'harm', '?': 'ion',
  };
  for (const [q, scale] of Object.entries(expected)) assert.deepEqual(scaleFor(q), SCALES[scale], q);
  assert.equal(Object.keys(expected).length, DETECT_ORDER.length + 1);
});

test('naming held notes: the lowest note is the bass and leads the roots', () => {
  const cases = [
    // notes, name, root, tones, quality
    [[48, 52, 55], 'C', 0, [0, 4, 7], ''],
    [[52, 55, 60], 'C/E', 0, [4, 7, 12], ''],
    [[38, 48, 52, 55], 'Cadd9/D', 0, [4, 7, 12, 14], 'add9'],
    [[48, 52, 55, 57], 'C6', 0, [0, 4, 7, 9], '6'],
    [[45, 48, 52, 55], 'Am7', 9, [0, 3, 7, 10], 'm7'],
    [[48, 50, 55], 'Csus2', 0, [0, 2, 7], 'sus2'],
    [[43, 48, 50], 'Gsus4', 7, [0, 5, 7], 'sus4'],
    // Unsorted input names the same chord as sorted input.
    [[64, 72, 67, 69], 'Am7/E', 9, [7, 10, 12, 15], 'm7'],
    [[67, 55, 60, 64], 'C/G', 0, [7, 12, 16], ''],
    // A single note and notes two octaves apart are unnamed.
    [[60], 'C?', 0, [0], '?'],
    [[48, 72], 'C?', 0, [0], '?'],
    [[48, 49, 50, 80], 'C?', 0, [0, 1, 2], '?'],
  ];
  for (const [notes, name, root, tones, q] of cases) {
    const c = detectChord(notes);
    assert.deepEqual({ name: c.name, root: c.root, tones: c.tones, q: c.q }, { name, root, tones, q }, notes.join(' '));
  }
  assert.equal(detectChord([]), null);
  assert.equal(detectChord(null), null);
});

test('held notes outside MIDI are clamped and only the first 128 count', () => {
  assert.equal(detectChord([-5, 4, 7]).name, 'C');
  assert.equal(detectChord([200, 131]).name, 'G?');
  const many = Array.from({ length: 128 }, () => 60).concat([64, 67]);
  assert.equal(detectChord(many).name, 'C?');
});

test('every quality on every root names itself, unless an earlier quality spells the same notes', () => {
  for (const q of DETECT_ORDER) {
    for (let root = 0; root < 12; root++) {
      const notes = QUAL[q].map((t) => 48 + root + t);
      const c = detectChord(notes);
      // Some note sets spell two qualities (C6 = Am7/C): the first in detection order wins.
      const expectedName = mkChord(root, q).name;
      if (c.name !== expectedName) {
        assert.ok(DETECT_ORDER.indexOf(c.q) < DETECT_ORDER.indexOf(q), `${expectedName} named ${c.name}`);
      }
      assert.deepEqual(new Set(chordPcs(c)), new Set(QUAL[q].map((t) => (root + t) % 12)));
    }
  }
});

test('a slash bass that is a chord tone inverts; another bass joins below', () => {
  assert.deepEqual(applyBass(mkChord(0, 'maj7'), 11).tones, [11, 12, 16, 19]);
  assert.deepEqual(applyBass(mkChord(0, 'm9'), 2).tones, [3, 7, 10, 12, 14]);
  assert.deepEqual(applyBass(mkChord(0, ''), 0).tones, [0, 4, 7]);
  assert.equal(applyBass(mkChord(0, ''), 0).bass, null);
});

test('every example progression parses', () => {
  assert.equal(PRESETS.length, 6);
  for (const p of PRESETS) {
    for (const text of p.chords) {
      const c = parseChord(text);
      if (text === '') assert.equal(c, null);
      else assert.notEqual(c, INVALID, text);
    }
  }
});
