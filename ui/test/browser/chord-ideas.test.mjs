// Chord ideas over the roll in Chromium: an offer tried in place, kept, undone;
// the typed chord always wins; the chord lane picks a bar's chord.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pageHarness, sleep, until } from './harness.mjs';

let h;
before(async () => {
  h = await pageHarness();
});
after(async () => {
  if (h) await h.close();
});

async function browserPage(s) {
  const context = await h.browser.newContext({ viewport: { width: 1240, height: 800 } });
  const page = await context.newPage();
  await page.addInitScript((state) => localStorage.setItem('tarovin-proto-v2', state), JSON.stringify({ v: 1, s }));
  await page.goto(h.url);
  await page.waitForSelector('#slots .slot');
  return { page, context };
}
const msg = (page) => page.textContent('#msg');
const box = (page, i) => page.inputValue(`#ch${i}`);
const band = (page, name) => page.locator('#ciBand button', { hasText: new RegExp(`^${name}$`) });

test('Try plays an offer in box 2, Back puts Am back; Play and Space around it', async () => {
  const { page, context } = await browserPage({ src: 'prog', prog: ['C', 'Am', 'F', 'G'] });
  assert.equal(await page.isVisible('#ciBand'), true);
  await band(page, '2').click();
  await band(page, 'Try').click();
  const tried = await box(page, 1);
  assert.notEqual(tried, 'Am');
  assert.match(await msg(page), new RegExp(`^Trying ${tried.replace(/[()+]/g, '\\$&')} in place of Am \\(`));
  await until(async () => (await page.textContent('#playTxt')) === 'Stop', 3000, 'Try starts playback');
  const pos = await page.textContent('#pos');
  await until(async () => (await page.textContent('#pos')) !== pos, 5000, 'the position moving');
  await band(page, 'Back').click();
  assert.equal(await box(page, 1), 'Am');
  assert.equal(await msg(page), 'Am is back.');
  await page.locator('#pos').click();
  await page.keyboard.press('Space');
  await until(async () => (await page.textContent('#playTxt')) === 'Play', 3000, 'Space stops');
  await context.close();
});

test('a chord typed into the tried box stays; Use then typing over leaves nothing to undo', async () => {
  const { page, context } = await browserPage({ src: 'prog', prog: ['C', 'Am', 'F', 'G'] });
  await band(page, '2').click();
  await band(page, 'Try').click();
  await page.fill('#ch1', 'Em7');
  await sleep(100);
  assert.equal(await box(page, 1), 'Em7');
  assert.equal(await page.locator('#ciBand button', { hasText: /^Back$/ }).count(), 0, 'the try ended');
  await page.fill('#ch1', 'Am');
  await band(page, 'Try').click();
  await band(page, 'Use').click();
  const kept = await box(page, 1);
  assert.match(await msg(page), /is now your chord for bars 2 and 6\. ↶ puts Am back\.$/);
  assert.notEqual(kept, 'Am');
  await page.fill('#ch1', 'Dm');
  await band(page, '↶').click();
  assert.equal(await msg(page), 'Chord 2 was changed by hand since, so there is nothing to undo.');
  assert.equal(await box(page, 1), 'Dm');
  await context.close();
});

test('Use, ↶ and ↷ move the chord back and forth', async () => {
  const { page, context } = await browserPage({ src: 'prog', prog: ['C', 'Am', 'F', 'G'] });
  await band(page, '3').click();
  await band(page, 'Try').click();
  await band(page, 'Use').click();
  const kept = await box(page, 2);
  await band(page, '↶').click();
  assert.equal(await box(page, 2), 'F');
  assert.equal(await msg(page), `F is back. ↷ brings ${kept} again.`);
  await band(page, '↷').click();
  assert.equal(await box(page, 2), kept);
  assert.equal(await msg(page), `${kept} again.`);
  await context.close();
});

test('two empty boxes: none for this chord; the chord lane with the live source explains itself', async () => {
  const empty = await browserPage({ src: 'prog', prog: ['Gm9', 'Ebmaj7', '', ''] });
  assert.equal((await empty.page.textContent('#ciBand')).includes('none for this chord'), true);
  await empty.context.close();

  const { page, context } = await browserPage({ src: 'live', prog: ['C', 'Am', 'F', 'G'] });
  assert.equal(await page.isVisible('#ciBand'), false, 'the band is only for Progression chords');
  const roll = await page.locator('#roll').boundingBox();
  await page.mouse.click(roll.x + 34 + (roll.width - 34) * 0.3, roll.y + 8);
  assert.equal(await msg(page), 'Chord ideas work on Progression chords. Pick Progression to change a chord.');
  await context.close();
});

test('a click on bar 6 of the chord lane picks box 2 and tries a suggestion at once', async () => {
  const { page, context } = await browserPage({ src: 'prog', prog: ['C', 'Am', 'F', 'G'] });
  const roll = await page.locator('#roll').boundingBox();
  await page.mouse.click(roll.x + 34 + ((roll.width - 34) * 5.5) / 8, roll.y + 8);
  await until(async () => (await box(page, 1)) !== 'Am', 3000, 'a suggestion tried in box 2');
  assert.equal(await band(page, '2').getAttribute('aria-pressed'), 'true');
  assert.match(await msg(page), /^Trying /);
  await context.close();
});
