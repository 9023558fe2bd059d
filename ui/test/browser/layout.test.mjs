// The page's layout and controls in Chromium: knobs, sizes, tabs, the hover line and
// the Guide, with the fake backend playing the editor (or none, for a browser page).

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pageHarness, openPage, commands, shownCards, sleep, until } from './harness.mjs';

let h;
before(async () => {
  h = await pageHarness();
});
after(async () => {
  if (h) await h.close();
});

const stateUi = (s) => JSON.stringify({ v: 1, s: { look27: true, f102: true, ...s } });
const lastS = async (page) => {
  const syncs = await commands(page, 'sync');
  return syncs.length ? JSON.parse(syncs[syncs.length - 1].value.data.ui).s : null;
};
async function booted(host) {
  const p = await openPage(h, host);
  await until(async () => (await commands(p.page, 'sync')).length > 0, 15000, 'the first "sync"');
  return p;
}

test('a knob answers keys, double-click and drags, and what it shows is what is synced', async () => {
  const { page, context, errors } = await booted({ init: { ui: stateUi({ energy: 0.58 }) } });
  const knob = page.locator('#knobs .knob[data-key="energy"]');
  const shows = () => knob.getAttribute('aria-valuenow');
  await knob.focus();
  const steps = [['ArrowUp', '63'], ['ArrowDown', '58'], ['Shift+ArrowDown', '57'], ['Home', '0'], ['End', '100']];
  for (const [key, want] of steps) {
    await page.keyboard.press(key);
    assert.equal(await shows(), want, key);
  }
  await knob.dblclick();
  assert.equal(await shows(), '58', 'double-click resets to the default');

  const box = await knob.boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  for (const [shift, want] of [[false, '100'], [true, '60']]) {
    await knob.focus();
    await page.keyboard.press('Home');
    for (let i = 0; i < 10; i++) await page.keyboard.press('ArrowUp');
    assert.equal(await shows(), '50');
    if (shift) await page.keyboard.down('Shift');
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x, y - 100, { steps: 5 });
    await page.mouse.up();
    if (shift) await page.keyboard.up('Shift');
    assert.equal(await shows(), want, shift ? 'fine drag' : 'plain drag');
  }
  await until(async () => Math.abs((await lastS(page)).energy - 0.6) < 1e-9, 5000, 'the dragged value synced');
  assert.deepEqual(errors, []);
  await context.close();
});

test('a knob restored from a broken value draws clamped', async () => {
  const { page, context } = await booted({ init: { ui: stateUi({ energy: 7, human: -3 }) } });
  assert.equal(await page.locator('.knob[data-key="energy"]').getAttribute('aria-valuenow'), '100');
  assert.equal(await page.locator('.knob[data-key="human"]').getAttribute('aria-valuenow'), '0');
  await context.close();
});

test('window sizes: a button asks once, a fast grip drag asks at most every 120 ms, clamped', async () => {
  const { page, context } = await booted({});
  const sizes = async () => (await commands(page, 'size')).map((m) => m.value);
  await page.click('#setBtn');
  await page.click('#sizes [data-w="1480"]');
  await until(async () => (await sizes()).length === 1, 3000, 'one "size"');
  const [first] = await sizes();
  assert.ok(first.w > 1240 && first.h > 800, JSON.stringify(first));
  await sleep(300); // the unanswered request times out

  const grip = await page.locator('#grip').boundingBox();
  const gx = grip.x + grip.width / 2;
  const gy = grip.y + grip.height / 2;
  const before = (await sizes()).length;
  const t0 = Date.now();
  await page.mouse.move(gx, gy);
  await page.mouse.down();
  for (let i = 1; i <= 30; i++) await page.mouse.move(gx + i * 100, gy - i * 100);
  await page.mouse.up();
  const spent = Date.now() - t0;
  await sleep(300);
  const asked = (await sizes()).slice(before);
  assert.ok(asked.length >= 1, 'the drag asked for a size');
  assert.ok(asked.length <= Math.ceil(spent / 120) + 1, `${asked.length} requests in ${spent} ms`);
  assert.deepEqual(asked.at(-1), { type: 'size', w: 2400, h: 620 }, 'clamped to 2400 × 620');
  await context.close();
});

test('the M button shows pressed within a few pixels of its size', async () => {
  const { page, context } = await booted({});
  const pressed = () => page.locator('#sizes [data-w="1200"]').getAttribute('aria-pressed');
  for (const [w, want] of [[1240, 'true'], [1250, 'true'], [1252, 'false']]) {
    await page.setViewportSize({ width: w, height: 800 });
    await page.evaluate((size) => window.__fake.send('resized', size), { w, h: 800 });
    await until(async () => (await pressed()) === want, 3000, `M ${want} at ${w}`);
  }
  await context.close();
});

test('tabs keep their own cards and selection, and every switch empties Undo', async () => {
  const { page, context } = await booted({});
  await page.click('#slots .slot:nth-child(3)');
  await page.click('#newIdeas');
  await until(async () => !(await page.locator('#undo').isDisabled()), 3000, 'an Undo step');
  const arp = await shownCards(page);
  await page.click('#pgRhy');
  await until(async () => (await shownCards(page)).names.join() !== arp.names.join(), 5000, 'the rhythm cards');
  assert.equal(await page.locator('#undo').isDisabled(), true);
  await page.click('#pgArp');
  await until(async () => (await shownCards(page)).names.join() === arp.names.join(), 5000, 'the arp cards back');
  assert.equal((await shownCards(page)).sel, arp.sel);
  assert.equal(await page.locator('#undo').isDisabled(), true);
  await context.close();
});

