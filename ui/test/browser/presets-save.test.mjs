// Save as preset in the real page in Chromium: the dialog, its toasts, the
// list sent as "savePresets" inside the plug-in or kept in local storage in
// a browser, and what happens when it cannot be kept.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pageHarness, commands, sleep } from './harness.mjs';
import { loadMy, myText, MAX_PRESETS_TEXT } from '../../src/myPresets.js';
import { toastText, msgHtml, shownText, optionOf, choose, userPreset, browserPage, pluginPage } from './presetsKit.mjs';

let h;
before(async () => {
  h = await pageHarness();
});
after(async () => {
  if (h) await h.close();
});

test('Save as preset: empty name, new name with cards, same name again; the toasts and the stored list', async () => {
  const { page, context, errors } = await browserPage(h);
  await page.click('#saveStyle');
  assert.equal(await page.$eval('#styleName', (el) => el.value), 'My Pulse');
  assert.equal(await page.$eval('#styleName', (el) => document.activeElement === el), true);
  await page.fill('#styleName', '   ');
  await page.click('#styleOk');
  assert.equal(await toastText(page), 'Give the preset a name.');
  assert.equal(await page.$eval('#saveDlg', (d) => d.open), true);

  await page.fill('#styleName', 'Night drive');
  await page.press('#styleName', 'Enter');
  assert.equal(await toastText(page), "Saved “Night drive” with your ideas. It's in Preset and Music style, in every project.");
  assert.equal(await page.$eval('#saveDlg', (d) => d.open), false);
  const list = await page.evaluate(() => JSON.parse(localStorage.getItem('tarovin-presets-v1')));
  assert.equal(list.length, 1);
  assert.equal(list[0].n, 'Night drive');
  assert.equal(list[0].cards.arp.length, 8);
  assert.equal(await shownText(page, 'style'), 'Night drive ♥');
  assert.equal(await page.$eval('#delStyle', (b) => b.hidden), false);

  await page.click('#saveStyle');
  assert.equal(await page.$eval('#styleName', (el) => el.value), 'Night drive');
  await page.click('#styleCards');
  await page.click('#styleOk');
  assert.equal(await toastText(page), 'Updated “Night drive”.');
  const again = await page.evaluate(() => JSON.parse(localStorage.getItem('tarovin-presets-v1')));
  assert.equal(again.length, 1);
  assert.equal(again[0].cards, undefined);

  await page.click('#saveStyle');
  await page.press('#styleName', 'Escape');
  assert.equal(await page.$eval('#saveDlg', (d) => d.open), false);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the plug-in sends the list as "savePresets"; its text comes back through "init" and reads the same', async () => {
  const { page, context, errors } = await pluginPage(h, '[]');
  await page.click('#saveStyle');
  await page.fill('#styleName', 'Round trip');
  await page.click('#styleOk');
  const sent = await commands(page, 'savePresets');
  assert.equal(sent.length, 1);
  const list = JSON.parse(sent[0].value.json);
  assert.equal(list[0].n, 'Round trip');
  await context.close();

  const second = await pluginPage(h, sent[0].value.json);
  const value = await optionOf(second.page, 'style', 'Round trip ♥');
  assert.equal(value, 'm0');
  await second.page.selectOption('#style', value);
  assert.equal(await msgHtml(second.page), '<b>Round trip</b>: settings and the saved cards are back. Undo brings the last cards back.');
  assert.deepEqual(errors, []);
  assert.deepEqual(second.errors, []);
  await second.context.close();
});

test('a list longer than the store keeps is not sent, and no "Saved" toast shows', async () => {
  // One stored preset whose cards bring the list to 40 characters under what the store keeps.
  const withName = (len) => JSON.stringify([userPreset('Big', {
    cards: { arp: Array.from({ length: 8 }, (_, i) => ({ g: { kind: 'rhythm', style: 'Keys', seq: 'x---', name: `${i}`.padEnd(len, 'n') }, locked: true })) },
  })]);
  const probe = myText(loadMy(withName(1000))).length;
  const text = withName(1000 + Math.floor((MAX_PRESETS_TEXT - 40 - probe) / 8));
  const kept = myText(loadMy(text));
  assert.ok(kept !== null && kept.length > MAX_PRESETS_TEXT - 48);
  const { page, context, errors } = await pluginPage(h, text);
  await page.click('#saveStyle');
  await page.fill('#styleName', 'One more');
  await page.click('#styleCards');
  await page.click('#styleOk');
  assert.equal(await toastText(page), "Couldn't keep the preset.");
  assert.deepEqual(await commands(page, 'savePresets'), []);
  assert.equal(await page.$eval('#saveDlg', (d) => d.open), true, 'the dialog stays for another try');
  assert.deepEqual(errors, []);
  await context.close();
});

test('a browser that cannot store the list says so and keeps the list it had', async () => {
  const { page, context, errors } = await browserPage(h);
  await page.evaluate(() => {
    const set = Storage.prototype.setItem;
    Storage.prototype.setItem = function setItem(k, v) {
      if (k === 'tarovin-presets-v1') throw new Error('QuotaExceededError');
      return set.call(this, k, v);
    };
  });
  await page.click('#saveStyle');
  await page.fill('#styleName', 'Nowhere');
  await page.click('#styleOk');
  assert.equal(await toastText(page), "Couldn't keep the preset in this browser.");
  assert.equal(await optionOf(page, 'style', 'Nowhere ♥'), null);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a preset with open cards ends in one "sync"; typed names never play the computer keyboard', async () => {
  const { page, context, errors } = await pluginPage(h, '[]');
  await sleep(400);
  const n = (await commands(page, 'sync')).length;
  await choose(page, 'style', 'Wild card');
  await sleep(600);
  assert.equal((await commands(page, 'sync')).length, n + 1);

  await page.click('#saveStyle');
  await page.fill('#styleName', '');
  await page.keyboard.type('asdfz');
  assert.equal(await page.$eval('#styleName', (el) => el.value), 'asdfz');
  await page.keyboard.press('Escape');
  assert.deepEqual(await commands(page, 'uiChord'), []);
  assert.deepEqual(errors, []);
  await context.close();
});
