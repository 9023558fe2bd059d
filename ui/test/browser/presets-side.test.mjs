// Stored user presets read safely, and the plug-in's side list of music
// styles and presets, in the real page in Chromium.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pageHarness, until } from './harness.mjs';
import { toastText, msgHtml, shownText, optionOf, choose, userPreset, pluginPage, sideState } from './presetsKit.mjs';

let h;
before(async () => {
  h = await pageHarness();
});
after(async () => {
  if (h) await h.close();
});

test('stored lists are read safely: a non-array, an unknown Character, a missing player, markup in a name', async () => {
  const cases = [
    { text: '{"a":1}', names: [] },
    { text: JSON.stringify([userPreset('Zed one', { char: 'Zed' }), userPreset('Kept', { r: { style: 'Nope' } })]), names: ['Kept'] },
  ];
  for (const c of cases) {
    const { page, context, errors } = await pluginPage(h, c.text);
    const mine = await page.$$eval('#style optgroup[label="My presets"] option', (os) => os.map((o) => o.textContent));
    assert.deepEqual(mine, c.names, c.text);
    if (c.names.length) {
      await page.selectOption('#style', 'm0');
      await page.click('#pgRhy');
      assert.equal(await page.$eval('#rstyles [aria-pressed="true"]', (b) => b.dataset.name), 'Stabs');
    }
    assert.deepEqual(errors, []);
    await context.close();
  }

  const evil = '<b onmouseover=x>';
  const { page, context, errors } = await pluginPage(h, JSON.stringify([userPreset(evil)]));
  assert.equal(await optionOf(page, 'style', evil), 'm0');
  await page.selectOption('#style', 'm0');
  assert.ok((await msgHtml(page)).startsWith('<b>&lt;b onmouseover=x&gt;:</b>'), await msgHtml(page));
  await page.click('#charMod [data-list]');
  const item = await page.$eval('#sList .sItem.sel .sTx', (el) => [el.textContent, el.children.length]);
  assert.deepEqual(item, [evil, 0]);
  await page.keyboard.press('Escape');
  await page.click('#delStyle');
  assert.equal(await toastText(page), `Deleted “${evil}”.`);
  assert.deepEqual(errors, []);
  await context.close();
});

test('side list: folding with counts, the shown group open, find, nothing found, Escape and picking', async () => {
  const { page, context, errors } = await pluginPage(h, '[]');
  await choose(page, 'style', 'Funk pluck');
  await page.click('#charMod [data-list]');
  let side = await sideState(page);
  assert.equal(side.open, true);
  assert.equal(side.sel, 'Funk pluck');
  assert.equal(side.focus, 'sItem sel');
  assert.equal(side.items[0], 'All styles');
  // The general presets' group holds the shown preset; every style group starts folded.
  assert.deepEqual(side.heads.slice(0, 3), [['Duskvane presets', null], ['Pop6›', 'false'], ['Piano ballad6›', 'false']]);
  assert.ok(side.items.includes('Funk pluck') && !side.items.includes('Radio pluck'));

  await page.fill('#sFind', 'echo');
  side = await sideState(page);
  assert.equal(side.items.length, 17);
  assert.ok(side.items.every((t) => t.toLowerCase().includes('echo')));
  assert.ok(side.heads.every(([, open]) => open !== 'false'), 'searching ignores folding');

  await page.fill('#sFind', 'xyzzy');
  assert.equal((await sideState(page)).none, 'Nothing called “xyzzy”');
  await page.press('#sFind', 'Escape');
  side = await sideState(page);
  assert.equal(await page.$eval('#sFind', (el) => el.value), '');
  assert.equal(side.open, true, 'Escape first clears the find text');

  // A heading unfolds its group; a click on an item sets the menu, which makes the ideas.
  await page.click('#sList .sHead[data-group="Duskvane · House"]');
  await page.click('#sList .sItem[data-value]:has-text("Dub house echo")');
  assert.equal(await shownText(page, 'style'), 'Dub house echo');
  assert.match(await msgHtml(page), /^<b>Dub house echo:<\/b> 8 new ideas/);
  await until(async () => !(await sideState(page)).open, 2000, 'the list to close');

  // The shown value moving into a folded group opens it.
  await choose(page, 'style', 'Cassette echo');
  await page.click('#charMod [data-list]');
  side = await sideState(page);
  assert.deepEqual(side.heads.find(([t]) => t.startsWith('Lo-fi')), ['Lo-fi6⌄', 'true']);
  assert.equal(side.sel, 'Cassette echo');
  await page.keyboard.press('Escape');
  assert.equal((await sideState(page)).open, false);

  // On the Chord rhythm tab the list mirrors the chord-rhythm menu.
  await page.click('#pgRhy');
  await page.click('#rhyMod [data-list]');
  side = await sideState(page);
  assert.ok(side.heads.some(([t]) => t.startsWith('Players8')));
  await page.mouse.click(900, 400);
  assert.equal((await sideState(page)).open, false, 'a press outside closes it');
  assert.deepEqual(errors, []);
  await context.close();
});
