// The update module inside the real page: started by the page with the logo and the
// settings popover's button, its texts naming the host the editor's "init" names.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pageHarness, openPage, until } from './harness.mjs';

let h;
before(async () => {
  h = await pageHarness();
});
after(async () => {
  if (h) await h.close();
});

const cardText = (page) => page.evaluate(() => {
  const c = document.querySelector('.dvx-card:not(.dvx-closing)');
  return c ? c.textContent : null;
});

test('the page starts the module, and an opened installer names the running host', async () => {
  for (const [host, named] of [['Ardour', 'Ardour'], ['', 'your host']]) {
    const { page, context, errors } = await openPage(h, { init: { host } });
    await until(() => page.evaluate(() => window.__fake.log.some((m) => m.dir === 'toUi' && m.value.type === 'init')), 15000, '"init"');
    const sent = await page.evaluate(() => window.__fake.log.filter((m) => m.id === 'dvx').map((m) => m.value.type));
    assert.deepEqual(sent, ['auto']);

    await page.evaluate(() => window.__fake.deliver('dvxUpdate', { type: 'installerOpened', file: '/x/Tarovin-1.2.0.pkg', latest: '1.2.0' }));
    assert.equal(await cardText(page),
      `Installer is open. Follow its steps, then quit ${named} and open your project again to use Tarovin 1.2.0.OK`);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('"Check for updates" in the settings asks the site; Escape closes the card before the settings', async () => {
  const { page, context, errors } = await openPage(h, { init: { host: 'Ardour' } });
  await page.waitForSelector('#slots .slot');
  await page.click('#setBtn');
  await page.click('#dvxCheck');
  assert.match(await cardText(page), /^Checking for a newer Tarovin…Installed: 1\.1\.2/);
  const sent = await page.evaluate(() => window.__fake.log.filter((m) => m.id === 'dvx').map((m) => m.value.type));
  assert.deepEqual(sent, ['auto', 'check']);

  await page.keyboard.press('Escape');
  await until(async () => (await cardText(page)) === null, 2000, 'the card to close');
  assert.equal(await page.evaluate(() => document.getElementById('setPop').hidden), false, 'the settings stay open');
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => document.getElementById('setPop').hidden), true);
  assert.deepEqual(errors, []);
  await context.close();
});
