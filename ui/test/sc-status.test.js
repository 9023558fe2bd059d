import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  readSc, scLine, grooveHeard, fixMenu, chooseFix, tlRowCount, tlCell, pickMenu, chooseSpot, spotCountText, rowBar,
} from '../src/panels/scStatus.js';
import { readScFix, readSpot, readHeard, scName } from '../src/panels/scTexts.js';

const C = 0;
const AM = 46;
const heardC = (fields = {}) => ({
  connected: true, signal: true, root: 0, qual: 0, conf: 0.9, keyRoot: -1, keyMinor: false, keyConf: 0, onsets: 0,
  groove: new Array(32).fill(0), ...fields,
});
const none = new Map();

test('the line without a chord: not set, listening, or a malformed status', () => {
  const NOT_SET = 'Not set: in Ardour, pick a track in the Side Chain menu at the top of this window.';
  const say = (t) => t.replace('Logic', 'Ardour');
  for (const sc of [undefined, null, [], 'on', 7, { connected: 'yes', signal: true, root: 0 }]) {
    const v = scLine(sc, none, say);
    assert.equal(v.text, NOT_SET, JSON.stringify(sc));
    assert.equal(v.word, null);
    assert.equal(v.heard, -1);
    assert.equal(v.strip, false);
  }
  const v = scLine({ connected: true, signal: false, root: 0 }, none);
  assert.equal(v.text, 'Listening… no sound on the Side Chain yet.');
  assert.equal(v.bold, null);
  assert.equal(v.tip, v.text);
});

