// Loved on the real page in Chromium: hearts saved through the fake editor's
// Loved folder (answering as the native commands do), the panel, Use, Remove,
// automatic copies of a changed hearted card, and the browser's own store.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pageHarness, openPage, commands, sleep, until } from './harness.mjs';
import { LOVED_KEY, STORE_KEY } from '../../src/state.js';
import { ideaId } from '../../src/panels/lovedItems.js';

let h;
before(async () => {
  h = await pageHarness();
});
after(async () => {
  if (h) await h.close();
});

const HELD = { tick: { held: [60, 64, 67] } };

async function pluginPage(host = HELD) {
  const p = await openPage(h, host);
  await until(async () => (await commands(p.page, 'sync')).length > 0, 15000, 'the first "sync"');
  await sleep(200);
  return p;
}

const storedLoved = (page) => page.evaluate(() => window.__fake.loved());
const rows = (page) => page.$$eval('#lovedList .lovedRow b', (els) => els.map((e) => e.textContent));
const toast = (page) => page.$eval('#toast', (el) => el.textContent);

test('plug-in: a heart saves the card once to Loved; the panel lists it, Remove sends it to the trash', async () => {
  const { page, context, errors } = await pluginPage();
  assert.equal(await page.isVisible('#lovedBtn'), true);
  assert.equal(await page.$eval('#lovedN', (el) => el.textContent), '');
  const name = await page.$eval('#slots .slot:nth-child(2) .nm', (el) => el.textContent);
  await page.click('#slots .slot:nth-child(2) .hrt');
  const saved = await until(async () => (await commands(page, 'lovedSave'))[0], 3000, '"lovedSave"');
  const item = JSON.parse(saved.value.json);
  assert.equal(saved.value.id, item.id);
  assert.match(saved.value.name, new RegExp(`^${name} - (Arp|Chords|Arp\\+Chords)$`));
  assert.equal(item.n, name);
  assert.equal(saved.value.b64, item.mid);
  assert.equal(Buffer.from(item.mid, 'base64').subarray(0, 4).toString(), 'MThd');
  assert.equal(ideaId(item.g), item.id);
  assert.equal(await toast(page), `Saved “${name}” to Loved.`);

  // Unheart and heart again: the idea is in Loved already.
  await page.click('#slots .slot:nth-child(2) .hrt');
  await page.click('#slots .slot:nth-child(2) .hrt');
  await sleep(100);
  assert.equal((await commands(page, 'lovedSave')).length, 1);
  assert.equal((await storedLoved(page)).length, 1);
  assert.equal(await page.$eval('#lovedN', (el) => el.textContent), '1');

  await page.click('#lovedBtn');
  await until(async () => (await commands(page, 'lovedList')).length >= 2, 3000, '"lovedList" on opening');
  await until(async () => (await rows(page)).length === 1, 3000, 'one row');
  assert.deepEqual(await rows(page), [name]);
  assert.equal(await page.$eval('#lovedDir', (el) => el.textContent), '~/Music/Duskvane/Tarovin/Loved');
  assert.match(await page.getAttribute('#lovedOpen', 'title'), /file manager \(~\/Music\/Duskvane\/Tarovin\/Loved\)$/);
  await page.click('#lovedOpen');
  await until(async () => (await commands(page, 'lovedOpen')).length === 1, 3000, '"lovedOpen"');

  await page.click('#lovedList .lovedRow button:has-text("Remove")');
  const removed = await until(async () => (await commands(page, 'lovedRemove'))[0], 3000, '"lovedRemove"');
  assert.equal(removed.value.id, item.id);
  assert.equal(await toast(page), `Removed “${name}” from Loved (it's in the Trash).`);
  await until(async () => (await storedLoved(page)).length === 0, 3000, 'the store emptied');
  assert.equal(await page.$eval('#lovedList', (el) => el.textContent), "Nothing here yet. Heart an idea on a card and it's saved here, for every project.");
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('#lovedDlg', (d) => d.open), false);
  assert.deepEqual(errors, []);
  await context.close();
});

