// Journeys through the real page in Chromium: inside the plug-in (with the
// fake backend playing the editor) and in a plain browser.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pageHarness, openPage, commands, messages, shownCards, sleep, until } from './harness.mjs';

let h;
before(async () => {
  h = await pageHarness();
});
after(async () => {
  if (h) await h.close();
});

const SETTLE_MS = 250;

async function bootedPlugin(host = {}) {
  const p = await openPage(h, host);
  await until(async () => (await commands(p.page, 'sync')).length > 0, 15000, 'the first "sync"');
  await sleep(SETTLE_MS);
  return p;
}

// Longer than every delay the page sends after (60 ms sync, 1500 ms last settings).
const HOLD_MS = 2000;

test('first open: only "ready" before "init", then eight named cards and exactly one "sync"', async () => {
  const { page, context, errors } = await openPage(h, { init: { ui: '', last: '' }, updateModule: true, answerReady: false });
  await until(async () => (await commands(page, 'ready')).length > 0, 15000, '"ready"');
  // The editor is slow to answer; the user clicks a card meanwhile.
  await page.click('#slots .slot:nth-child(2)');
  await sleep(HOLD_MS);
  // The looks module asks for its stored look on its own channel; the editor's channel hears only "ready".
  assert.deepEqual((await messages(page, 'fromUi')).filter((m) => m.id === 'fromUi').map((m) => m.value.type), ['ready'],
    'nothing but "ready" until "init"');
  await page.evaluate(() => window.__fake.answerInit());
  await until(async () => (await commands(page, 'sync')).length > 0, 15000, 'the first "sync"');
  await sleep(SETTLE_MS);
  const log = await messages(page);
  const initAt = log.findIndex((m) => m.dir === 'toUi' && m.value.type === 'init');
  assert.ok(initAt > 0, 'init was delivered');
  assert.deepEqual(log.slice(0, initAt).filter((m) => m.dir === 'fromUi' && m.id === 'fromUi').map((m) => m.value.type), ['ready']);
  const dvx = log.findIndex((m) => m.id === 'DuskvaneUpdate.init');
  assert.ok(dvx >= 0 && dvx < initAt, 'the update module starts before "ready"');
  assert.deepEqual(log[dvx].value, { logo: '#dvxLogo', name: 'Tarovin', version: '1.1.2', checkButton: '#dvxCheck' });

  const cards = await shownCards(page);
  assert.equal(cards.names.length, 8);
  for (const name of cards.names) assert.match(name, /^\S+ \S+$/, 'every card shows its idea\'s name');

  const syncs = await commands(page, 'sync');
  assert.equal(syncs.length, 1);
  const data = syncs[0].value.data;
  assert.equal(data.mode, 'follow');
  assert.equal(data.slots.length, 8);
  for (const slot of data.slots) {
    assert.ok(slot.ev.length > 0 && slot.ev.every((row) => row.length === 13));
    assert.ok(slot.prog.length > 0 && slot.prog.every((row) => row.length === 4));
  }
  const ui = JSON.parse(data.ui);
  assert.equal(ui.v, 1);
  assert.ok(data.ui.includes('"f102":true'));
  assert.deepEqual(ui.s.slots.map((c) => c.g.name), cards.names);
  assert.equal(ui.s.sel, cards.sel, 'the card clicked while waiting goes out with the first "sync"');

  assert.equal((await commands(page, 'lovedList')).length, 1);
  const cls = await page.evaluate(() => [...document.documentElement.classList]);
  assert.ok(cls.includes('plugin') && cls.includes('inst'));
  assert.equal(await page.title(), 'Tarovin Instrument');
  assert.equal(await page.textContent('#ver'), '1.1.2 · Mar 4 09:41');
  assert.deepEqual(errors, []);
  await context.close();
});

test('project restore: a reopened window shows the same cards and selection', async () => {
  const first = await bootedPlugin({ init: { ui: '', last: '' } });
  await first.page.click('#slots .slot:nth-child(3)');
  const synced = await until(async () => {
    const s = await commands(first.page, 'sync');
    return s.length === 2 && s[1];
  }, 10000, 'the sync of the selection');
  const before = await shownCards(first.page);
  assert.equal(before.sel, 2);
  await first.context.close();

  const again = await bootedPlugin({ init: { ui: synced.value.data.ui, last: '' } });
  assert.deepEqual(await shownCards(again.page), before);
  const syncs = await commands(again.page, 'sync');
  assert.equal(syncs.length, 1, 'the restored page syncs once');
  assert.equal(JSON.parse(syncs[0].value.data.ui).s.sel, 2);
  assert.deepEqual(again.errors, []);
  await again.context.close();
});

test('two changes within 60 ms send one "sync"; an identical state sends none', async () => {
  const { page, context } = await bootedPlugin();
  await page.evaluate(() => {
    const cards = document.querySelectorAll('#slots .slot');
    cards[3].click();
    cards[4].click();
  });
  await sleep(SETTLE_MS);
  let syncs = await commands(page, 'sync');
  assert.equal(syncs.length, 2);
  assert.equal(JSON.parse(syncs[1].value.data.ui).s.sel, 4);

  await page.evaluate(() => document.querySelectorAll('#slots .slot')[4].click());
  await sleep(SETTLE_MS);
  syncs = await commands(page, 'sync');
  assert.equal(syncs.length, 2, 'nothing changed, nothing sent');
  await context.close();
});

