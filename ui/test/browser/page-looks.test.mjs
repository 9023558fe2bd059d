// The real page with the shared looks module: the look it opens in, what it adopts
// from "All plugins", and what the Theme menu saves.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pageHarness, openPage, commands, messages, sleep, until } from './harness.mjs';

let h;
before(async () => {
  h = await pageHarness();
});
after(async () => {
  if (h) await h.close();
});

const ui = (skin) => JSON.stringify({ v: 1, s: { skin, look27: true, f102: true } });
const root = (page, name) => page.evaluate((n) => document.documentElement.getAttribute(n), name);
const lookSaves = async (page) => (await messages(page, 'fromUi')).filter((m) => m.id === 'dvnlook' && m.value.type === 'save').map((m) => m.value);
const lastSkin = async (page) => {
  const syncs = await commands(page, 'sync');
  return syncs.length ? JSON.parse(syncs[syncs.length - 1].value.data.ui).s.skin : undefined;
};

test('"All plugins" on with Dark Glass: the page adopts it over its saved look and saves it once booted', async () => {
  const { page, context, errors } = await openPage(h, {
    init: { ui: ui('night') }, looks: { plugin: 'clean', shared: 'dark-glass', sharedOn: true },
  });
  await until(async () => (await lastSkin(page)) === 'dark-glass', 15000, 'a sync carrying the adopted look');
  assert.equal(await root(page, 'data-skin'), 'dvn');
  assert.equal(await root(page, 'data-dvn-look'), 'dark-glass');
  assert.equal(await page.evaluate(() => document.getElementById('skin').value), 'dark-glass');
  assert.deepEqual(await page.evaluate(() => {
    const all = document.getElementById('dvnAll');
    return [all.checked, all.disabled, all.closest('label').hidden];
  }), [true, false, false]);
  assert.equal(await page.evaluate(() => document.getElementById('dvnPicker').hidden), true);
  assert.deepEqual(await lookSaves(page), [], 'adopting a look saves nothing to the look files');
  assert.deepEqual(errors, []);
  await context.close();
});

test('sharing off: the page keeps the look of its own state, whatever the look file says', async () => {
  const { page, context } = await openPage(h, {
    init: { ui: ui('ember') }, looks: { plugin: 'clean', shared: 'console', sharedOn: false },
  });
  await until(async () => (await commands(page, 'sync')).length > 0, 15000, 'the first "sync"');
  await sleep(300);
  assert.equal(await root(page, 'data-skin'), 'ember');
  assert.equal(await root(page, 'data-dvn-own'), 'ember');
  assert.equal(await root(page, 'data-dvn-look'), null);
  assert.equal(await lastSkin(page), 'ember');
  assert.equal(await page.evaluate(() => document.getElementById('dvnAll').disabled), true);
  await context.close();
});

test('choosing Organic Flow in the Theme menu saves it, wears its tokens, then "All plugins" shares it', async () => {
  const { page, context } = await openPage(h, { init: { ui: ui('night') } });
  await until(async () => (await commands(page, 'sync')).length > 0, 15000, 'the first "sync"');
  await page.click('#setBtn');
  await page.selectOption('#skin', 'organic-flow');
  await until(async () => (await lastSkin(page)) === 'organic-flow', 5000, 'the new look synced');
  assert.deepEqual((await lookSaves(page)).at(-1),
    { type: 'save', plugin: 'organic-flow', shared: '', sharedOn: false, sharedChanged: false });
  assert.equal(await root(page, 'data-dvn-look'), 'organic-flow');
  assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--dvn-radius-sm').trim()), '10px');

  await page.check('#dvnAll');
  assert.deepEqual((await lookSaves(page)).at(-1),
    { type: 'save', plugin: 'organic-flow', shared: 'organic-flow', sharedOn: true, sharedChanged: true });
  await context.close();
});
