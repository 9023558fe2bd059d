import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  nextLen, stepLen, withLen, nextPart, removePart, addPart, addRest, tplOf, tplNext, tplButton, shortLen,
  chipView, songHow, songTime, dragSongTip, secHint, songHeadPos, partAt, startBar,
} from '../src/gen/songRow.js';
import { SONG, SONG_TPL, songParts } from '../src/gen/song.js';

const copy = (l) => l.map((p) => [p[0], p[1]]);

test('a click steps the length through 4, 8, 16, 32 and wraps', () => {
  const walk = (from, n) => {
    const out = [];
    let l = from;
    for (let k = 0; k < n; k++) out.push((l = nextLen(l)));
    return out;
  };
  assert.deepEqual(walk(4, 4), [8, 16, 32, 4]);
  assert.deepEqual(walk(5, 1), [8]);
  assert.deepEqual(walk(0.25, 1), [4]);
  assert.deepEqual(walk(31.75, 2), [32, 4]);
});

test('wheel and arrows: a bar or a beat, on whole beats, within 1 beat to 32 bars', () => {
  const cases = [
    [[8, 1, false], 9], [[8, -1, false], 7], [[8, 1, true], 8.25], [[0.25, -1, true], 0.25],
    [[1, -1, false], 0.25], [[32, 1, false], 32], [[31.5, 1, false], 32], [[2.1, 1, true], 2.25],
  ];
  for (const [args, want] of cases) assert.equal(stepLen(...args), want, JSON.stringify(args));
});

test('parts: add, change and remove', () => {
  assert.deepEqual(addPart(copy(SONG)).at(-1), ['verse', 8], '"+ Part" after a Chorus adds a Verse');
  assert.deepEqual(addPart([['verse', 4]]).at(-1), ['chorus', 8]);
  assert.deepEqual(addRest([['verse', 4]]).at(-1), ['rest', 1]);
  const full = (n, id = 'verse') => Array.from({ length: n }, () => [id, 1]);
  assert.equal(addPart(full(23)).length, 24);
  assert.equal(addPart(full(24)), null, 'no 25th part');
  assert.equal(addRest(full(31)).length, 32);
  assert.equal(addRest(full(32)), null, 'no 33rd part');

  assert.deepEqual(removePart([['verse', 4]], 0), [['verse', 4]], 'the only part stays');
  assert.deepEqual(removePart([['verse', 4], ['rest', 1]], 0), [['rest', 1]]);

  const kinds = [];
  let l = [['intro', 8]];
  for (let k = 0; k < 6; k++) kinds.push((l = nextPart(l, 0))[0][0]);
  assert.deepEqual(kinds, ['verse', 'build', 'chorus', 'break', 'rest', 'intro']);
  // A rest does not become a 25th playing part, which a stored layout would lose.
  const busy = [...full(24), ['rest', 1]];
  assert.equal(nextPart(busy, 24)[24][0], 'rest');
  assert.equal(songParts(nextPart(busy, 24)).length, 25);

  const src = copy(SONG);
  withLen(src, 0, () => 32);
  assert.equal(src[0][1], 8, 'the layout given is not changed');
});

test('templates: the Layout button steps Pop, House, Short, Default', () => {
  const steps = [];
  let l = [['verse', 3]];
  for (let k = 0; k < 5; k++) {
    const t = tplNext(l);
    steps.push(t.name);
    l = copy(SONG_TPL[t.id]);
  }
  assert.deepEqual(steps, ['Pop', 'House', 'Short', 'Default', 'Pop']);
  assert.equal(tplOf(copy(SONG)).name, 'Default');
  assert.deepEqual(tplButton(copy(SONG_TPL.short), false), {
    label: 'Layout: Short', tip: 'Start from a common layout. Next: Default (Intro 8, Verse 8, Build 8, Chorus 8, Break 8, Build 8, Chorus 8)',
  });
  assert.equal(tplButton(copy(SONG_TPL.short), true).label, 'Layout', 'narrow');
  assert.equal(tplButton([['verse', 3]], false).label, 'Layout', 'no template');
});

