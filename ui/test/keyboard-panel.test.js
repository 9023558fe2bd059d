// The keyboard's geometry and letters, and the Follow panel's texts.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { keyGeometry, letterOf, clampOct } from '../src/panels/keyboard.js';
import { chipPlace, boxOk, hearingText, keyName, noteName } from '../src/panels/chordsPanel.js';
import { majorKeyMask } from '../src/gen/keys.js';

test('37 keys from C3 to C6, black keys centred on the boundary after their white key', () => {
  const keys = keyGeometry();
  assert.equal(keys.length, 37);
  assert.deepEqual([keys[0].note, keys[36].note], [48, 84]);
  assert.equal(keys.filter((k) => !k.black).length, 22);
  const w = 100 / 22;
  const cs = keys.find((k) => k.note === 49);
  assert.ok(Math.abs(cs.left - 0.69 * w) < 1e-9 && Math.abs(cs.width - 0.62 * w) < 1e-9);
  const fs = keys.find((k) => k.note === 54);
  assert.ok(Math.abs(fs.left - (4 * w - 0.31 * w)) < 1e-9, 'F# sits after the fourth white key');
  const last = keys[36];
  assert.ok(Math.abs(last.left + last.width - 100) < 1e-9);
});

test('computer-key letters follow the octave, which stays within -1..2', () => {
  const cases = [[60, 0, 'a'], [61, 0, 'w'], [72, 0, 'k'], [73, 0, ''], [84, 2, 'a'], [48, -1, 'a'], [59, 0, '']];
  for (const [note, oct, want] of cases) assert.equal(letterOf(note, oct), want, `${note} at ${oct}`);
  assert.deepEqual([5, -4, 1.7, 'x'].map(clampOct), [2, -1, 1, 0]);
});

test('chip places, box checks, key names and the heard-key text', () => {
  for (const [t, want] of [[0, '1.1'], [2400, '2.2'], [1919, '1.4'], [5760 + 1440, '4.4']]) assert.equal(chipPlace(t), want, String(t));
  for (const [text, ok] of [['H7', false], ['', true], ['  ', true], ['Am7', true], ['F/C', true], ['<b>', false]]) assert.equal(boxOk(text), ok, text);
  assert.equal(keyName(6), 'F♯ / G♭ major / D♯ minor');
  assert.equal(hearingText(0), '');
  assert.equal(hearingText(majorKeyMask(2)), 'Hearing D major / B minor');
  assert.equal(hearingText(majorKeyMask(0) & majorKeyMask(7)), 'Hearing only the notes every possible key shares, until more chords come in');
  assert.deepEqual([60, 61, 48, 127].map(noteName), ['C4', 'C#4', 'C3', 'G9']);
});
