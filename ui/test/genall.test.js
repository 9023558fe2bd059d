// New ideas filling the cards of a page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { resetSeedCounter, candidateSeed, clone } from '../src/gen/index.js';
import { genAll } from '../src/gen/genAll.js';
import { judgeChordFor } from '../src/gen/chordSources.js';
import { judgeIdea } from '../src/gen/ideaJudge.js';
import { ideaPrint, similarity } from '../src/gen/similarity.js';

// The generator settings of a fresh page.
const SETTINGS = { char: 'Pulse', energy: 0.58, human: 0.66, surprise: 0.5, colour: 0, range: 2, rate: 'auto' };
const freshPage = () => ({ S: {}, settings: () => ({ ...SETTINGS }) });
const hashOf = (slots) => createHash('sha256').update(JSON.stringify(slots.map((s) => s.g))).digest('hex');

// Changes when anything that makes, renders, realises, checks, scores or
// selects new ideas changes: a new layer of new ideas must update it knowingly.
const GOLDEN_20261022 = '2030df1e66dcf577f2a543ab75da8ee4219a2a2fcaa7ae96b555f77d58a81433';

test('a fresh page gets eight ideas from seed 20261022, the same every time', () => {
  resetSeedCounter();
  const a = freshPage();
  const res = genAll(20261022, a);
  assert.equal(a.S.slots.length, 8);
  for (const slot of a.S.slots) {
    assert.equal(slot.locked, false);
    assert.ok(slot.g && slot.g.sq, 'an arp pattern');
    assert.equal(slot.g.vl, 1);
  }
  assert.equal(new Set(a.S.slots.map((s) => s.g)).size, 8);
  assert.ok(res.tries >= res.pool && res.pool > 0);
  resetSeedCounter();
  const b = freshPage();
  genAll(20261022, b);
  assert.equal(hashOf(b.S.slots), hashOf(a.S.slots));
  assert.equal(hashOf(a.S.slots), GOLDEN_20261022);
});

test('hearted cards stay as they are; the open ones get new ideas that differ from them', () => {
  resetSeedCounter();
  const page = freshPage();
  genAll(20261022, page);
  const slots = page.S.slots;
  for (const i of [1, 4]) slots[i].locked = true;
  const before = slots.map((s) => s);
  const hearted = [1, 4].map((i) => clone(slots[i]));
  const res = genAll(777, page);
  assert.equal(res.gs.length, 18); // min(24, 3 x 6)
  for (const i of [1, 4]) {
    assert.equal(page.S.slots[i], before[i]);
    assert.deepEqual(clone(page.S.slots[i]), hearted[[1, 4].indexOf(i)]);
  }
  const cf = judgeChordFor(null);
  const keptPrints = [1, 4].map((i) => ideaPrint(judgeIdea(slots[i].g, cf).notes));
  for (const i of [0, 2, 3, 5, 6, 7]) {
    assert.notEqual(page.S.slots[i], before[i]);
    assert.equal(page.S.slots[i].locked, false);
    const p = ideaPrint(judgeIdea(page.S.slots[i].g, cf).notes);
    for (const k of keptPrints) assert.ok(similarity(p, k) <= 0.6);
  }
});

test('every card hearted: nothing is made and no card changes', () => {
  resetSeedCounter();
  const page = freshPage();
  genAll(5, page);
  for (const s of page.S.slots) s.locked = true;
  const before = JSON.stringify(page.S.slots);
  let made = 0;
  page.S.page = 'rhythm';
  page.makeRhythm = () => { made++; return null; };
  const res = genAll(6, page);
  assert.equal(made, 0);
  assert.equal(res.tries, 0);
  assert.equal(JSON.stringify(page.S.slots), before);
});

test('a state without eight cards gets eight', () => {
  for (const slots of [undefined, [], [{ g: null, locked: true }], 'x']) {
    resetSeedCounter();
    const page = { S: { slots }, settings: SETTINGS };
    genAll(1, page);
    assert.equal(page.S.slots.length, 8);
    assert.ok(page.S.slots.every((s) => s.g && !s.locked));
  }
});

test('the page decides the maker; candidate k takes seed + 7919 k and the page FX mode', () => {
  const seed = 4294967000;
  const calls = [];
  const base = clone((() => { resetSeedCounter(); const p = freshPage(); genAll(9, p); return p.S.slots[0].g; })());
  const page = {
    S: { page: 'rhythm', rFx: 'lift', fx: 'none', mixBal: 0.2 },
    settings: SETTINGS,
    rSettings: () => ({ style: 'Stabs' }),
    makeRhythm: (rs, s) => { calls.push(['rhythm', rs.style, s]); return { ...base, name: `r${s}` }; },
    makeMix: (st, rs, s, bal) => { calls.push(['mix', st.char, rs.style, s, bal]); return { ...base, name: `m${s}` }; },
    addFx: (g, mode, s) => { calls.push(['fx', mode, s]); return g; },
  };
  genAll(seed, page);
  assert.deepEqual(calls.slice(0, 4), [
    ['rhythm', 'Stabs', candidateSeed(seed, 0)], ['fx', 'lift', candidateSeed(seed, 0)],
    ['rhythm', 'Stabs', candidateSeed(seed, 1)], ['fx', 'lift', candidateSeed(seed, 1)],
  ]);
  assert.equal(candidateSeed(seed, 1), (seed + 7919) % 2 ** 32);
  calls.length = 0;
  page.S.page = 'mix';
  genAll(seed, page);
  assert.deepEqual(calls[0], ['mix', 'Pulse', 'Stabs', candidateSeed(seed, 0), 0.2]);
  assert.ok(calls.every((c) => c[0] === 'mix'), 'new Mix ideas get no FX');
  calls.length = 0;
  page.S.page = 'arp';
  genAll(seed, page);
  assert.deepEqual(calls[0], ['fx', 'none', candidateSeed(seed, 0)]);
  assert.ok(page.S.slots.every((s) => s.g.vl === 1));
});