test('confidence words, the bold part and its "?"', () => {
  const cases = [
    [0.8, 'sure', 'C'], [0.75, 'fair', 'C'], [0.69, 'unsure', 'C?'], ['0.9', 'unsure', 'C?'], [NaN, 'unsure', 'C?'],
  ];
  for (const [conf, word, bold] of cases) {
    const v = scLine(heardC({ conf }), none);
    assert.equal(v.word, word, String(conf));
    assert.equal(v.bold, bold, String(conf));
    assert.equal(v.text, 'C');
  }
  assert.match(scLine(heardC({ conf: 0.5 }), none).confTip, /^Tarovin isn't sure/);
  assert.match(scLine(heardC({ conf: 0.9 }), none).confTip, /^How sure Tarovin is/);
  // A fixed chord is no question any more, and no root is no chord.
  const fixed = scLine(heardC({ conf: 0.5 }), readScFix('0:46'));
  assert.equal(fixed.bold, 'C → Am');
  assert.equal(fixed.tip, 'What Tarovin hears on the Side Chain (→ your fix): C → Am');
  const noRoot = scLine(heardC({ root: -1, conf: 0.1 }), none);
  assert.deepEqual([noRoot.text, noRoot.bold, noRoot.word], ['—', '—', null]);
});

test('key and groove parts, and the strip levels', () => {
  const key = (keyConf) => scLine(heardC({ keyRoot: 9, keyMinor: true, keyConf }), none).text;
  assert.equal(key(0.1), 'C');
  assert.equal(key(0.2), 'C · key A minor');
  assert.equal(key(Infinity), 'C');
  assert.equal(scLine(heardC({ keyRoot: 7, keyConf: 0.5 }), none).text, 'C · key G major');

  const groove = [0.61, 0.6, 0.26, 0.25, null, 'x', 1, 0].concat(new Array(24).fill(0.9));
  const seven = scLine(heardC({ onsets: 7, groove }), none);
  assert.equal(seven.text, 'C');
  assert.equal(seven.strip, false);
  const eight = scLine(heardC({ onsets: 8, groove, keyRoot: 9, keyMinor: true, keyConf: 0.2 }), none);
  assert.equal(eight.text, 'C · key A minor · groove');
  assert.deepEqual([eight.bold, eight.rest], ['C', ' · key A minor · groove']);
  assert.equal(eight.strip, true);
  assert.deepEqual(eight.levels, [2, 1, 1, 0, 0, 0, 2, 0, 2, 2, 2, 2, 2, 2, 2, 2]);
  assert.equal(grooveHeard(heardC({ onsets: 8 })), true);
  assert.equal(grooveHeard(heardC({ onsets: 3 })), false);
  assert.equal(grooveHeard(heardC({ onsets: 9, signal: false })), false);
  assert.equal(grooveHeard(null), false);
  assert.deepEqual(readSc({ conf: Infinity, keyConf: '1', onsets: 'many', groove: 'loud' }).groove, []);
});

const labels = (rows) => rows.flatMap((r) => (r.group ? [r.group, ...r.options.map((o) => o.label)] : [r.label]));
const values = (rows) => rows.flatMap((r) => (r.group ? r.options.map((o) => o.value) : [r.value]));

test('the whole-song menu: every other chord once, close ones first', () => {
  const rows = fixMenu(C, none);
  assert.deepEqual(labels(rows).slice(0, 3), ['Fix…', 'Play as heard (C)', 'Close to C']);
  const close = rows[2].options.map((o) => o.label);
  for (const n of ['C7', 'Cmaj7', 'Cm', 'Am7']) assert.ok(close.includes(`Play ${n}`), n);
  assert.ok(!close.includes('Play Am') && !close.includes('Play C'));
  const chords = values(rows).filter((v) => /^\d+$/.test(v)).map(Number);
  assert.equal(chords.length, 59);
  assert.equal(new Set(chords).size, 59);
  assert.ok(!chords.includes(C));
  assert.ok(!values(rows).includes('clear'));

  assert.equal(fixMenu(C, readScFix('0:9'))[0].label, 'Fixed');
  assert.equal(labels(fixMenu(C, readScFix('2:9'))).at(-1), 'Clear all 1 fix');
  assert.equal(labels(fixMenu(C, readScFix('2:9,0:9'))).at(-1), 'Clear all 2 fixes');
});

test('whole-song choices and their messages', () => {
  const cases = [
    ['2:9', C, String(AM), '0:46,2:9', 'Fixed: when the Side Chain plays C, Tarovin plays Am, for the whole song.'],
    ['0:46,2:9', C, '-1', '2:9', 'C plays as heard again.'],
    ['0:46,2:9', C, 'clear', '', 'Chord fixes cleared: Tarovin plays the chords as it hears them.'],
    ['2:9', C, '0', '2:9', null],
    ['2:9', C, '', '2:9', null],
    ['2:9', C, '60', '2:9', null],
    ['2:9', -1, '5', '2:9', null],
  ];
  for (const [start, h, value, after, said] of cases) {
    const t = readScFix(start);
    assert.equal(chooseFix(t, h, value), said, `${start} ${value}`);
    assert.equal([...t].map(([a, b]) => `${a}:${b}`).sort((x, y) => parseInt(x, 10) - parseInt(y, 10)).join(','), after);
  }
});

test('timeline rows: at least one, as many as the furthest heard, fixed or playing half bar needs', () => {
  const heard = (n) => readHeard(`${','.repeat(n)}5`);
  const cases = [
    [readHeard(''), '', -1, 1], [heard(15), '', -1, 1], [heard(16), '', -1, 2], [heard(15), '40:1', -1, 3],
    [heard(0), '', 100, 7], [readHeard('5,,'), '', -1, 1], [heard(1023), '', -1, 64], [heard(0), '', 5000, 64],
  ];
  for (const [h, spot, hb, rows] of cases) assert.equal(tlRowCount(h, readSpot(spot), hb), rows);
  assert.deepEqual([0, 1, 2].map(rowBar), [1, 9, 17]);
});

test('timeline cells: names, fix texts, classes and tips', () => {
  const t = {
    HEARD: readHeard('0,,~12,0,0'), SPOT: readSpot('4:60,1:5'), SCFIX: readScFix('0:46'), hb: 3, pick: 1,
  };
  const say = (x) => x.replace('Logic', 'Ardour');
  const cells = [0, 1, 2, 3, 4, 5].map((h) => tlCell(h, t, say));
  assert.deepEqual(cells.map((c) => c.name), ['C', '·', 'D7', 'C', 'C', '·']);
  assert.deepEqual(cells.map((c) => c.small), ['→Am', '→C#', '', '→Am', '=heard', '']);
  assert.deepEqual(cells.map((c) => c.cls.join(' ')),
    ['tlc gl', 'tlc empty sp pick', 'tlc old', 'tlc gl now', 'tlc sp', 'tlc empty']);
  assert.deepEqual(cells.map((c) => c.tip), [
    'Bar 1: heard C, plays Am',
    'Bar 1, 2nd half: heard nothing yet, plays C#',
    'Bar 2: heard D7 (on an earlier play: not checked since Ardour last started)',
    'Bar 2, 2nd half: heard C, plays Am',
    'Bar 3: heard C, plays it as heard here (no whole-song fix)',
    'Bar 3, 2nd half: heard nothing yet',
  ]);
});

test('the spot menu and its choices', () => {
  const HEARD = readHeard('0');
  const rows = pickMenu(0, HEARD, readSpot('0:9'), readScFix('0:46'));
  assert.deepEqual(labels(rows).slice(0, 4),
    ['Pick…', "Remove this spot's fix", 'Play as heard here (C), not the whole-song fix', 'Close to C']);
  assert.ok(labels(rows).includes('Play Am7 here'));
  assert.equal(values(rows).filter((v) => /^\d+$/.test(v) && v !== '60').length, 59);
  const nothing = pickMenu(1, HEARD, none, none);
  assert.deepEqual(labels(nothing).slice(0, 2), ['Pick…', 'All chords']);
  assert.equal(values(nothing).length, 61);

  const SPOT = new Map();
  assert.equal(chooseSpot(SPOT, 5, '5'), 'Bar 3, 2nd half plays C#, only there. The same chord elsewhere stays as it is.');
  assert.equal(chooseSpot(SPOT, 4, '60'), 'Bar 3 plays the chord as heard, only there.');
  assert.equal(chooseSpot(SPOT, 4, '61'), null);
  assert.equal(chooseSpot(SPOT, 1024, '1'), null);
  assert.deepEqual([...SPOT], [[5, 5], [4, 60]]);
  assert.equal(chooseSpot(SPOT, 5, 'clear'), 'Bar 3, 2nd half plays as before.');
  assert.deepEqual([...SPOT], [[4, 60]]);
  assert.deepEqual([0, 1, 2].map(spotCountText), ['No spot fixes', '1 spot fix', '2 spot fixes']);
  assert.equal(scName(AM), 'Am');
});
