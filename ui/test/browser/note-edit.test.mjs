// Editing notes in the big roll on the real page in Chromium: the pencil, the
// velocity and length drags with their dead zone and one Undo step each, Delete,
// "Original notes", the edit bar, and the edited notes the processor is sent.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pageHarness, openPage, shownCards, commands, until } from './harness.mjs';

let h;
before(async () => {
  h = await pageHarness();
});
after(async () => {
  if (h) await h.close();
});

const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('tarovin-proto-v2')).s);
const msgHtml = (page) => page.$eval('#msg', (el) => (el.querySelector('.mt') || el).innerHTML);
const barText = (page) => page.$eval('#redInfo', (el) => el.textContent);
const undoOff = (page) => page.$eval('#undo', (b) => b.disabled);
const hits = (page) => page.evaluate(() => window.dvnNoteEdit.hits());
const lovedNames = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('tarovin-loved-v1') || '[]').map((it) => it.n));

const VEL_DONE = 'Velocity changed. Hearted, and saved to Loved as an edited copy; Undo puts it back.';
const LEN_DONE = 'Length changed. Hearted, and saved to Loved as an edited copy; Undo puts it back.';
const DEL_DONE = 'Note removed. Hearted, and saved to Loved as an edited copy; Undo or Original notes brings it back.';

async function editingPage(host) {
  const p = await openPage(h, host);
  await until(async () => (await shownCards(p.page)).names.length === 8, 15000, 'eight cards');
  await p.page.click('#slots .slot:nth-child(1) .nm');
  await p.page.click('#rzEdit');
  return p;
}

/** Client coordinates of a canvas point. */
const client = (page, x, y) => page.$eval('#roll', (cv, [px, py]) => {
  const r = cv.getBoundingClientRect();
  return { x: r.left + (px * r.width) / cv.width, y: r.top + (py * r.height) / cv.height };
}, [x, y]);

/** Presses at a canvas point, moves by steps of client pixels, releases. */
async function dragAt(page, x, y, moves) {
  const at = await client(page, x, y);
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  for (const [dx, dy] of moves) await page.mouse.move(at.x + dx, at.y + dy, { steps: 4 });
  await page.mouse.up();
}

/** A canvas point that picks note i (on its end, or its body), searched over the note's height. */
async function pressPoint(page, i, end) {
  const hs = await hits(page);
  const n = hs.notes.find((r) => r.i === i);
  assert.ok(n, `note ${i} drawn`);
  const x = end ? n.x + n.w - 2 * hs.d : n.x + 1;
  for (let y = n.y - 2.5 * hs.d; y <= n.y + n.h + 2.5 * hs.d; y += 0.5) {
    const hit = await page.evaluate(([px, py]) => window.dvnNoteEdit.hitAt(px, py), [x, y]);
    if (hit && hit.i === i && hit.end === end) return { x, y };
  }
  return null;
}

/** A drawn note with room on the roll for a long drag, wide enough to have an end zone. */
async function wideNote(page) {
  const hs = await hits(page);
  for (const n of hs.notes) {
    if (!(n.w > 12 * hs.d + 1 && n.tick < 7000 && Number.isInteger(n.i))) continue;
    const body = await pressPoint(page, n.i, false);
    const end = await pressPoint(page, n.i, true);
    if (body && end) return { n, hs, body, end };
  }
  assert.fail('a wide note that can be picked');
}

