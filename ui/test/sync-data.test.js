import { test } from 'node:test';
import assert from 'node:assert/strict';
import { defaultState } from '../src/state.js';
import { syncData, slotData } from '../src/syncData.js';
import { cardPlay, realizeCard } from '../src/cardPlay.js';
import { makeGenome } from '../src/gen/newIdea.js';
import { render } from '../src/gen/render.js';
import { realize } from '../src/gen/realize.js';
import { parseChord } from '../src/gen/chords.js';
import { progChordFor } from '../src/gen/chordSources.js';

const ev = (over) => ({ t: 0, off: 0, dur: 120, k: 0, oct: 0, vel: 100, pass: 0, bar: 0, ...over });

test('a card sends its rows, its range and voice leading only when no event is fixed', () => {
  const cases = [
    [[ev({ vl: 1 }), ev({ vl: 1, t: 240 })], 1],
    [[ev({ vl: 1 }), ev({ fix: 1 })], 0],
    [[ev({})], 0],
  ];
  for (const [events, vl] of cases) {
    const s = slotData({ range: 3 }, events, [{ tick: 0, dur: 120, pitch: 60, vel: 100, pass: 0 }]);
    assert.deepEqual(Object.keys(s), ['range', 'vl', 'ev', 'prog']);
    assert.equal(s.vl, vl);
    assert.equal(s.range, 3);
    assert.equal(s.ev[0].length, 13);
    assert.deepEqual(s.prog, [[0, 120, 60, 100]]);
  }
});

test('an Arp + Chords card sends its two parts separately', () => {
  const events = [
    ev({ mx: 0, mrg: 1, msh: 12, vl: 1 }), ev({ mx: 0, mrg: 1, msh: 12, vl: 1, t: 120 }),
    ev({ mx: 1, mrg: 3, fix: 1, tri: 2 }),
  ];
  const s = slotData({ range: 1, kind: 'mix' }, events, []);
  assert.deepEqual([s.range, s.vl, s.shift, s.range2, s.ev.length, s.ev2.length], [1, 1, 12, 3, 2, 1]);
  assert.equal(s.ev2[0][11], 2);
  const onlyChords = slotData({ kind: 'mix' }, [ev({ mx: 1, mrg: 2 })], []);
  assert.deepEqual([onlyChords.range, onlyChords.shift, onlyChords.ev.length], [2, 0, 0]);
});

test('the message carries the page settings the processor reads', () => {
  const cases = [
    // [state changes, expected fields]
    [{ src: 'live' }, { mode: 'follow', anchor: 0, keyOverride: 0, thruLevel: 0.7, syncAudition: true }],
    [{ src: 'prog', keyOv: 0, syncAud: false }, { mode: 'prog', keyOverride: 0xab5, syncAudition: false }],
    [{ src: 'cap', cap: { host: true, start: 7680, segs: [] } }, { mode: 'cap', anchor: 7680 }],
    [{ src: 'cap', cap: { host: false, start: 7680, segs: [] } }, { anchor: 0 }],
    [{ thruLvl: undefined, latch: true, thru: true, playing: 5 }, { thruLevel: 1, latch: true, thru: true, playing: 5 }],
  ];
  for (const [over, want] of cases) {
    const S = { ...defaultState(true), ...over };
    const d = syncData(S, [], 'UI');
    assert.equal(d.ui, 'UI');
    for (const [k, v] of Object.entries(want)) assert.deepEqual(d[k], v, `${JSON.stringify(over)}: ${k}`);
  }
  assert.deepEqual(Object.keys(syncData(defaultState(true), [], '')),
    ['ui', 'keyOverride', 'playing', 'mode', 'anchor', 'latch', 'thru', 'thruLevel', 'syncAudition', 'slots']);
});

test('with the input as source a card sends its notes over the typed progression', () => {
  const S = defaultState(true);
  S.slots = Array.from({ length: 8 }, (_, i) => ({ g: makeGenome({ char: 'Flow', seq: true, range: 2 }, 1000 + i), locked: false }));
  S.prog = ['Dm7', 'G7', 'Cmaj7', 'A7'];
  const g = S.slots[1].g;
  const events = render(g);
  const overProg = realize(events, (bar) => progChordFor({ prog: S.prog, keyOv: -1 }, bar), g.range);
  const live = cardPlay(1, S, parseChord('F#m'));
  assert.deepEqual(live.notes, overProg);

  S.src = 'prog';
  S.prog = ['C', 'F', 'G', 'C'];
  const prog = cardPlay(1, S);
  assert.deepEqual(prog.notes, realize(events, (bar) => progChordFor({ prog: S.prog, keyOv: -1 }, bar), g.range));
  assert.notDeepEqual(prog.notes, overProg, 'a changed progression changes the notes');
});

test('an Arp + Chords card realises each part with its own range, the arp raised by its shift', () => {
  const chord = parseChord('C');
  const events = [ev({ mx: 0, mrg: 1, msh: 12 }), ev({ mx: 1, mrg: 2, fix: 1, t: 0, k: 1 })];
  const notes = realizeCard(events, () => chord, 4);
  const arp = realize([events[0]], () => chord, 1)[0];
  const chords = realize([events[1]], () => chord, 2)[0];
  assert.deepEqual(notes.map((n) => n.pitch), [chords.pitch, arp.pitch + 12].sort((a, b) => a - b));
});
