import { test } from 'node:test';
import assert from 'node:assert/strict';
import { answerKey, shuffle, packChars, testShape } from '../src/gen/blindTest.js';

test('the answer key: header, one line per test in the given order with fixed columns, the judging line', () => {
  const tests = [
    { g: { char: 'Wild', sq: { pat: 'up', mask: 'gallop' } }, feel: 'Syncopated' },
    { g: { char: 'Flow', phase: 1, L: 6 }, feel: 'Lilting' },
    { g: { char: 'Pulse', L: 4 }, feel: 'Straight' },
  ];
  const key = answerKey({ tests, chords: ['Am7', 'F', 'C', 'G'], bpm: 122, energy: 0.584, human: 0.66, surprise: 0.5 });
  const lines = key.split('\n');
  assert.equal(lines[0], 'Tarovin blind test — answer key (open after listening)');
  assert.equal(lines[1], 'Chords: Am7 F C G   BPM: 122');
  assert.equal(lines[2], 'Energy 58%  Human 66%  Surprise 50%');
  assert.equal(lines[3], '');
  assert.match(lines[4], /^Test_01  Wild    Syncopated  \S.* \/ gallop$/);
  assert.equal(lines[5], 'Test_02  Flow    Lilting     6-step loop');
  assert.equal(lines[6], 'Test_03  Pulse   Straight    cell 4');
  assert.equal(lines[7], '');
  assert.equal(lines[8], 'How to judge: same synth, same chords, rate each 1-5. Worth keeping = 4 or 5. Target: at least 3 of 10.');
  assert.equal(lines.length, 9);
  assert.ok(!key.includes('\r'));
  assert.equal(testShape({ sq: { pat: 'zz', mask: 'full' } }), 'zz / full');
});

test('the pack holds each Character twice and the shuffle moves every item from the last position down', () => {
  assert.deepEqual(packChars(), ['Pulse', 'Pulse', 'Flow', 'Flow', 'Bounce', 'Bounce', 'Broken', 'Broken', 'Wild', 'Wild']);
  const list = [0, 1, 2, 3, 4];
  // A draw of 0 swaps each position with the first: the list turns by one.
  assert.deepEqual(shuffle(list, () => 0), [1, 2, 3, 4, 0]);
  assert.deepEqual(shuffle(list, () => 0.999), list);
  assert.deepEqual(list, [0, 1, 2, 3, 4], 'the original stays as it was');
});