test('edit mode: the pencil says what to do; a velocity drag needs 3 px, makes one Undo step and ends at 127', async () => {
  const { page, context, errors } = await editingPage();
  assert.equal(await msgHtml(page), '<b>Edit notes on.</b> Click a note; drag up/down = velocity, right end = length.');
  assert.equal(await page.$eval('#rollMod', (el) => el.classList.contains('editing')), true);
  assert.equal(await page.$eval('#redBar', (el) => el.hidden), false);
  assert.equal(await barText(page), 'Click a note');
  const before = await stored(page);
  assert.equal(before.slots[0].locked, false);
  const { n, body } = await wideNote(page);
  // A press that moves less than 3 px picks the note and changes nothing.
  await dragAt(page, body.x, body.y, [[1, -1], [2, 1]]);
  assert.equal(await undoOff(page), true);
  assert.deepEqual((await stored(page)).slots[0], before.slots[0]);
  assert.match(await barText(page), new RegExp(`^[A-G][#b]?-?\\d · velocity ${Math.round(n.vel)} · [\\d.]+/16$`));
  assert.equal(await page.$eval('#redDel', (b) => b.disabled), false);
  // 200 px up from any start is past the top.
  await dragAt(page, body.x, body.y, [[0, -60], [0, -200]]);
  const after = await stored(page);
  assert.equal(after.slots[0].locked, true);
  assert.deepEqual(after.slots[0].g.ed.vel, { [n.i]: 127 });
  assert.equal(await msgHtml(page), VEL_DONE);
  assert.match(await barText(page), / · velocity 127 · /);
  const drawn = (await hits(page)).notes.find((r) => r.i === n.i);
  assert.equal(drawn.vel, 127);
  const marked = () => page.$eval('#slots .slot:nth-child(1)', (el) => el.classList.contains('edited'));
  assert.equal(await marked(), true);
  // One Undo step for the whole drag: the card comes back as it was.
  await page.click('#undo');
  assert.deepEqual((await stored(page)).slots[0], before.slots[0]);
  assert.equal(await undoOff(page), true);
  assert.equal(await marked(), false);
  // Switching off says how the roll drags again.
  await page.click('#rzEdit');
  // A browser page knows no host.
  assert.equal(await msgHtml(page), 'Edit notes off: drag the roll into your host again.');
  assert.equal(await page.$eval('#redBar', (el) => el.hidden), true);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a length drag from the note\'s end: far right 3840, far left 60, on the 32nd grid; 180 ticks read 1.5/16', async () => {
  const { page, context, errors } = await editingPage();
  // The full-window roll: rows far enough apart that a long note's end stays its own to pick.
  await page.click('#rollFull');
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const { n, hs, end } = await wideNote(page);
  await dragAt(page, end.x, end.y, [[40, 0], [2000, 0]]);
  assert.equal((await stored(page)).slots[0].g.ed.dur[n.i], 3840);
  assert.equal(await msgHtml(page), LEN_DONE);
  assert.match(await barText(page), / · 32\/16$/);
  // Back from 3840 by 3660 ticks of the view: 180, a sixteenth and a half.
  const back = (3660 / hs.len) * hs.width;
  const longEnd = await pressPoint(page, n.i, true);
  await dragAt(page, longEnd.x, longEnd.y, [[-back / 2, 0], [-back, 0]]);
  assert.equal((await stored(page)).slots[0].g.ed.dur[n.i], 180);
  assert.match(await barText(page), / · 1\.5\/16$/);
  // At 180 ticks the note is too narrow for an end zone over 8 bars: over 4 it has one.
  await page.click('#rollZoom [data-zoom="4"]');
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const midEnd = await pressPoint(page, n.i, true);
  await dragAt(page, midEnd.x, midEnd.y, [[-40, 0], [-3000, 0]]);
  assert.equal((await stored(page)).slots[0].g.ed.dur[n.i], 60);
  assert.match(await barText(page), / · 0\.5\/16$/);
  const durs = Object.values((await stored(page)).slots[0].g.ed.dur);
  assert.ok(durs.every((d) => d % 60 === 0), durs.join());
  assert.deepEqual(errors, []);
  await context.close();
});

test('Delete removes the picked note once; Original notes brings every note back', async () => {
  const { page, context, errors } = await editingPage();
  const count = (await hits(page)).notes.length;
  // Nothing picked: Delete does nothing.
  await page.keyboard.press('Delete');
  assert.equal((await stored(page)).slots[0].g.ed, undefined);
  const { n, body } = await wideNote(page);
  await dragAt(page, body.x, body.y, []);
  await page.keyboard.press('Delete');
  const s = await stored(page);
  assert.deepEqual(s.slots[0].g.ed.del, [n.i]);
  assert.equal(s.slots[0].locked, true);
  assert.equal(await msgHtml(page), DEL_DONE);
  assert.equal(await barText(page), '1 edit on this idea');
  // The card is hearted and Loved keeps its edited copy.
  assert.deepEqual(await lovedNames(page), [`${s.slots[0].g.name} (edited)`]);
  assert.equal(await page.$eval('#redDel', (b) => b.disabled), true);
  assert.equal((await hits(page)).notes.length, count - 1);
  // Backspace removes another.
  let other = null;
  let at = null;
  for (const r of (await hits(page)).notes) {
    at = r.i !== n.i ? await pressPoint(page, r.i, false) : null;
    if (at) {
      other = r;
      break;
    }
  }
  await dragAt(page, at.x, at.y, []);
  await page.keyboard.press('Backspace');
  assert.deepEqual((await stored(page)).slots[0].g.ed.del, [n.i, other.i]);
  assert.equal(await barText(page), '2 edits on this idea');
  await page.click('#redReset');
  assert.equal((await stored(page)).slots[0].g.ed, undefined);
  assert.equal(await msgHtml(page), 'Original notes are back.');
  assert.deepEqual(await lovedNames(page), []);
  assert.equal((await hits(page)).notes.length, count);
  assert.equal(await page.$eval('#redReset', (b) => b.disabled), true);
  // A click beside every note clears the pick.
  await dragAt(page, body.x, body.y, []);
  assert.equal(await page.$eval('#redDel', (b) => b.disabled), false);
  const hs = await hits(page);
  const y0 = hs.lane + 2 * hs.d;
  let x0 = hs.gutter + 10 * hs.d;
  while (hs.notes.some((r) => x0 >= r.x - 12 * hs.d && x0 <= r.x + r.w + 12 * hs.d && y0 >= r.y - 12 * hs.d)) x0 += 5 * hs.d;
  await dragAt(page, x0, y0, []);
  assert.equal(await page.$eval('#redDel', (b) => b.disabled), true);
  assert.equal(await barText(page), 'Click a note');
  assert.deepEqual(errors, []);
  await context.close();
});

test('plug-in: an edited card\'s sync carries the edited notes the processor plays', async () => {
  const UI = JSON.stringify({ v: 1, s: { src: 'prog', prog: ['Am', 'F', 'C', 'G'] } });
  const { page, context, errors } = await editingPage({ init: { ui: UI }, ticks: false });
  await until(async () => (await commands(page, 'sync')).length > 0, 15000, 'the first "sync"');
  const lastSlot = async () => {
    const list = await commands(page, 'sync');
    const m = list[list.length - 1].value;
    const data = typeof m.data === 'string' ? JSON.parse(m.data) : m.data;
    return data.slots[0];
  };
  const first = await lastSlot();
  const { n, body } = await wideNote(page);
  await dragAt(page, body.x, body.y, [[0, -300]]);
  await until(async () => (await lastSlot()).prog.some((r) => r[0] === n.tick && r[2] === n.pitch && r[3] === 127), 5000, 'the louder note in "sync"');
  const loud = await lastSlot();
  assert.equal(loud.ev[n.i][5], 127);
  assert.equal(loud.ev.length, first.ev.length);
  await page.keyboard.press('Delete');
  await until(async () => (await lastSlot()).ev.length === first.ev.length - 1, 5000, 'one event fewer in "sync"');
  const gone = await lastSlot();
  assert.equal(gone.prog.length, first.prog.length - 1);
  assert.ok(!gone.prog.some((r) => r[0] === n.tick && r[2] === n.pitch));
  assert.deepEqual(errors, []);
  await context.close();
});

test('with a song section picked, edit mode points to the Idea and a press picks nothing', async () => {
  const UI = JSON.stringify({ v: 1, s: { src: 'prog', prog: ['Am', 'F', 'C', 'G'], secK: 'chorus' } });
  const p = await openPage(h, { init: { ui: UI }, ticks: false });
  const { page, context, errors } = p;
  await until(async () => (await shownCards(page)).names.length === 8, 15000, 'eight cards');
  const toastText = () => page.$eval('#toast', (el) => (el.hidden ? '' : el.textContent));
  await page.click('#rzEdit');
  assert.equal(await toastText(), 'Notes are edited on the Idea itself (pick Idea in Sections). Your edits carry into every section.');
  const { n, body } = await wideNote(page);
  await dragAt(page, body.x, body.y, [[0, -100]]);
  assert.equal(await toastText(), 'Pick Idea in Sections to edit notes. Your edits carry into every section.');
  assert.equal(await page.$eval('#redDel', (b) => b.disabled), true);
  assert.equal(await barText(page), 'Click a note');
  assert.equal((await hits(page)).notes.find((r) => r.i === n.i).vel, n.vel);
  assert.deepEqual(errors, []);
  await context.close();
});

test('edit, switch speed, switch back: the edit rests, then returns', async () => {
  const { page, context, errors } = await editingPage();
  const { body } = await wideNote(page);
  await dragAt(page, body.x, body.y, []);
  await page.keyboard.press('Delete');
  const marked = () => page.$eval('#slots .slot:nth-child(1)', (el) => el.classList.contains('edited'));
  const count = async () => (await hits(page)).notes.length;
  const edited = await count();
  assert.equal(await barText(page), '1 edit on this idea');
  assert.equal(await marked(), true);
  await page.click('.speed [data-sp="2"]');
  await until(async () => (await barText(page)) === 'Click a note', 3000, 'the edit at rest');
  assert.equal(await marked(), false);
  // Double speed plays its own rendering, with nothing deleted from it.
  const fast = await count();
  await page.click('.speed [data-sp="1"]');
  await until(async () => (await barText(page)) === '1 edit on this idea', 3000, 'the edit back');
  assert.equal(await marked(), true);
  assert.equal(await count(), edited);
  assert.notEqual(fast, edited);
  assert.equal((await stored(page)).slots[0].g.ed.del.length, 1);
  assert.deepEqual(errors, []);
  await context.close();
});
