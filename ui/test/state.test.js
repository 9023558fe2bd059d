import { test } from 'node:test';
import assert from 'node:assert/strict';
import { defaultState, stateJson, lastSettingsJson, LAST_KEYS, charLabel } from '../src/state.js';
import { parseSaved, mergeKnown, browserStart, look21, look27, mendCards, plainData } from '../src/stateMend.js';

const genome = (name) => ({ name, char: 'Flow', range: 2, stepT: 120, L: 16 });
const eightCards = () => Array.from({ length: 8 }, (_, i) => ({ g: genome(`Idea ${i}`), locked: i === 2 }));

test('the source defaults to the input in the plug-in and to the typed progression in a browser', () => {
  assert.equal(defaultState(true).src, 'live');
  assert.equal(defaultState(false).src, 'prog');
  assert.deepEqual(defaultState(false).prog, ['Am9', 'Fmaj7', 'Cmaj7', 'G6']);
});

test('stateJson is compact, keeps only {g, locked} per card and leaves the open tab out of pagesData', () => {
  const S = defaultState(true);
  S.slots = eightCards().map((c) => ({ ...c, ev: [1, 2], notes: [3] }));
  S.page = 'rhythm';
  S.pagesData = { rhythm: { slots: [] }, arp: { slots: eightCards(), sel: 1, playing: 0, secK: '' } };
  const text = stateJson(S);
  assert.equal(text, JSON.stringify(JSON.parse(text)), 'no white space between tokens');
  assert.ok(text.includes('"f102":true'), 'the latch marker in the exact form the processor looks for');
  const back = JSON.parse(text);
  assert.equal(back.v, 1);
  assert.deepEqual(Object.keys(back.s.slots[0]), ['g', 'locked']);
  assert.equal(back.s.slots[2].locked, true);
  assert.deepEqual(Object.keys(back.s.pagesData), ['arp']);
  assert.deepEqual(Object.keys(back.s).slice(0, 5), ['char', 'energy', 'human', 'surprise', 'colour']);
});

test('the last settings hold the 32 keys that are set and never chords, key, source or cards', () => {
  assert.equal(LAST_KEYS.length, 32);
  const S = defaultState(true);
  S.rGroove = 'lock';
  const last = JSON.parse(lastSettingsJson(S, false));
  assert.equal(last.v, 1);
  assert.equal(last.on, false);
  assert.equal(last.s.rGroove, 'lock');
  assert.ok(!('ilock' in last.s), 'unset keys are left out');
  for (const k of ['prog', 'cap', 'keyOv', 'src', 'slots', 'sel', 'bpm']) assert.ok(!(k in last.s), k);
});

test('restored values are brought into range; unreadable ones leave the current value', () => {
  const cases = [
    ['bpm', 0, 60], ['bpm', 999, 180], ['bpm', '140', 140], ['bpm', 'fast', 122], ['bpm', null, 122],
    ['energy', -1, 0], ['energy', 7, 1], ['energy', NaN, 0.58], ['range', 9, 4], ['range', 0.4, 1],
    ['thruLvl', 0, 0.1], ['keyOv', 12, -1], ['keyOv', 15, -1], ['keyOv', -5, -1], ['keyOv', 'D', -1], ['keyOv', '2', 2], ['keyOv', 11, 11], ['sel', 99, 7], ['playing', -3, 0],
    ['speed', 3, 1], ['speed', 0.5, 0.5], ['char', 'Jazz', 'Pulse'], ['char', 'Wild', 'Wild'],
    ['rate', 160, '160'], ['rate', 'warp', 'auto'], ['page', 'song', 'arp'], ['src', 'cap', 'cap'],
    ['w', '1480', '1480'], ['w', 100, '360'], ['w', '5000', '1800'], ['latch', 'yes', false],
    ['busyLvl', 0.3, 0.25], ['busyLvl', -4, -1], ['prog', 'C G', ['Am9', 'Fmaj7', 'Cmaj7', 'G6']],
    ['prog', Array(16).fill('C'), ['C', 'C', 'C', 'C']], ['prog', ['Dm', 7, null], ['Dm', '7', '', '']],
    ['slots', eightCards().slice(0, 7), 'unchanged'], ['songStart', 0, 1], ['rollBars', 3, undefined],
  ];
  for (const [key, input, want] of cases) {
    const S = defaultState(false);
    const before = S[key];
    mergeKnown(S, { [key]: input });
    assert.deepEqual(S[key], want === 'unchanged' ? before : want, `${key} = ${JSON.stringify(input)}`);
  }
});

