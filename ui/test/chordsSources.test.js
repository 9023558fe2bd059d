import { test } from 'node:test';
import assert from 'node:assert/strict';

import { takeToCap, capChordList, capChordAt } from '../src/gen/capture.js';
import { chordFor, progChordFor, judgeChordFor, progChords, capChords, keyOver, REF_PROG } from '../src/gen/chordSources.js';
import { parseChord } from '../src/gen/chords.js';
import { majorKeyMask, maskSet } from '../src/gen/keys.js';
import { realize } from '../src/gen/realize.js';

const C = [60, 64, 67];
const AM = [57, 60, 64];
const F = [53, 57, 60];
const G = [55, 59, 62];

test('a change within a sixteenth of the start is one segment at tick 0', () => {
  const cap = takeToCap({ start: 3840, host: false, bpm: 124, events: [[3840, C], [3940, [...C, 71]]] });
  assert.deepEqual(cap.segs, [{ t: 0, notes: [60, 64, 67, 71], name: 'Cmaj7' }]);
  assert.deepEqual([cap.bars, cap.startBar, cap.bpm, cap.host], [1, 3, 124, false]);
});

test('segments land on the grid, take the set held longest and merge repeats', () => {
  const cap = takeToCap({
    start: 0,
    host: true,
    events: [
      [0, C], [1900, AM], // Am lands on 1920 (eighth grid with the host clock)
      [3800, [57, 60]], // a release inside the Am segment: Am is still held longest
      [4000, AM.map((n) => n + 12)], // Am again an octave up: same name, dropped
      [5800, [...F]], [5900, [...F, 67]], [7500, G], // F, then F G A C (Fadd9) within a sixteenth, held longer
    ],
  });
  assert.deepEqual(cap.segs.map((s) => [s.t, s.name]), [[0, 'C'], [1920, 'Am'], [5760, 'Fadd9'], [7440, 'G']]);
  assert.equal(cap.bars, 4);
});

test('the quarter grid without the host clock; a change on the same tick replaces the segment', () => {
  const cap = takeToCap({ start: 0, host: false, events: [[0, C], [1000, AM], [1200, F], [1300, G]] });
  // Am (1000 -> 960) and F (1200 -> 1440) are separate; G at 1300 rounds to 1440 and replaces F.
  assert.deepEqual(cap.segs.map((s) => [s.t, s.name]), [[0, 'C'], [960, 'Am'], [1440, 'G']]);
});

test('a capture reaching into bar 9 is cut to 8 bars', () => {
  const cap = takeToCap({ start: 0, events: [[0, C], [7000, AM], [15000, F], [16000, G]] });
  assert.equal(cap.bars, 8);
  assert.deepEqual(cap.segs.map((s) => s.name), ['C', 'Am', 'F']);
});

test('records without notes or with bad values are left out', () => {
  const cap = takeToCap({ start: 'x', events: [[0, []], ['a', C], [10, [60, 'x', 300, 64, 67]], 7, null] });
  assert.deepEqual(cap.segs, [{ t: 0, notes: [60, 64, 67], name: 'C' }]);
  assert.deepEqual(takeToCap(null).segs, []);
});

test('the captured chord at a tick loops over the take', () => {
  const cap = takeToCap({ start: 0, events: [[0, C], [960, AM]] });
  const list = capChordList(cap);
  assert.equal(cap.bars, 1);
  assert.deepEqual([0, 959, 960, 1919, 1920, 2880, -1].map((t) => capChordAt(cap, list, t).name),
    ['C', 'C', 'Am', 'Am', 'C', 'Am', 'Am']);
  // Both chords lie in C major: the captured list has its passing sets.
  assert.deepEqual(list[1].passPcs, maskSet(majorKeyMask(0)));
});

test('chord sources by input source', () => {
  const ctx = { src: 'prog', prog: ['Am9', 'xx', 'Cmaj7', ''], keyOv: -1, cap: null, liveChord: null };
  assert.deepEqual([0, 1, 2, 3, -1].map((b) => chordFor(ctx, b, 999).name), ['Am9', 'Cmaj7', 'Am9', 'Cmaj7', 'Cmaj7']);
  assert.equal(progChords(ctx), progChords({ ...ctx }), 'cached under the progression text and key');

  const live = parseChord('Dm7');
  assert.equal(chordFor({ ...ctx, src: 'live', liveChord: live }, 5), live);
  assert.equal(chordFor({ ...ctx, src: 'live' }, 5), null);

  const cap = takeToCap({ start: 0, events: [[0, C], [960, AM]] });
  const capCtx = { ...ctx, src: 'cap', cap };
  assert.equal(chordFor(capCtx, 0, 1000).name, 'Am');
  assert.equal(chordFor(capCtx, 0).name, 'C', 'the bar line when no tick is given');
  assert.equal(progChordFor(capCtx, 1).name, 'Cmaj7');

  // "cap" without captured chords: none for every bar, and nothing is realised.
  const empty = { ...ctx, src: 'cap', cap: null };
  assert.equal(capChords(empty), null);
  assert.ok([0, 1, 7].every((b) => chordFor(empty, b) === null));
  assert.deepEqual(realize([{ t: 0, dur: 100, k: 0, vel: 90, bar: 0 }], (b, t) => chordFor(empty, b, t), 2), []);
});

test('a manual key decides the passing sets over the progression key', () => {
  const ctx = { src: 'prog', prog: ['Am', 'F', 'C', 'G'], keyOv: 7 };
  // F (F A C) in G major: its chromatic F pushes out F# (and E, a semitone below).
  assert.deepEqual(progChords(ctx)[1].passPcs, [0, 2, 5, 7, 9, 11]);
  assert.deepEqual(progChords({ ...ctx, keyOv: -1 })[1].passPcs, maskSet(majorKeyMask(0)));
  const again = keyOver([parseChord('F')], 0);
  assert.deepEqual(again[0].passPcs, maskSet(majorKeyMask(0)));
});

test('judging chords: the source when it has chords, else the reference progression', () => {
  assert.deepEqual(REF_PROG, ['Am7', 'Fmaj7', 'Cmaj7', 'G']);
  const none = judgeChordFor({ src: 'prog', prog: ['', '', '', ''], keyOv: -1 });
  assert.deepEqual([0, 1, 2, 3, 4].map((b) => none(b).name), ['Am7', 'Fmaj7', 'Cmaj7', 'G', 'Am7']);
  assert.deepEqual(none(0).passPcs, maskSet(majorKeyMask(0)));

  const prog = judgeChordFor({ src: 'prog', prog: ['Dm7', 'G7'], keyOv: -1 });
  assert.deepEqual([0, 1, 2].map((b) => prog(b).name), ['Dm7', 'G7', 'Dm7']);

  const live = parseChord('E');
  assert.equal(judgeChordFor({ src: 'live', liveChord: live })(6), live);
  assert.equal(judgeChordFor({ src: 'live', liveChord: null })(1).name, 'Fmaj7');

  const cap = takeToCap({ start: 0, events: [[0, C], [960, AM]] });
  const judged = judgeChordFor({ src: 'cap', cap, prog: ['Dm7'], keyOv: -1 });
  assert.equal(judged(0, 1000).name, 'Am');
  assert.equal(judgeChordFor({ src: 'cap', cap: null, prog: ['Dm7'], keyOv: -1 })(0).name, 'Am7');
});
