// The shaping actions, hearts and Undo on the real page in Chromium (a plain
// browser page: its state is read back from local storage).

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pageHarness, openPage, shownCards, commands, sleep, until } from './harness.mjs';

let h;
before(async () => {
  h = await pageHarness();
});
after(async () => {
  if (h) await h.close();
});

const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('tarovin-proto-v2')).s);
const cardsOf = (s) => s.slots.map((c) => JSON.stringify(c));
const msgHtml = (page) => page.$eval('#msg', (el) => (el.querySelector('.mt') || el).innerHTML);
const toastText = (page) => page.$eval('#toast', (el) => (el.hidden ? '' : el.textContent));
const undoOff = (page) => page.$eval('#undo', (b) => b.disabled);

async function freshPage() {
  const p = await openPage(h);
  await until(async () => (await shownCards(p.page)).names.length === 8, 15000, 'eight cards');
  // Selecting saves the state, which the tests read back.
  await p.page.click('#slots .slot:nth-child(1) .nm');
  return p;
}

const heart = (page, i) => page.click(`#slots .slot:nth-child(${i + 1}) .hrt`);
const pick = (page, i) => page.click(`#slots .slot:nth-child(${i + 1}) .nm`);

test('Simplify puts a simpler version on the next open card, selects it, and Undo brings the cards back', async () => {
  const { page, context, errors } = await freshPage();
  await heart(page, 1);
  await pick(page, 0);
  const before = await stored(page);
  await page.click('#aSimp');
  const after = await stored(page);
  // Card 2 is hearted: the result goes on card 3.
  assert.equal(after.sel, 2);
  assert.deepEqual(after.slots[1], before.slots[1]);
  assert.notDeepEqual(after.slots[2], before.slots[2]);
  assert.equal(after.slots[2].locked, false);
  const name = before.slots[0].g.name;
  const m = (await msgHtml(page)).match(/^<b>Card 3:<\/b> simpler version of “(.+)” · (\d+) → (\d+) notes per bar\. Now selected\.$/);
  assert.ok(m, await msgHtml(page));
  assert.equal(m[1], name);
  assert.ok(Number(m[3]) <= Number(m[2]), 'a simpler version has no more notes');
  assert.equal((await shownCards(page)).sel, 2);
  await page.click('#undo');
  assert.deepEqual(cardsOf(await stored(page)), cardsOf(before));
  assert.equal((await stored(page)).sel, 0);
  assert.equal(await msgHtml(page), '<b>Undone.</b> The cards are back as they were.');
  assert.equal(await undoOff(page), true);
  assert.deepEqual(errors, []);
  await context.close();
});

test('with the selected card the only open one, every shaping action finds no target and makes no Undo entry', async () => {
  const { page, context, errors } = await freshPage();
  for (let i = 1; i < 8; i++) await heart(page, i);
  await pick(page, 0);
  const before = await stored(page);
  const cases = [
    ['#aSimp', 'No open card for the result. Unheart one to make room.'],
    ['#aSurp', 'No open card for the result. Unheart one to make room.'],
    ['#aLike', 'No open cards. Unheart one to make room.'],
  ];
  for (const [id, text] of cases) {
    await page.click(id);
    assert.equal(await toastText(page), text, id);
  }
  await page.click('#aFx');
  await page.click('#fxPop [data-fx="build"]');
  assert.equal(await toastText(page), 'No open cards. Unheart one to make room.');
  assert.deepEqual(cardsOf(await stored(page)), cardsOf(before));
  assert.equal(await undoOff(page), true);
  assert.deepEqual(errors, []);
  await context.close();
});

test('twenty-one actions keep the last twenty Undo steps', async () => {
  const { page, context } = await freshPage();
  const states = [];
  for (let k = 0; k < 21; k++) {
    states.push(cardsOf(await stored(page)));
    await page.click('#aSimp');
  }
  for (let k = 0; k < 20; k++) {
    assert.equal(await undoOff(page), false, `step ${k + 1} is there`);
    await page.click('#undo');
  }
  assert.equal(await undoOff(page), true);
  // The first action's step was dropped: the cards stand as after it.
  assert.deepEqual(cardsOf(await stored(page)), states[1]);
  await context.close();
});

test('a card hearted after New ideas stays through Undo; the others come back', async () => {
  const { page, context } = await freshPage();
  const before = await stored(page);
  await page.click('#newIdeas');
  const made = await stored(page);
  await heart(page, 3);
  await page.click('#undo');
  const back = await stored(page);
  for (let i = 0; i < 8; i++) {
    if (i === 3) assert.deepEqual(back.slots[3], { g: made.slots[3].g, locked: true });
    else assert.deepEqual(back.slots[i], before.slots[i], `card ${i + 1}`);
  }
  await context.close();
});