test('plug-in: Voicing on a hearted card keeps one automatic copy, gone again when switched back or undone', async () => {
  const { page, context, errors } = await pluginPage();
  // The first arp card that takes Voicing.
  await page.click('#slots .slot:nth-child(1) .nm');
  assert.equal(await page.isEnabled('#aVl'), true);
  const name = await page.$eval('#slots .slot:nth-child(1) .nm', (el) => el.textContent);
  await page.click('#slots .slot:nth-child(1) .hrt');
  await until(async () => (await storedLoved(page)).length === 1, 3000, 'the hearted idea stored');
  const first = JSON.parse((await storedLoved(page))[0].json);

  await page.click('#aVl');
  await until(async () => (await storedLoved(page)).length === 2, 3000, 'the automatic copy');
  const copy = JSON.parse((await commands(page, 'lovedSave'))[1].value.json);
  const on = await page.getAttribute('#aVl', 'aria-pressed');
  assert.equal(copy.n, `${name}${on === 'true' ? ' (voicing on)' : ' (voicing off)'}`);
  assert.equal(copy.auto, 1);

  await page.click('#aVl');
  const gone = await until(async () => (await commands(page, 'lovedRemove'))[0], 3000, 'the copy removed');
  assert.equal(gone.value.id, copy.id);
  const left = await storedLoved(page);
  assert.deepEqual(left.map((f) => JSON.parse(f.json).id), [first.id]);
  assert.equal(await page.$eval('#lovedN', (el) => el.textContent), '1');

  // Undo brings the copy in step too: switched on again, then undone, the copy goes.
  await page.click('#aVl');
  await until(async () => (await storedLoved(page)).length === 2, 3000, 'the copy saved again');
  await page.click('#undo');
  await until(async () => (await commands(page, 'lovedRemove')).length === 2, 3000, 'the copy removed by Undo');
  assert.deepEqual((await storedLoved(page)).map((f) => JSON.parse(f.json).id), [first.id]);
  assert.deepEqual(errors, []);
  await context.close();
});

/** A Loved item made of a card's genome, as the page writes them. */
function itemOf(g, k, extra = {}) {
  const gk = { ...g, name: `Stored ${k}` };
  return {
    v: 1, id: ideaId(gk), n: `Stored ${k}`, kind: 'arp', label: 'Arp · Pulse', speed: 1, bpm: 122,
    chords: ['Am', 'F'], date: '2026-12-30', g: gk, mid: '', ...extra,
  };
}

test('browser: every stored item comes back after a reload, names stay text, Use puts one on a card', async () => {
  const { page, context, errors } = await openPage(h);
  await page.waitForSelector('#slots .slot');
  await page.click('#slots .slot:nth-child(1) .nm');
  const g = JSON.parse(await page.evaluate((k) => localStorage.getItem(k), STORE_KEY)).s.slots[0].g;
  const items = Array.from({ length: 350 }, (_, k) => itemOf(g, k));
  items[0].n = '<img src=x onerror="window.__hit=1">';
  await page.evaluate(([k, text]) => localStorage.setItem(k, text), [LOVED_KEY, JSON.stringify(items)]);
  await page.reload();
  await page.waitForSelector('#slots .slot');
  assert.equal(await page.$eval('#lovedN', (el) => el.textContent), '350');

  // A heart adds one at the front, and all of them are written back.
  await page.click('#slots .slot:nth-child(3) .hrt');
  const stored = JSON.parse(await page.evaluate((k) => localStorage.getItem(k), LOVED_KEY));
  assert.equal(stored.length, 351);
  assert.equal(stored[350].n, 'Stored 349');

  await page.click('#lovedBtn');
  await until(async () => (await rows(page)).length === 351, 3000, 'every row');
  assert.equal((await rows(page))[1], items[0].n);
  assert.equal(await page.evaluate(() => window.__hit), undefined);
  await page.selectOption('#lovedKind', 'rhythm');
  assert.equal((await rows(page)).length, stored.filter((it) => it.kind === 'rhythm').length);
  await page.selectOption('#lovedKind', 'all');

  // Use: the item's idea on the selected card (not hearted), hearted.
  await page.keyboard.press('Escape');
  await page.click('#slots .slot:nth-child(5) .nm');
  await page.click('#lovedBtn');
  await page.click('#lovedList .lovedRow:nth-child(3) button:has-text("Use")');
  assert.equal(await page.$eval('#lovedDlg', (d) => d.open), false);
  assert.equal(await page.$eval('#slots .slot:nth-child(5) .nm', (el) => el.textContent), 'Stored 1');
  assert.equal(await page.$eval('#slots .slot:nth-child(5) .hrt', (el) => el.getAttribute('aria-pressed')), 'true');
  assert.match(await page.$eval('#msg', (el) => el.textContent), /^Stored 1 is back on card 5, hearted, playing your current chords .* Undo puts the old card back\.$/);

  // Original of an item without MIDI: made from its chords.
  await page.click('#lovedBtn');
  const [file] = await Promise.all([page.waitForEvent('download'), page.click('#lovedList .lovedRow:nth-child(3) button:has-text("Original")')]);
  assert.equal(file.suggestedFilename(), 'Tarovin_Loved_Stored-1_122bpm.mid');
  await page.click('#lovedList .lovedRow:nth-child(3) button:has-text("Remove")');
  assert.equal(await toast(page), 'Removed “Stored 1” from Loved.');
  assert.equal(JSON.parse(await page.evaluate((k) => localStorage.getItem(k), LOVED_KEY)).length, 350);
  assert.deepEqual(errors, []);
  await context.close();
});