test('hiding the page sends the pending "sync" and "lastSettings" at once', async () => {
  const { page, context } = await bootedPlugin();
  const sent = await page.evaluate(() => {
    const start = window.__fake.log.length;
    document.querySelectorAll('#slots .slot')[6].click();
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    return window.__fake.log.slice(start).filter((m) => m.dir === 'fromUi').map((m) => m.value);
  });
  assert.deepEqual(sent.map((m) => m.type), ['sync', 'lastSettings']);
  assert.equal(JSON.parse(sent[0].data.ui).s.sel, 6);
  const last = JSON.parse(sent[1].json);
  assert.equal(last.v, 1);
  assert.equal(last.on, true);
  assert.equal(last.s.char, 'Pulse');
  assert.equal(last.s.slots, undefined, 'cards never go into the last settings');
  await sleep(SETTLE_MS);
  assert.equal((await commands(page, 'sync')).length, 2, 'the flushed timer does not fire again');
  await context.close();
});

test('browser mode boots from local storage and survives a reload', async () => {
  const { page, context, errors } = await openPage(h, null);
  const cls = await page.evaluate(() => document.documentElement.className);
  assert.doesNotMatch(cls, /plugin/);
  const first = await shownCards(page);
  assert.equal(first.names.length, 8);
  assert.ok(first.names.every((n) => n !== '—'));

  await page.click('#slots .slot:nth-child(4)');
  const stored = JSON.parse(await page.evaluate(() => localStorage.getItem('tarovin-proto-v2')));
  assert.equal(stored.v, 1);
  assert.equal(stored.s.sel, 3);
  assert.equal(stored.s.src, 'prog');

  await page.reload();
  assert.deepEqual(await shownCards(page), { ...first, sel: 3 });

  // A damaged store: cards in another order, a tempo of 0 and a prototype key.
  const damaged = JSON.stringify({
    v: 1,
    s: { ...stored.s, slots: [...stored.s.slots].reverse(), bpm: 0, sel: 99 },
  }).replace('{"v":1,"s":{', '{"v":1,"s":{"__proto__":{"polluted":true},');
  await page.evaluate((t) => localStorage.setItem('tarovin-proto-v2', t), damaged);
  await page.reload();
  const shown = await shownCards(page);
  assert.deepEqual(shown.names, [...first.names].reverse());
  assert.equal(shown.sel, 7);
  assert.equal(await page.inputValue('#bpm'), '60');
  assert.equal(await page.evaluate(() => ({}).polluted), undefined);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a host restore over an open page brings the project\'s cards back and syncs them once', async () => {
  const donor = await bootedPlugin();
  await donor.page.click('#slots .slot:nth-child(6)');
  const donorUi = (await until(async () => (await commands(donor.page, 'sync'))[1], 10000, 'the donor sync')).value.data.ui;
  const donorCards = await shownCards(donor.page);
  await donor.context.close();

  const { page, context } = await bootedPlugin();
  assert.notDeepEqual((await shownCards(page)).names, [], 'the page shows cards of its own');
  await page.evaluate((ui) => window.__fake.send('init', { ui, last: '', instrument: false, version: '1.1.2', build: 'x' }), donorUi);
  await sleep(SETTLE_MS);
  assert.deepEqual(await shownCards(page), donorCards);
  const syncs = await commands(page, 'sync');
  assert.equal(syncs.length, 2);
  assert.equal(syncs[1].value.data.ui, donorUi, 'the processor gets the project\'s own state back');
  const cls = await page.evaluate(() => [...document.documentElement.classList]);
  assert.ok(cls.includes('plugin') && !cls.includes('inst'), 'the edition follows every "init"');
  await context.close();
});

test('"tick" drives the tempo box, the playing card and the time-signature warning', async () => {
  const { page, context } = await bootedPlugin({ ticks: false });
  const tick = (fields) => page.evaluate((f) => window.__fake.send('tick', {
    tick: 2400, sig: '4/4', running: true, host: true, bpm: 128.4, bpmOk: true, slot: 3, pending: 5, key: 0, now: true,
    vl: 0, held: [57, 60, 64], hb: 2, ...f,
  }), fields);
  await tick({ bpmOk: false });
  assert.equal(await page.inputValue('#bpm'), '');
  assert.equal(await page.getAttribute('#bpm', 'placeholder'), '—');
  await tick({ sig: '6/8' });
  assert.equal(await page.inputValue('#bpm'), '128');
  assert.equal(await page.textContent('#pos'), '2.2');
  assert.equal(await page.textContent('#nowChord'), 'Am');
  assert.equal(await page.textContent('#sigWarn'), '6/8: Tarovin is made for 4/4');
  assert.match(await page.textContent('#toast'), /^Ardour is in 6\/8\. .* line up with Ardour's yet\.$/);
  const states = await page.evaluate(() => [...document.querySelectorAll('#slots .slot')]
    .map((c) => (c.classList.contains('sounding') ? 's' : '') + (c.classList.contains('pending') ? 'p' : '')));
  assert.deepEqual(states, ['', '', '', 's', '', 'p', '', '']);
  assert.equal(await page.getAttribute('#bpm', 'readonly'), '');
  await context.close();
});

test('an error while making ideas reaches the message line as text, never as markup', async () => {
  const context = await h.browser.newContext({ viewport: { width: 1240, height: 800 } });
  const page = await context.newPage();
  // Every seeded draw goes through Math.imul: breaking it breaks making ideas.
  await page.addInitScript(() => {
    Math.imul = () => {
      throw new Error('<img id="inj" src="x"> & "more"');
    };
  });
  await page.goto(h.url);
  await until(async () => (await page.textContent('#msg')).includes('<img'), 15000, 'the message line');
  assert.equal(await page.textContent('#msg'), 'No new ideas on this tab yet. <img id="inj" src="x"> & "more"');
  assert.equal(await page.locator('#msg b').count(), 1, 'the page\'s own words stay bold');
  assert.equal(await page.locator('#inj').count(), 0);
  await context.close();
});
