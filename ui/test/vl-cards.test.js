// The page's side of the voice-led card check with the processor: the
// fixture the processor's block tests play must be what the page makes now.
// After a meant change of the page's realisation:
//   node tools/vl-cards-fixture.mjs   (then the block tests must still pass)

import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import { FIXTURE, buildFixture, fixtureText } from '../tools/vl-cards-fixture.mjs';

test('the voice-led cards the processor plays are the page\'s cards as it makes them now', () => {
  const fx = buildFixture();
  assert.equal(fs.readFileSync(FIXTURE, 'utf8'), fixtureText(fx), 'tests/fixtures/page-vl-cards.json is out of date');
  // The check means something only when the voicing moves and the cards are voice-led.
  assert.ok(fx.cases.every((c) => c.sync.slots[0].vl === 1 && c.sync.mode === 'follow'));
  const classic = fx.cases.filter((c) => !c.tri);
  assert.ok(classic.length > 0);
  for (const c of classic) assert.ok(new Set(c.bars.map((b) => b.word)).size > 1, `${c.card}: the voicing never moved`);
});
