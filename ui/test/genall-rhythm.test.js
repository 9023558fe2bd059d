// New ideas on the Chord rhythm tab, and new ideas with FX.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { resetSeedCounter, makeRhythm, withFx, fxTags } from '../src/gen/index.js';
import { genAll } from '../src/gen/genAll.js';

const RS = { style: 'Comp', density: 0.55, human: 0.6, sync: 0.45, length: 0.5, voicing: 'auto', feel: 'auto' };
const ARP = { char: 'Pulse', energy: 0.58, human: 0.66, surprise: 0.5, colour: 0, range: 2, rate: 'auto' };

function fill(S, seed) {
  resetSeedCounter();
  const page = { S, settings: () => ({ ...ARP }), rSettings: () => ({ ...RS }), makeRhythm, addFx: withFx };
  return { page, res: genAll(seed, page) };
}

test('the Chord rhythm tab fills its cards with chord rhythms, the same every time', () => {
  const a = fill({ page: 'rhythm', rFx: 'auto' }, 31337);
  const gs = a.page.S.slots.map((s) => s.g);
  assert.equal(gs.length, 8);
  for (const g of gs) {
    assert.equal(g.kind, 'rhythm');
    assert.equal(g.style, 'Comp');
    assert.equal(g.vl, undefined, 'chord rhythms are voiced by their player');
  }
  assert.ok(gs.some((g) => g.fx) && gs.some((g) => !g.fx), 'Auto FX leaves some cards clean');
  assert.ok(a.res.tries >= 24 && a.res.pool > 0);
  const b = fill({ page: 'rhythm', rFx: 'auto' }, 31337);
  assert.deepEqual(b.page.S.slots.map((s) => s.g), gs);
});

test('FX "off" on the Chord rhythm tab and "heavy" on the Arp tab', () => {
  const off = fill({ page: 'rhythm', rFx: 'off' }, 5);
  assert.ok(off.page.S.slots.every((s) => s.g.fx === undefined));
  const heavy = fill({ page: 'arp', fx: 'heavy' }, 5);
  for (const { g } of heavy.page.S.slots) {
    assert.ok(g.sq && g.vl === 1 && g.fx);
    assert.ok(Array.isArray(fxTags(g)));
  }
});
