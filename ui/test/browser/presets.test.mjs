// The preset and music-style menus, Save as preset, Delete and the side
// list in the real page in Chromium: in a browser the user's presets live in
// local storage; inside the plug-in (the fake backend plays the editor) they
// go out as "savePresets" and come back in "init".

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pageHarness, openPage, commands, shownCards, sleep, until } from './harness.mjs';
import { loadMy, myText, MAX_PRESETS_TEXT } from '../../src/myPresets.js';

let h;
before(async () => {
  h = await pageHarness();
});
after(async () => {
  if (h) await h.close();
});

const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('tarovin-proto-v2')).s);
const toastText = (page) => page.$eval('#toast', (el) => (el.hidden ? '' : el.textContent));
const msgHtml = (page) => page.$eval('#msg', (el) => (el.querySelector('.mt') || el).innerHTML);
const menuValue = (page, id) => page.$eval(`#${id}`, (el) => el.value);
const shownText = (page, id) => page.$eval(`#${id}`, (el) => (el.selectedOptions[0] ? el.selectedOptions[0].textContent : ''));
const optionOf = (page, id, text) => page.$eval(`#${id}`, (el, t) => {
  const o = Array.from(el.options).find((x) => x.textContent === t);
  return o ? o.value : null;
}, text);
const choose = async (page, id, text) => page.selectOption(`#${id}`, await optionOf(page, id, text));

/** A user preset as the store keeps it. */
const userPreset = (n, extra = {}) => ({
  n, char: 'Broken', energy: 0.2, human: 0.3, surprise: 0.4, range: 1, rate: '240', speed: 1, fx: 'off',
  r: { style: 'Keys', density: 0.1, human: 0.2, sync: 0.3, length: 0.4, voice: 'shell', feel: 'shuffle', fx: 'off', genre: '', groove: 'own' },
  ...extra,
});

async function browserPage(presets) {
  const p = await openPage(h);
  if (presets) {
    await p.page.evaluate((t) => localStorage.setItem('tarovin-presets-v1', t), presets);
    await p.page.reload();
  }
  await until(async () => (await shownCards(p.page)).names.length === 8, 15000, 'eight cards');
  return p;
}

async function pluginPage(presets) {
  const p = await openPage(h, { init: { presets } });
  await until(async () => (await commands(p.page, 'sync')).length > 0, 15000, 'the first "sync"');
  return p;
}

test('the menus list the styles and every preset in their groups, in first-appearance order', async () => {
  const { page, context, errors } = await browserPage();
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
  const { page, context, errors } = await browserPage();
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
  const { page, context, errors } = await browserPage(JSON.stringify([userPreset('Mine')]));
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

test('Save as preset: empty name, new name with cards, same name again; the toasts and the stored list', async () => {
  const { page, context, errors } = await browserPage();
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

test('a user preset with cards saved on Chord rhythm brings back both tabs; one Undo restores the cards before', async () => {
  const { page, context, errors } = await browserPage();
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

test('the plug-in sends the list as "savePresets"; its text comes back through "init" and reads the same', async () => {
  const { page, context, errors } = await pluginPage('[]');
  await page.click('#saveStyle');
  await page.fill('#styleName', 'Round trip');
  await page.click('#styleOk');
  const sent = await commands(page, 'savePresets');
  assert.equal(sent.length, 1);
  const list = JSON.parse(sent[0].value.json);
  assert.equal(list[0].n, 'Round trip');
  await context.close();

  const second = await pluginPage(sent[0].value.json);
  const value = await optionOf(second.page, 'style', 'Round trip ♥');
  assert.equal(value, 'm0');
  await second.page.selectOption('#style', value);
  assert.equal(await msgHtml(second.page), '<b>Round trip</b>: settings and the saved cards are back. Undo brings the last cards back.');
  assert.deepEqual(errors, []);
  assert.deepEqual(second.errors, []);
  await second.context.close();
});

test('stored lists are read safely: a non-array, an unknown Character, a missing player, markup in a name', async () => {
  const cases = [
    { text: '{"a":1}', names: [] },
    { text: JSON.stringify([userPreset('Zed one', { char: 'Zed' }), userPreset('Kept', { r: { style: 'Nope' } })]), names: ['Kept'] },
  ];
  for (const c of cases) {
    const { page, context, errors } = await pluginPage(c.text);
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
  const { page, context, errors } = await pluginPage(JSON.stringify([userPreset(evil)]));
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

test('a list longer than the store keeps is not sent, and no "Saved" toast shows', async () => {
  // One stored preset whose cards bring the list to 40 characters under what the store keeps.
  const withName = (len) => JSON.stringify([userPreset('Big', {
    cards: { arp: Array.from({ length: 8 }, (_, i) => ({ g: { kind: 'rhythm', style: 'Keys', seq: 'x---', name: `${i}`.padEnd(len, 'n') }, locked: true })) },
  })]);
  const probe = myText(loadMy(withName(1000))).length;
  const text = withName(1000 + Math.floor((MAX_PRESETS_TEXT - 40 - probe) / 8));
  const kept = myText(loadMy(text));
  assert.ok(kept !== null && kept.length > MAX_PRESETS_TEXT - 48);
  const { page, context, errors } = await pluginPage(text);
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
  const { page, context, errors } = await browserPage();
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

const sideState = (page) => page.evaluate(() => ({
  open: !document.getElementById('side').hidden,
  heads: Array.from(document.querySelectorAll('#sList .sHead')).map((b) => [b.textContent, b.getAttribute('aria-expanded')]),
  items: Array.from(document.querySelectorAll('#sList .sItem')).map((b) => b.querySelector('.sTx').textContent),
  sel: (document.querySelector('#sList .sItem.sel .sTx') || {}).textContent || '',
  none: (document.querySelector('#sList .sNone') || {}).textContent || '',
  focus: document.activeElement ? document.activeElement.className : '',
}));

test('side list: folding with counts, the shown group open, find, nothing found, Escape and picking', async () => {
  const { page, context, errors } = await pluginPage('[]');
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

test('a preset with open cards ends in one "sync"; typed names never play the computer keyboard', async () => {
  const { page, context, errors } = await pluginPage('[]');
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
