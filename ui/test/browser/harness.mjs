// Builds the page, serves it as the editor does and drives Debian's
// Chromium through playwright-core. No browser is ever downloaded: without
// /usr/bin/chromium the browser tests fail and say so.

import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startPageServer } from './server.mjs';
import { installFakeJuce } from './fake-juce.mjs';

export const CHROMIUM = '/usr/bin/chromium';
const UI = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

/** Builds the page into a fresh folder; returns the folder. */
export function buildPage() {
  const out = mkdtempSync(join(tmpdir(), 'tarovin-page-browser-'));
  execFileSync(process.execPath, [join(UI, 'build.mjs'), '--out', out], { stdio: 'pipe' });
  return out;
}

/** Launches headless Chromium; throws a clear error when it is not installed. */
export async function launchChromium() {
  if (!existsSync(CHROMIUM)) {
    throw new Error(`The page's browser tests need Debian's Chromium at ${CHROMIUM} (apt-get install chromium)`);
  }
  const { chromium } = await import('playwright-core');
  const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: asRoot ? ['--no-sandbox'] : [] });
}

/** The built page served on 127.0.0.1 and a running browser: { url, browser, close() }. */
export async function pageHarness() {
  const dir = buildPage();
  const server = await startPageServer(dir);
  let browser;
  try {
    browser = await launchChromium();
  } catch (e) {
    await server.close();
    rmSync(dir, { recursive: true, force: true });
    throw e;
  }
  return {
    url: server.url,
    browser,
    async close() {
      await browser.close();
      await server.close();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

/** A new page in its own context; with `host` the fake backend plays the editor. */
export async function openPage(h, host) {
  const context = await h.browser.newContext({ viewport: { width: 1240, height: 800 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e && e.message ? e.message : e)));
  if (host) await page.addInitScript(installFakeJuce, host);
  await page.goto(h.url);
  return { page, context, errors };
}

/** The fake backend's log, optionally only one direction. */
export const messages = (page, dir) => page.evaluate((d) => window.__fake.log.filter((m) => !d || m.dir === d), dir);

/** Page commands of one type, in order. */
export async function commands(page, type) {
  return (await messages(page, 'fromUi')).filter((m) => m.id === 'fromUi' && m.value.type === type);
}

/** The cards as shown: names, labels and the selected index. */
export function shownCards(page) {
  return page.evaluate(() => {
    const cards = Array.from(document.querySelectorAll('#slots .slot'));
    return {
      names: cards.map((c) => c.querySelector('.nm').textContent),
      labels: cards.map((c) => c.querySelector('.ch').textContent),
      sel: cards.findIndex((c) => c.classList.contains('sel')),
    };
  });
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Waits until fn() gives a truthy value (polled), or fails after `ms`. */
export async function until(fn, ms = 3000, what = 'condition') {
  const end = Date.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(20);
  }
}
