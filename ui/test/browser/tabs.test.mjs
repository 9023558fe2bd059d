// The Chord rhythm and Arp + Chords tabs in the real page in Chromium: each
// fills its eight cards with its own kind of idea and sends them to the
// processor as that kind plays (chord rhythms fixed in place, Mix cards as two
// parts with their ranges and the arp's shift).

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pageHarness, openPage, commands, shownCards, sleep, until } from './harness.mjs';

let h;
before(async () => {
  h = await pageHarness();
});
after(async () => {
  if (h) await h.close();
});

/** The data of the last "sync" once there are more than `n`. */
async function syncAfter(page, n) {
  await until(async () => (await commands(page, 'sync')).length > n, 15000, 'a new "sync"');
  await sleep(250);
  const syncs = await commands(page, 'sync');
  return syncs[syncs.length - 1].value.data;
}

test('the Chord rhythm and Arp + Chords tabs fill their cards with their own ideas and sync them', async () => {
  const { page, context, errors } = await openPage(h, {});
  await syncAfter(page, 0);

  let n = (await commands(page, 'sync')).length;
  await page.click('#pgRhy');
  const rhythm = await syncAfter(page, n);
  assert.ok(!(await page.textContent('#msg')).includes('No new ideas'));
  assert.equal(rhythm.slots.length, 8);
  for (const slot of rhythm.slots) {
    assert.ok(slot.ev.length > 0 && slot.ev.every((row) => row[12] === 1), 'chord rhythms stay where they are voiced');
    assert.equal(slot.ev2, undefined);
  }
  assert.equal(JSON.parse(rhythm.ui).s.slots.filter((c) => c.g.kind === 'rhythm').length, 8);

  n = (await commands(page, 'sync')).length;
  await page.click('#pgMix');
  const mix = await syncAfter(page, n);
  assert.ok(!(await page.textContent('#msg')).includes('No new ideas'));
  const cards = JSON.parse(mix.ui).s.slots;
  assert.equal(cards.filter((c) => c.g.kind === 'mix').length, 8);
  mix.slots.forEach((slot, i) => {
    const g = cards[i].g;
    assert.ok(slot.ev.length > 0 && slot.ev2.length > 0, 'both parts go to the processor');
    assert.equal(slot.shift, g.a.range <= 2 ? 12 : 0);
    assert.equal(slot.range, g.a.range);
    assert.equal(slot.range2, 2);
    assert.ok(slot.prog.length >= slot.ev.length, 'the card notes hold both parts');
  });
  assert.equal((await shownCards(page)).names.length, 8);
  assert.deepEqual(errors, []);
  await context.close();
});
