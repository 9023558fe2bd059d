// The takes popover on the real page in Chromium: locks, one take, all four.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pageHarness, openPage, shownCards, until } from './harness.mjs';

let h;
before(async () => {
  h = await pageHarness();
});
after(async () => {
  if (h) await h.close();
});

const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('tarovin-proto-v2')).s);
const msgHtml = (page) => page.$eval('#msg', (el) => (el.querySelector('.mt') || el).innerHTML);

test('locks flip and say what is kept; a take and all four takes land on open cards', async () => {
  const { page, context, errors } = await openPage(h);
  await until(async () => (await shownCards(page)).names.length === 8, 15000, 'eight cards');
  await page.click('#slots .slot:nth-child(1) .nm');
  assert.equal(await page.$eval('#aTakes', (b) => b.disabled), false);

  await page.click('#aTakes');
  assert.equal(await page.$eval('#takesPop', (el) => el.hidden), false);
  await page.click('#takesPop [data-lock="g"]');
  assert.equal(await msgHtml(page), '<b>Groove locked.</b> Kept: Groove.');
  await page.click('#takesPop [data-lock="a"]');
  assert.equal(await msgHtml(page), '<b>Accents locked.</b> Kept: Groove, Accents.');
  assert.deepEqual((await stored(page)).ilock, { g: 1, a: 1 });
  await page.click('#takesPop [data-lock="a"]');
  assert.equal(await msgHtml(page), '<b>Accents free.</b> Kept: Groove.');

  const before = await stored(page);
  await page.click('#takesPop [data-take="tight"]');
  assert.equal(await page.$eval('#takesPop', (el) => el.hidden), true);
  const after = await stored(page);
  assert.match(await msgHtml(page), /^<b>Card 2:<\/b> Tight take \(on the grid, plainer notes, even accents\) of “.+”/);
  assert.equal(after.slots[1].g.take, 'tight');
  assert.equal(after.slots[1].g.origin, 'take');
  assert.deepEqual(after.slots[0], before.slots[0], 'the source card stays');

  await page.click('#slots .slot:nth-child(1) .nm');
  await page.click('#aTakes');
  await page.click('#takesPop [data-take="all"]');
  assert.match(await msgHtml(page), /^<b>Takes of “.+”:<\/b> card 2 Tight, card 3 Flowing, card 4 Syncopated, card 5 Expressive\. Kept: Groove\.$/);
  const all = await stored(page);
  assert.deepEqual(all.slots.slice(1, 5).map((c) => c.g.take), ['tight', 'flow', 'sync', 'expr']);

  // Every lock on: the take buttons are disabled.
  await page.click('#aTakes');
  for (const id of ['h', 'a', 'v', 'r']) await page.click(`#takesPop [data-lock="${id}"]`);
  assert.equal(await msgHtml(page), '<b>Everything is locked.</b> Unlock a part so the takes have something to change.');
  assert.equal(await page.$eval('#takesPop [data-take="flow"]', (b) => b.disabled), true);
  assert.deepEqual(errors, []);
  await context.close();
});
