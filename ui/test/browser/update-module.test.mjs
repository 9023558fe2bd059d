// The shared update module in Chromium, alone on a small page: events arrive as the
// editor's bridge sends them, commands are read from the fake backend's log.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { launchChromium, until } from './harness.mjs';
import { installFakeJuce } from './fake-juce.mjs';

const script = readFileSync(new URL('../../shared/duskvane-update.js', import.meta.url), 'utf8');

let browser;
before(async () => {
  browser = await launchChromium();
});
after(async () => {
  if (browser) await browser.close();
});

const BODY = '<!doctype html><html><head></head><body style="margin:0">'
  + '<div id="pop"><button id="dvxCheck">Check for updates</button></div>'
  + '<span id="dvxLogo" style="display:inline-block;margin:40px">◆</span><p id="far" style="margin-top:500px">far</p></body></html>';

/** A page with the module started; `host` false leaves out the web view's bridge. */
async function modulePage({ host = true, name = 'Tarovin' } = {}) {
  const context = await browser.newContext({ viewport: { width: 800, height: 700 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e.message || e)));
  page.on('dialog', (d) => {
    errors.push('dialog: ' + d.message());
    d.dismiss();
  });
  if (host) await page.addInitScript(installFakeJuce, { answerReady: false, ticks: false });
  await page.route('http://update.test/', (r) => r.fulfill({ contentType: 'text/html', body: BODY }));
  await page.goto('http://update.test/');
  await page.addScriptTag({ content: script });
  // The page's own Escape handler, as the settings popover has one.
  await page.evaluate(() => {
    window.__pageKeys = [];
    document.addEventListener('keydown', (e) => window.__pageKeys.push(e.key));
  });
  await page.evaluate((n) => window.DuskvaneUpdate.init({ logo: '#dvxLogo', name: n, version: '1.1.2', checkButton: '#dvxCheck' }), name);
  return { page, context, errors };
}

const sent = (page) => page.evaluate(() => window.__fake.log.filter((m) => m.dir === 'fromUi' && m.id === 'dvx').map((m) => m.value.type));
const event = (page, e) => page.evaluate((x) => window.__fake.deliver('dvxUpdate', x), e);
const cardText = (page) => page.evaluate(() => {
  const c = document.querySelector('.dvx-card:not(.dvx-closing)');
  return c ? c.textContent : null;
});
const hasDot = (page) => page.evaluate(() => !!document.querySelector('#dvxLogo .dvx-dot'));
const buttons = (page) => page.evaluate(() => Array.from(document.querySelectorAll('.dvx-card:not(.dvx-closing) button')).map((b) => b.textContent));
const press = (page, label) => page.evaluate((l) => {
  const b = Array.from(document.querySelectorAll('.dvx-card:not(.dvx-closing) button')).find((x) => x.textContent === l);
  b.click();
}, label);

const info = (fields) => ({
  type: 'info', ok: true, newer: true, skipped: false, canInstall: true, osTooOld: false, minMacOS: '', current: '1.1.2',
  latest: '1.2.0', notes: 'Faster ideas.', page: 'https://duskvane.invalid/plugins/tarovin.html', bytes: 1000, checkedAt: 1, auto: true,
  ...fields,
});

test('starting asks for the stored answer; the logo opens the page and asks again', async () => {
  const { page, context, errors } = await modulePage();
  assert.deepEqual(await sent(page), ['auto']);
  assert.equal(await page.getAttribute('#dvxLogo', 'role'), 'link');
  assert.equal(await page.getAttribute('#dvxLogo', 'data-tip'), "Opens Tarovin's page on duskvane.invalid. Right-click: Check for updates.");
  await page.click('#dvxLogo');
  assert.deepEqual(await sent(page), ['auto', 'open', 'auto']);
  assert.equal(await cardText(page), null);
  assert.deepEqual(errors, []);
  await context.close();
});

test('an automatic offer of a skipped version shows nothing; a manual answer shows it', async () => {
  const { page, context } = await modulePage();
  await event(page, info({ skipped: true }));
  assert.equal(await hasDot(page), false);
  assert.equal(await cardText(page), null);

  await event(page, info({ skipped: true, auto: false }));
  assert.match(await cardText(page), /^Tarovin 1\.2\.0 is out\. You have 1\.1\.2\./);
  assert.deepEqual(await buttons(page), ['Update now', 'Later', 'Skip this version']);
  await context.close();
});

test('after Later an automatic offer stays hidden but the dot stays', async () => {
  const { page, context } = await modulePage();
  await event(page, info({}));
  assert.equal(await hasDot(page), true);
  await press(page, 'Later');
  await until(async () => (await cardText(page)) === null, 2000, 'the offer to close');

  await event(page, info({ latest: '1.2.1' }));
  assert.equal(await cardText(page), null);
  assert.equal(await hasDot(page), true);
  assert.deepEqual(await sent(page), ['auto']);
  await context.close();
});

