// The page's side of the Arp + Chords card check with the processor: the
// fixture the processor's block tests play must be what the page makes now.
// After a meant change of Mix cards:
//   node tools/mix-cards-fixture.mjs   (then the block tests must still pass)

import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import { FIXTURE, buildFixture, fixtureText } from '../tools/mix-cards-fixture.mjs';

test('the Arp + Chords cards the processor plays are the page\'s cards as it makes them now', () => {
  const fx = buildFixture();
  assert.equal(fs.readFileSync(FIXTURE, 'utf8'), fixtureText(fx), 'tests/fixtures/page-mix-cards.json is out of date');
  // Each case sends both parts apart, and the shifted and the unshifted arp both occur.
  for (const c of fx.cases) {
    const slot = c.sync.slots[0];
    assert.ok(slot.ev.length > 0 && slot.ev2.length > 0, c.card);
    assert.equal(c.sync.mode, 'follow');
  }
  assert.deepEqual([...new Set(fx.cases.map((c) => c.sync.slots[0].shift))].sort(), [0, 12]);
  assert.deepEqual([...new Set(fx.cases.map((c) => c.sync.slots[0].vl))].sort(), [0, 1]);
});