test('chips: wide, narrow and short parts, their positions and tips', () => {
  const l = [['intro', 8], ['rest', 0.25], ['verse', 1.5], ['chorus', 8.5], ['rest', 1]];
  const view = (k, narrow) => {
    const v = chipView(l, k, 5, narrow);
    return [v.text, v.pos];
  };
  assert.deepEqual([0, 1, 2, 3, 4].map((k) => view(k, false)),
    [['Intro 8', 'bar 5'], ['Rest 1b', ''], ['V', ''], ['Chorus 8 bars 2 beats', 'bar 14 beat 4'], ['Rest', '']]);
  assert.deepEqual([0, 1, 2, 3, 4].map((k) => view(k, true)),
    [['I 8', ''], ['R 1b', ''], ['V', ''], ['C 8½', ''], ['R', '']]);
  assert.equal(chipView(l, 0, 5, false).tip, 'Intro, 8 bars: Logic bar 5 to bar 12 beat 4. Click: 4, 8, 16 or 32 bars. '
    + 'Up/Down arrow or mouse wheel: one bar more or less; with Shift, one beat (1 beat to 32 bars). Shift-click: change the part '
    + '(Rest = silence). Right-click or Delete: remove it. Hold and drag onto a Logic track: just this part, at its length');
  const rest = chipView(l, 1, 5, false).tip;
  assert.match(rest, /^Rest, 1 beat: Logic bar 13\. Click/, 'a one-beat part has no "to"');
  assert.doesNotMatch(rest, /Hold and drag/, 'a rest is not dragged');
  assert.doesNotMatch(chipView(l, 0, 5, false, false).tip, /Hold and drag/, 'nothing to drag in a browser');
  assert.deepEqual([8, 8.25, 8.5, 8.75, 0.75, 2].map(shortLen), ['8', '8¼', '8½', '8¾', '¾', '2']);
});

test('the line under the row, the drag tip and the hint', () => {
  assert.equal(songHow(copy(SONG), 1, 120, false), '56 bars, 1:52. Drop Drag song at bar 1.');
  assert.equal(songHow([['verse', 0.25]], 17, 90, true), "1 beat, 0:01. Plays the part under Logic's playhead.");
  assert.deepEqual([[56, undefined], [56, 0], [8.5, 122], [32 * 32, 60]].map(([b, t]) => songTime(b, t)), ['1:52', '1:52', '0:17', '68:16']);
  assert.equal(dragSongTip(copy(SONG_TPL.short), 9), 'Hold and drag onto a Logic track at bar 9: the whole song, Verse 8, Chorus 8, Verse 8, Chorus 8 (32 bars)');
  assert.equal(secHint('', false, copy(SONG)), 'Same rhythm, five parts of a song. Drag song = 56 bars.');
  assert.equal(secHint('', true, copy(SONG)), 'Same rhythm, five parts of a song.');
  assert.equal(secHint('break', false, copy(SONG)), 'Space: only the strong hits, held, with echo throws');
});

test('the play head: from the half bar, hidden outside the song or while nothing runs', () => {
  // A song of 56 bars starting at bar 5: half bar 8 is bar 5.
  const cases = [[8, true, 0], [7, true, -1], [0, true, -1], [9, true, 0.5], [8 + 111, true, 55.5], [8 + 112, true, -1], [20, false, -1], [-1, true, -1]];
  for (const [hb, running, want] of cases) assert.equal(songHeadPos(hb, 5, 56, running), want, `hb ${hb}`);
  const l = [['intro', 8], ['rest', 0.25], ['verse', 4]];
  assert.deepEqual([0, 7.9, 8, 8.25, 12.1, 12.25, -1].map((p) => partAt(l, p)), [0, 0, 1, 2, 2, -1, -1]);
});

test('"Starts at bar": rounded into 1..999, 1 when empty', () => {
  const cases = [['', 1], ['  ', 1], ['0', 1], ['-4', 1], ['1500', 999], ['12.6', 13], ['abc', 1], [null, 1], ['7', 7]];
  for (const [v, want] of cases) assert.equal(startBar(v), want, JSON.stringify(v));
});