test('unknown keys are never merged', () => {
  const S = defaultState(false);
  mergeKnown(S, { innerHTML: 'x', constructor: 1, toString: 2 });
  assert.ok(!Object.prototype.hasOwnProperty.call(S, 'innerHTML'));
  assert.ok(!Object.prototype.hasOwnProperty.call(S, 'constructor'));
  assert.equal(typeof S.toString, 'function');
});

test('a stored capture with a tempo of 0 comes back playable at 120', () => {
  const S = defaultState(false);
  mergeKnown(S, { cap: { segs: [{ t: 0, notes: [60, 64, 67], name: 'C' }, { t: -5, notes: [1] }], bars: 3, bpm: 0 } });
  assert.equal(S.cap.bpm, 120);
  assert.equal(S.cap.bars, 8);
  assert.equal(S.cap.segs.length, 1);
});

test('a parsed "__proto__" key reaches no object, at any depth', () => {
  const text = '{"v":1,"s":{"__proto__":{"polluted":1},"slots":[' + Array.from({ length: 8 },
    () => '{"g":{"name":"A b","__proto__":{"polluted":2}},"locked":false}').join(',') + ']}}';
  const saved = parseSaved(text);
  const S = defaultState(false);
  mergeKnown(S, saved.s);
  assert.equal(({}).polluted, undefined);
  assert.equal(S.polluted, undefined);
  assert.equal(S.slots[0].g.polluted, undefined);
  assert.equal(Object.getPrototypeOf(S.slots[0].g), Object.prototype);
  // The same text turned into objects some other way (plain JSON.parse keeps
  // "__proto__" as an own key) is cleaned on the way in: copying that key into
  // a fresh object would set the copy's prototype instead.
  const raw = JSON.parse(text);
  const cards = mendCards(raw.s.slots);
  for (const card of cards) {
    assert.equal(Object.getPrototypeOf(card.g), Object.prototype);
    assert.ok(!('polluted' in card.g), 'the polluting key reaches no copied card');
    assert.equal(card.g.name, 'A b');
  }
  const nested = plainData(JSON.parse('{"a":[{"b":{"__proto__":{"polluted":3},"c":1}}]}'));
  assert.equal(Object.getPrototypeOf(nested.a[0].b), Object.prototype);
  assert.ok(!('polluted' in nested.a[0].b));
  assert.deepEqual(nested, { a: [{ b: { c: 1 } }] });
  assert.equal(({}).polluted, undefined);
});

test('a browser store that is unreadable or not v 1 counts as nothing saved', () => {
  for (const text of [null, '', '{', '{"v":2,"s":{"bpm":100}}', '[1,2]', '{"v":1,"s":[]}']) {
    const S = browserStart(text);
    assert.deepEqual(S, defaultState(false), String(text));
  }
  assert.equal(browserStart('{"v":1,"s":{"bpm":100}}').bpm, 100);
});

test('look migrations', () => {
  const cases = [
    // [restored record, look before, latch before, look after, latch after]
    [{ look27: true, f102: true, skin: 'night', latch: true }, 'night', true, 'night', true],
    [{ f102: true, skin: 'ember' }, 'ember', true, 'clean', true],
    [{ look27: true, skin: 'ember', latch: true }, 'ember', true, 'ember', false],
  ];
  for (const [src, skin, latch, wantSkin, wantLatch] of cases) {
    const S = { skin, latch };
    look27(S, src);
    assert.deepEqual([S.skin, S.latch, S.look27, S.f102], [wantSkin, wantLatch, true, true], JSON.stringify(src));
  }
  const old = { skin: 'night' };
  look21(old, { skin: 'night' });
  assert.equal(old.skin, 'aurora');
  const kept = { skin: 'ember' };
  look21(kept, { skin: 'ember' });
  assert.equal(kept.skin, 'ember');
});

test('card labels by kind of idea', () => {
  assert.equal(charLabel({ char: 'Bounce' }), 'Bounce');
  assert.equal(charLabel({ kind: 'rhythm', style: 'Comp' }), 'Comp');
  assert.equal(charLabel({ kind: 'rhythm', style: 'Comp', genre: 'Gospel' }), 'Gospel');
  assert.equal(charLabel({ kind: 'mix', a: { char: 'Flow' }, c: { style: 'Keys' } }), 'Flow + Keys');
  assert.equal(charLabel(null), '');
});
