import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import {
  scName, scNotes, closeTo, readScFix, readSpot, scFixText, spotText, readHeard, halfBarName, confWord,
} from '../src/panels/scTexts.js';

const table = JSON.parse(fs.readFileSync(new URL('../../tests/fixtures/sc-fix-texts.json', import.meta.url)));

test('the processor\'s fix-text table: one text in, the same text out', () => {
  assert.ok(table.cases.length >= 400);
  for (const c of table.cases) {
    assert.equal(scFixText(readScFix(c.in)), c.scFix, `scFix ${JSON.stringify(c.in)}`);
    assert.equal(spotText(readSpot(c.in)), c.scSpot, `scSpot ${JSON.stringify(c.in)}`);
  }
});

test('a stored "scFix" keeps only real fixes', () => {
  assert.deepEqual([...readScFix('3:3,5:61,2:9')], [[2, 9]]);
  assert.deepEqual([...readScFix(42)], []);
  assert.equal(scFixText(new Map([[7, 2], [0, 9]])), '0:9,7:2');
});

test('chord names and pitch classes', () => {
  assert.deepEqual([0, 6, 12, 18, 24, 59].map(scName), ['C', 'C#m', 'D7', 'Ebmaj7', 'Em7', 'Bm7']);
  assert.equal(scName(60), '');
  assert.equal(scName(-1), '');
  assert.deepEqual(scNotes(46), [9, 0, 4]);
  assert.deepEqual(scNotes(19), [3, 6, 10, 1]);
});

test('"Close to C" holds C7, Cmaj7, Cm and Am7, not Am, Em or C', () => {
  const names = closeTo(0).map(scName);
  for (const n of ['C7', 'Cmaj7', 'Cm', 'Am7']) assert.ok(names.includes(n), n);
  for (const n of ['Am', 'Em', 'C']) assert.ok(!names.includes(n), n);
});

test('the heard timeline', () => {
  assert.deepEqual(readHeard('5,,~12'), { ids: [5, -1, 12], old: [false, false, true] });
  assert.deepEqual(readHeard('60,~,x,-1,007,~~3').ids, [-1, -1, -1, -1, -1, -1]);
  assert.equal(readHeard(Array(2000).fill('1').join(',')).ids.length, 1024);
  assert.deepEqual(readHeard(undefined), { ids: [], old: [] });
});

test('half bars and confidence words', () => {
  assert.equal(halfBarName(0), 'Bar 1');
  assert.equal(halfBarName(5), 'Bar 3, 2nd half');
  assert.deepEqual([0.8, 0.75, 0.69, NaN].map(confWord), ['sure', 'fair', 'unsure', 'unsure']);
});