test('a card named like markup shows literally in the hover line and the Guide', async () => {
  const evil = '<img src=x onerror=alert(1)>';
  const probe = await booted({});
  const s = await lastS(probe.page);
  await probe.context.close();
  s.slots[0].g.name = evil;
  const { page, context } = await booted({ init: { ui: stateUi(s) } });
  let alerted = false;
  page.on('dialog', async (d) => {
    alerted = true;
    await d.dismiss();
  });
  assert.equal((await shownCards(page)).names[0], evil);
  await page.hover('#slots .slot:nth-child(1) .nm');
  await until(async () => (await page.locator('#msg').textContent()).includes(evil), 3000, 'the card tip');
  assert.equal(await page.locator('#msg img').count(), 0);

  await page.click('#helpBtn');
  await page.fill('#guideFind', 'onerror');
  assert.ok((await page.locator('#guideBody').textContent()).includes(evil));
  assert.equal(await page.locator('#guideBody img').count(), 0);
  assert.equal(alerted, false);
  await context.close();
});

test('the Guide: a browser page lists no plug-in control; find filters the rows', async () => {
  const rows = (page) => page.locator('#guideBody .list tr td:first-child').allTextContents();
  const browser = await openPage(h);
  await browser.page.waitForSelector('#slots .slot');
  await browser.page.click('#helpBtn');
  const all = await rows(browser.page);
  assert.ok(all.length > 20, `${all.length} rows`);
  for (const name of ['New Tarovin: my last settings', 'Check for updates']) assert.ok(!all.includes(name), `${name} is plug-in only`);
  await browser.context.close();

  const { page, context } = await booted({});
  await page.click('#helpBtn');
  assert.ok((await rows(page)).includes('Check for updates'));
  await page.fill('#guideFind', 'surprise');
  const found = await page.locator('#guideBody .list tr').allTextContents();
  assert.ok(found.length > 0 && found.every((t) => t.toLowerCase().includes('surprise')), found.join(' | '));
  await page.fill('#guideFind', 'zzz');
  assert.equal((await page.locator('#guideBody .list').textContent()).trim(), 'No control matches. Try another word.');
  await context.close();
});

test('a browser tempo box that reads no number gives 122, and stays within 40..180', async () => {
  const { page, context } = await openPage(h);
  await page.waitForSelector('#slots .slot');
  for (const [typed, want] of [['abc', '122'], ['', '122'], ['200', '180'], ['95', '95']]) {
    await page.fill('#bpm', typed);
    await page.locator('#bpm').blur();
    await until(async () => (await page.inputValue('#bpm')) === want, 3000, `${JSON.stringify(typed)} → ${want}`);
  }
  await context.close();
});

// Controls the page's texts may name, and where each lives. A text that names one
// must find it shown in this edition and mode.
const NAMED = Object.freeze([
  ['Play', '#play'], ['New ideas', '#newIdeas'], ['Undo', '#undo'], ['Latch', '#latch'], ['Chord thru', '#thru'],
  ['Captured', '#srcCap, #srcCap2'], ['Bar sync', '#syncAud'], ['Loved', '#lovedBtn'], ['Surprise me', '#aSurp'],
  ['More', '.morebtn'], ['♥', '#slots .hrt'], ['Save as preset', '#saveStyle'], ['Guide', '#helpBtn'],
  ['Check for updates', '#dvxCheck'], ['All plugins', '#dvnAll'], ['Calm-Busy', '#busyK'], ['Sound', '#sound, #isound'],
]);

test('every message and tip names only controls the page shows', async () => {
  for (const [host, what] of [[{ init: { instrument: true } }, 'instrument'], [{ init: { instrument: false } }, 'MIDI effect'], [null, 'browser']]) {
    const { page, context } = host ? await booted(host) : await openPage(h);
    await page.waitForSelector('#slots .slot');
    const texts = [];
    const take = async () => texts.push(...await page.evaluate(() => {
      const shown = (el) => el.getClientRects().length > 0;
      const out = [document.getElementById('msg').textContent];
      for (const el of document.querySelectorAll('[title]')) if (shown(el)) out.push(el.getAttribute('title'));
      return out;
    }));
    await take();
    await page.click('#newIdeas');
    await sleep(100);
    await take();
    const missing = await page.evaluate(({ named, all }) => {
      const shown = (sel) => [...document.querySelectorAll(sel)].some((el) => el.getClientRects().length > 0);
      const out = [];
      for (const raw of new Set(all)) {
        // The logo's tip names the entry of the menu its own right-click opens.
        const t = raw.replace('Right-click: Check for updates.', '');
        for (const [name, sel] of named) {
          const re = new RegExp(`(^|[^A-Za-z])${name.replace(/[-+]/g, '\\$&')}([^A-Za-z]|$)`);
          if (re.test(t) && !shown(sel)) out.push(`"${name}" in: ${t}`);
        }
      }
      return out;
    }, { named: NAMED, all: texts });
    assert.deepEqual(missing, [], what);
    await context.close();
  }
});

test('a 2400 px browser window keeps the stage width', async () => {
  const { page, context } = await openPage(h);
  await page.setViewportSize({ width: 2400, height: 900 });
  await page.waitForSelector('#slots .slot');
  assert.equal(Math.round((await page.locator('#plug').boundingBox()).width), 1200);
  await context.close();
});