test('Voicing switches in place on a hearted card and Undo restores it', async () => {
  const { page, context } = await freshPage();
  await pick(page, 4);
  await heart(page, 4);
  const was = (await stored(page)).slots[4];
  const pressed = await page.$eval('#aVl', (b) => b.getAttribute('aria-pressed'));
  assert.equal(pressed, was.g.vl ? 'true' : 'false');
  await page.click('#aVl');
  const now = (await stored(page)).slots[4];
  assert.equal(now.locked, true);
  assert.equal(!!now.g.vl, !was.g.vl);
  assert.match(await msgHtml(page), was.g.vl ? /^<b>Voicing off<\/b> for “/ : /^<b>Voicing on<\/b> for “/);
  assert.equal(await page.$eval('#aVl', (b) => b.getAttribute('aria-pressed')), was.g.vl ? 'false' : 'true');
  await page.click('#undo');
  assert.deepEqual((await stored(page)).slots[4], was);
  await context.close();
});

test('Build with two open cards fills both; the FX menu moves round with the arrows and closes on Escape', async () => {
  const { page, context, errors } = await freshPage();
  for (const i of [0, 2, 3, 5, 6, 7]) await heart(page, i);
  await pick(page, 0);
  await page.click('#aFx');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.fx), 'mutate');
  await page.keyboard.press('ArrowUp');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.fx), 'build');
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('#fxPop', (el) => el.hidden), true);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'aFx');

  const before = await stored(page);
  await page.click('#aFx');
  await page.click('#fxPop [data-fx="build"]');
  assert.equal(await page.$eval('#fxPop', (el) => el.hidden), true);
  const after = await stored(page);
  assert.match(await msgHtml(page), /^<b>Built from “.+”:<\/b> card 2 lifts it, card 5 ends on a riser\.$/);
  assert.ok(after.slots[1].g.fx && after.slots[1].g.fx.lift, 'card 2 carries a lift');
  assert.notDeepEqual(after.slots[4], before.slots[4]);
  assert.deepEqual(errors, []);
  await context.close();
});

test('More like this fills the open cards with relatives; a name with markup shows as text', async () => {
  const { page, context, errors } = await freshPage();
  await page.evaluate(() => {
    const raw = JSON.parse(localStorage.getItem('tarovin-proto-v2'));
    raw.s.slots[0].g.name = '<img src=x onerror=alert(1)>';
    localStorage.setItem('tarovin-proto-v2', JSON.stringify(raw));
  });
  await page.reload();
  await until(async () => (await shownCards(page)).names.length === 8, 15000, 'eight cards');
  await heart(page, 5);
  await pick(page, 0);
  const before = await stored(page);
  await page.click('#aLike');
  const after = await stored(page);
  const html = await msgHtml(page);
  assert.match(html, /^<b>\d relatives of “&lt;img src=x onerror=alert\(1\)&gt;”<\/b> on the open cards\. Same character, fresh details\./);
  assert.equal(await page.$$eval('#msg img', (l) => l.length), 0);
  assert.deepEqual(after.slots[0], before.slots[0]);
  assert.deepEqual(after.slots[5], before.slots[5]);
  const changed = [1, 2, 3, 4, 6, 7].filter((i) => JSON.stringify(after.slots[i]) !== JSON.stringify(before.slots[i]));
  assert.equal(changed.length, Number(html.match(/^<b>(\d)/)[1]));
  assert.deepEqual(errors, []);
  await context.close();
});

test('plug-in: a card\'s play button starts it, stops it as the playing card, and Enter only starts', async () => {
  const { page, context, errors } = await openPage(h, { tick: { held: [60, 64, 67] } });
  await until(async () => (await commands(page, 'sync')).length > 0, 15000, 'the first "sync"');
  await sleep(200);
  const sent = async () => ({ on: (await commands(page, 'audition')).map((m) => m.value.on), stop: (await commands(page, 'stop')).length });
  const marks = () => page.$$eval('#slots .slot', (l) => [l.findIndex((c) => c.classList.contains('sel')), l.findIndex((c) => c.classList.contains('playing'))]);

  await page.click('#slots .slot:nth-child(3) .pl');
  assert.deepEqual(await sent(), { on: [true], stop: 0 });
  assert.deepEqual(await marks(), [2, 2]);
  // Another card while playing: it becomes the playing card, nothing restarts.
  await page.click('#slots .slot:nth-child(5) .pl');
  assert.deepEqual(await sent(), { on: [true], stop: 0 });
  assert.deepEqual(await marks(), [4, 4]);
  // Enter on the playing card does not stop it.
  await page.focus('#slots .slot:nth-child(5)');
  await page.keyboard.press('Enter');
  assert.deepEqual(await sent(), { on: [true], stop: 0 });
  await page.click('#slots .slot:nth-child(5) .pl');
  assert.equal((await sent()).stop, 1);
  // A click on the card itself while stopped only selects it.
  await page.click('#slots .slot:nth-child(7) .nm');
  assert.deepEqual(await marks(), [6, 4]);
  assert.deepEqual(errors, []);
  await context.close();
});
