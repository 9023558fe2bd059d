import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dropBrackets, dropLastPart, cutSentence, dropLastBracket } from '../src/panels/fit.js';

test('label shortening: brackets, " · " parts and sentences', () => {
  const cases = [
    [dropBrackets, 'Auto (from your chords)', 'Auto'],
    [dropBrackets, 'Lean (2 notes) · Lilting (soft)', 'Lean · Lilting'],
    [dropBrackets, 'f(x) stays', 'f(x) stays'],
    [dropLastPart, 'Up-down · 1/8 · Echo', 'Up-down · 1/8'],
    [dropLastPart, 'Up-down', null],
    [cutSentence, 'One. Two! Three?', 'One. Two!'],
    [cutSentence, 'One. Two. ', 'One.'],
    [cutSentence, 'No break here.', null],
    [cutSentence, 'Version 1.1.2 is out', null],
    [dropLastBracket, 'A (one) b (two).', 'A (one) b.'],
    [dropLastBracket, 'Plain.', null],
  ];
  for (const [fn, input, want] of cases) assert.equal(fn(input), want, `${fn.name}(${JSON.stringify(input)})`);
});
