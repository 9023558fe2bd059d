// The page's side of the check with the processor and the host: the fixture the
// processor's block tests and the Ardour suite play must be what the page makes
// now. After a meant change of cards, edits or sections:
//   node tools/edited-cards-fixture.mjs   (then the block tests and the Ardour suite must still pass)

import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import { CARD, EDITS, FIXTURE, OTHER, buildFixture, fixtureText } from '../tools/edited-cards-fixture.mjs';

const key = (r) => `${r[0]}:${r[2]}`;

test('the edited card and the picked section the processor plays are what the page makes now', () => {
  const fx = buildFixture();
  assert.equal(fs.readFileSync(FIXTURE, 'utf8'), fixtureText(fx), 'tests/fixtures/page-edited-cards.json is out of date');
  for (const c of fx.cases) {
    assert.equal(c.sync.mode, 'follow', c.name);
    assert.equal(c.sync.playing, CARD, c.name);
    assert.equal(c.sync.slots.length, 8, c.name);
    // The notes the slot carries are the ones the roll shows over the typed chord.
    assert.deepEqual(c.sync.slots[CARD].prog, c.notes, c.name);
    assert.notDeepEqual(c.notes, c.instead, c.name);
  }
  // Only the selected card plays its section: the other idea is sent as itself.
  const [edited, chorus] = fx.cases;
  assert.ok(edited.sync.slots[OTHER].ev.length > 0);
  assert.deepEqual(chorus.sync.slots[OTHER], edited.sync.slots[OTHER]);
});

test('the fixture shows every edit: the deleted note gone, the new velocity and the new length in place', () => {
  const [edited, chorus] = buildFixture().cases;
  const plain = edited.instead;
  const gone = plain[EDITS.del];
  const quiet = plain[EDITS.vel[0]];
  const longer = plain[EDITS.dur[0]];
  const at = (list, r) => list.find((n) => key(n) === key(r));
  assert.equal(edited.notes.length, plain.length - 1);
  assert.equal(at(edited.notes, gone), undefined, 'the deleted note is not sent');
  assert.equal(at(edited.notes, quiet)[3], EDITS.vel[1]);
  assert.notEqual(quiet[3], EDITS.vel[1]);
  assert.equal(at(edited.notes, longer)[1], EDITS.dur[1]);
  assert.notEqual(longer[1], EDITS.dur[1]);
  // The chorus is the section (wider, its own loudness), with the card's edits carried in.
  assert.equal(chorus.sync.slots[CARD].range, edited.sync.slots[CARD].range + 1);
  assert.equal(at(chorus.notes, gone), undefined, 'the deleted note is gone from the chorus too');
  assert.equal(at(chorus.notes, longer)[1], EDITS.dur[1]);
  assert.ok(at(chorus.notes, quiet)[3] < quiet[3]);
});
