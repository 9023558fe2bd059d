// The print of an idea and the similarity of two prints.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ideaPrint, similarity } from '../src/gen/similarity.js';

const notes = (list) => list.map(([tick, pitch]) => ({ tick, dur: 100, pitch, vel: 90 }));
const line = notes([[0, 60], [240, 64], [480, 67], [960, 72], [1920, 71], [8000, 40]]);

test('the print: 60-tick onsets of the whole idea, intervals of bars 1-4 only', () => {
  const p = ideaPrint(notes([[0, 60], [29, 62], [31, 64], [7679, 65], [7680, 90]]));
  assert.deepEqual([...p.on].sort((a, b) => a - b), [0, 1, 128]);
  assert.deepEqual(p.mel, [2, 2, 1]);
});

test('identical prints have similarity 1, also without onsets or intervals', () => {
  for (const list of [[], notes([[480, 60]]), notes([[0, 60], [0, 64]]), line]) {
    const a = ideaPrint(list);
    const b = ideaPrint(list.map((n) => ({ ...n })));
    assert.equal(similarity(a, b), 1, JSON.stringify(list));
  }
});

test('no shared onsets and opposite melodies: similarity 0', () => {
  const up = notes([[0, 60], [480, 62], [960, 64], [1440, 67]]);
  const down = notes([[240, 67], [720, 64], [1200, 62], [1680, 60]]);
  assert.equal(similarity(ideaPrint(up), ideaPrint(down)), 0);
  // An idea without intervals against one with them shares no melody.
  assert.equal(similarity(ideaPrint(notes([[0, 60]])), ideaPrint(notes([[0, 60], [480, 62]]))), 0.5 * 0.5);
});

test('melody half: same sign and within 2 semitones, over the longer melody', () => {
  const a = { on: new Set([1, 2]), mel: [2, -3, 5, 0] };
  const cases = [
    [[4, -1, 7, 0], 4], // all within 2, same sign (0 matches 0)
    [[5, -3, 5, 0], 3], // 2 vs 5 differs by 3
    [[2, 3, 5, 1], 2], // -3 vs 3 and 0 vs 1 differ in sign
    [[2, -3], 2], // the shorter length counts, over the longer
  ];
  for (const [mel, same] of cases) {
    const b = { on: new Set([1, 2]), mel };
    const want = 0.5 + (0.5 * same) / 4;
    assert.equal(similarity(a, b), want, JSON.stringify(mel));
    assert.equal(similarity(b, a), want, 'symmetric');
  }
  // Onset half: |∩| / |∪|.
  assert.equal(similarity({ on: new Set([1, 2, 3]), mel: [] }, { on: new Set([2, 3, 4, 5]), mel: [] }), 0.5 * (2 / 5) + 0.5);
});