test('the download card: progress only while downloading, Stop keeps its text while the bar moves', async () => {
  const { page, context } = await modulePage();
  await event(page, { type: 'progress', got: 10, total: 100 });
  assert.equal(await cardText(page), null, 'no download, no card');

  await event(page, info({}));
  await press(page, 'Update now');
  assert.deepEqual(await sent(page), ['auto', 'install']);
  await event(page, { type: 'progress', got: 250, total: 1000 });
  assert.match(await cardText(page), /^Downloading… 25%/);

  await press(page, 'Stop');
  assert.deepEqual(await sent(page), ['auto', 'install', 'cancel']);
  await event(page, { type: 'progress', got: 600, total: 1000 });
  const shown = await page.evaluate(() => ({
    text: document.querySelector('.dvx-pct').textContent,
    width: document.querySelector('.dvx-bar i').style.width,
    now: document.querySelector('.dvx-bar').getAttribute('aria-valuenow'),
    stopDisabled: document.querySelector('.dvx-stop').disabled,
  }));
  assert.deepEqual(shown, { text: 'Stopping…', width: '60%', now: '60', stopDisabled: true });

  // A click outside does not close it; the answer does.
  await page.mouse.click(700, 650);
  assert.match(await cardText(page), /^Stopping…/);
  await event(page, { type: 'error', stage: 'download', message: 'Stopped. Nothing was installed.' });
  assert.match(await cardText(page), /^Stopped\. Nothing was installed\./);
  await context.close();
});

test('Escape while downloading keeps the card and never reaches the page; otherwise it closes the card', async () => {
  const { page, context } = await modulePage();
  await event(page, info({}));
  await press(page, 'Update now');
  await page.keyboard.press('Escape');
  assert.match(await cardText(page), /^Downloading…/);
  assert.deepEqual(await page.evaluate(() => window.__pageKeys), []);

  await event(page, { type: 'installerOpened', file: '/x/Tarovin-1.2.0.pkg', latest: '1.2.0' });
  assert.equal(await cardText(page),
    'Installer is open. Follow its steps, then quit your host and open your project again to use Tarovin 1.2.0.OK');
  assert.equal(await hasDot(page), false);
  await page.keyboard.press('Escape');
  await until(async () => (await cardText(page)) === null, 2000, 'the card to close');
  await context.close();
});

test('a check error shows the module\'s own text with Retry; other errors show the native message', async () => {
  const { page, context } = await modulePage();
  await event(page, { type: 'error', stage: 'check', message: 'The Duskvane site didn\'t answer.' });
  assert.equal(await cardText(page),
    "Couldn't reach duskvane.invalid to check for updates. Tarovin keeps working as it is.Installed: 1.1.2RetryOK");
  await press(page, 'Retry');
  assert.deepEqual(await sent(page), ['auto', 'check']);
  assert.match(await cardText(page), /^Checking for a newer Tarovin…/);

  await event(page, { type: 'error', stage: 'verify', message: 'Nothing was installed: pkgutil didn\'t run. The file is in /home/u/Downloads/Duskvane Updates.' });
  assert.equal(await cardText(page), "Nothing was installed: pkgutil didn't run. The file is in /home/u/Downloads/Duskvane Updates.OK");
  await event(page, { type: 'error', stage: 'download' });
  assert.equal(await cardText(page), 'Something went wrong. Nothing was installed.OK');
  await context.close();
});

test('names, versions, notes and messages from outside are shown as text', async () => {
  const { page, context, errors } = await modulePage({ name: '<b>&' });
  await event(page, info({ auto: false, latest: '2<i>', current: '1"&', notes: '<img src=x onerror=alert(1)>' }));
  assert.equal(await cardText(page), '<b>& 2<i> is out. You have 1"&.<img src=x onerror=alert(1)>Update nowLaterSkip this version');
  assert.equal(await page.evaluate(() => document.querySelectorAll('.dvx-card img, .dvx-card i').length), 0);

  await event(page, { type: 'error', stage: 'download', message: '<img src=y onerror=alert(2)>' });
  assert.equal(await page.evaluate(() => document.querySelectorAll('.dvx-card img').length), 0);
  await new Promise((r) => setTimeout(r, 100));
  assert.deepEqual(errors, []);
  await context.close();
});

test('without the web view nothing is sent, yet the menu and the checking card open', async () => {
  const { page, context, errors } = await modulePage({ host: false });
  await page.click('#dvxLogo');
  assert.equal(await cardText(page), null);
  await page.click('#dvxLogo', { button: 'right' });
  assert.deepEqual(await buttons(page), ["Open Tarovin's page", 'Check for updates']);
  await press(page, 'Check for updates');
  assert.match(await cardText(page), /^Checking for a newer Tarovin…Installed: 1\.1\.2$/);
  assert.deepEqual(errors, []);
  await context.close();
});
