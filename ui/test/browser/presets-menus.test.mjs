// The preset and music-style menus in the real page in Chromium: the lists,
// what a preset or a style sets, the pick remembered by name, and a user
// preset's cards coming back with one Undo step.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pageHarness, shownCards, until } from './harness.mjs';
import { stored, toastText, msgHtml, menuValue, shownText, choose, userPreset, browserPage } from './presetsKit.mjs';

let h;
before(async () => {
  h = await pageHarness();
});
after(async () => {
  if (h) await h.close();
});

test('the menus list the styles and every preset in their groups, in first-appearance order', async () => {
  const { page, context, errors } = await browserPage(h);
  const menus = await page.evaluate(() => ['style', 'genre'].map((id) => {
    const el = document.getElementById(id);
    return {
      first: el.options[0].textContent,
      groups: Array.from(el.querySelectorAll('optgroup')).map((g) => [g.label, g.children.length]),
    };
  }));
  const [arp, rhy] = menus;
  assert.equal(arp.first, 'Any style');
  assert.deepEqual(arp.groups.slice(0, 3), [['Music styles', 18], ['Duskvane presets', 12], ['Duskvane · Pop', 6]]);
  assert.equal(arp.groups.filter(([g]) => g !== 'Music styles').reduce((n, [, k]) => n + k, 0), 120);
  assert.equal(arp.groups[arp.groups.length - 1][0], 'Duskvane · Ambient / cinematic');
  assert.equal(rhy.groups.filter(([g]) => g !== 'Music styles').reduce((n, [, k]) => n + k, 0), 80);
  assert.deepEqual(rhy.groups[rhy.groups.length - 1], ['Duskvane · Players', 8]);
  assert.deepEqual(errors, []);
  await context.close();
});

test('an arp preset sets the controls and makes new ideas; a chord-rhythm preset leaves the arp settings alone', async () => {
  const { page, context, errors } = await browserPage(h);
  await choose(page, 'style', 'Echo chorus pluck');
  let s = await stored(page);
  assert.deepEqual([s.char, s.energy, s.human, s.surprise, s.range, s.rate, s.fx, s.aGenre, s.pick],
    ['Flow', 0.4, 0.6, 0.35, 2, 'auto', 'echo', 'Pop', 'f:Echo chorus pluck']);
  assert.match(await msgHtml(page), /^<b>Echo chorus pluck:<\/b> 8 new ideas from \d+ tries\..* Undo brings the last cards back\.$/);
  assert.equal(await page.$eval('#undo', (b) => b.disabled), false);

  await page.click('#pgRhy');
  await choose(page, 'genre', 'Ghost-note chops');
  s = await stored(page);
  assert.deepEqual([s.char, s.energy, s.human, s.surprise, s.range, s.rate, s.fx],
    ['Flow', 0.4, 0.6, 0.35, 2, 'auto', 'echo'], 'the arp tab is untouched');
  assert.deepEqual([s.rStyle, s.rDensity, s.rSync, s.rLength, s.rHuman, s.rVoice, s.rFeel, s.rFx],
    ['Funk', 0.65, 0.7, 0.2, 0.7, 'shell', 'auto', 'auto']);
  assert.equal(await page.$eval('#rstyles [aria-pressed="true"]', (b) => b.dataset.name), 'Funk');

  await choose(page, 'genre', 'House');
  s = await stored(page);
  assert.deepEqual([s.rGenre, s.rStyle, s.rDensity, s.rVoice, s.pick], ['House', 'Stabs', 0.55, 'auto', '']);
  assert.match(await msgHtml(page), /^<b>House:<\/b> 8 new chord rhythms from \d+ tries\./);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the pick is remembered by name: deleting a user preset listed before it keeps "Funk pluck" shown', async () => {
  const { page, context, errors } = await browserPage(h, JSON.stringify([userPreset('Mine')]));
  await choose(page, 'style', 'Funk pluck');
  await choose(page, 'style', 'Mine');
  await choose(page, 'style', 'Funk pluck');
  // Menu values are list positions; the pick is by name, so a removal before it does not shift it.
  await page.evaluate(() => {
    const list = JSON.parse(localStorage.getItem('tarovin-presets-v1'));
    localStorage.setItem('tarovin-presets-v1', JSON.stringify([{ ...list[0], n: 'Other' }, ...list]));
  });
  await page.reload();
  await until(async () => (await shownCards(page)).names.length === 8, 15000, 'eight cards');
  await choose(page, 'style', 'Other');
  await page.click('#delStyle');
  assert.equal(await toastText(page), 'Deleted “Other”.');
  await choose(page, 'style', 'Funk pluck');
  await page.reload();
  await until(async () => (await shownCards(page)).names.length === 8, 15000, 'eight cards');
  assert.equal(await shownText(page, 'style'), 'Funk pluck');

  // The same holds for a user preset: "Mine" stays shown when the one before it goes elsewhere.
  await page.evaluate(() => {
    const list = JSON.parse(localStorage.getItem('tarovin-presets-v1'));
    localStorage.setItem('tarovin-presets-v1', JSON.stringify([{ ...list[0], n: 'First' }, ...list]));
  });
  await page.reload();
  await until(async () => (await shownCards(page)).names.length === 8, 15000, 'eight cards');
  await choose(page, 'style', 'Mine');
  assert.equal(await menuValue(page, 'style'), 'm1');
  // Another window deletes "First".
  await page.evaluate(() => {
    const list = JSON.parse(localStorage.getItem('tarovin-presets-v1'));
    localStorage.setItem('tarovin-presets-v1', JSON.stringify(list.slice(1)));
  });
  await page.reload();
  await until(async () => (await shownCards(page)).names.length === 8, 15000, 'eight cards');
  await page.click('#pgRhy');
  assert.equal(await shownText(page, 'genre'), 'Mine');
  assert.equal(await menuValue(page, 'genre'), 'm0');
  assert.deepEqual(errors, []);
  await context.close();
});

test('a user preset with cards saved on Chord rhythm brings back both tabs; one Undo restores the cards before', async () => {
  const { page, context, errors } = await browserPage(h);
  const arpCards = (await stored(page)).slots;
  await page.click('#pgRhy');
  await until(async () => (await stored(page)).page === 'rhythm', 5000, 'the rhythm tab');
  const rhyCards = (await stored(page)).slots;
  await page.click('#rSave');
  assert.equal(await page.$eval('#styleName', (el) => el.value), 'My Stabs chords');
  await page.fill('#styleName', 'Both');
  await page.click('#styleOk');
  await page.click('#newIdeas');
  const before = (await stored(page)).slots;
  await page.click('#pgArp');
  await page.click('#newIdeas');
  await page.click('#pgRhy');
  assert.notDeepEqual((await stored(page)).slots, rhyCards);

  await choose(page, 'genre', 'Both ♥');
  let s = await stored(page);
  assert.deepEqual(s.slots, rhyCards);
  assert.deepEqual(s.pagesData.arp.slots, arpCards);
  assert.equal(s.sel, 0);
  assert.equal(await msgHtml(page), '<b>Both</b>: settings and the saved cards are back. Undo brings the last cards back.');
  await page.click('#undo');
  s = await stored(page);
  assert.deepEqual(s.slots, before);
  assert.notDeepEqual(s.pagesData.arp.slots, arpCards);
  assert.deepEqual(errors, []);
  await context.close();
});
