// Shared steps of the preset page tests: the menus, the stored lists and
// pages opened in a browser (local storage) or as the plug-in (fake editor).

import { openPage, commands, shownCards, until } from './harness.mjs';

export const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('tarovin-proto-v2')).s);
export const toastText = (page) => page.$eval('#toast', (el) => (el.hidden ? '' : el.textContent));
export const msgHtml = (page) => page.$eval('#msg', (el) => (el.querySelector('.mt') || el).innerHTML);
export const menuValue = (page, id) => page.$eval(`#${id}`, (el) => el.value);
export const shownText = (page, id) => page.$eval(`#${id}`, (el) => (el.selectedOptions[0] ? el.selectedOptions[0].textContent : ''));
export const optionOf = (page, id, text) => page.$eval(`#${id}`, (el, t) => {
  const o = Array.from(el.options).find((x) => x.textContent === t);
  return o ? o.value : null;
}, text);
export const choose = async (page, id, text) => page.selectOption(`#${id}`, await optionOf(page, id, text));

/** A user preset as the store keeps it. */
export const userPreset = (n, extra = {}) => ({
  n, char: 'Broken', energy: 0.2, human: 0.3, surprise: 0.4, range: 1, rate: '240', speed: 1, fx: 'off',
  r: { style: 'Keys', density: 0.1, human: 0.2, sync: 0.3, length: 0.4, voice: 'shell', feel: 'shuffle', fx: 'off', genre: '', groove: 'own' },
  ...extra,
});

export async function browserPage(h, presets) {
  const p = await openPage(h);
  if (presets) {
    await p.page.evaluate((t) => localStorage.setItem('tarovin-presets-v1', t), presets);
    await p.page.reload();
  }
  await until(async () => (await shownCards(p.page)).names.length === 8, 15000, 'eight cards');
  return p;
}

export async function pluginPage(h, presets) {
  const p = await openPage(h, { init: { presets } });
  await until(async () => (await commands(p.page, 'sync')).length > 0, 15000, 'the first "sync"');
  return p;
}


export const sideState = (page) => page.evaluate(() => ({
  open: !document.getElementById('side').hidden,
  heads: Array.from(document.querySelectorAll('#sList .sHead')).map((b) => [b.textContent, b.getAttribute('aria-expanded')]),
  items: Array.from(document.querySelectorAll('#sList .sItem')).map((b) => b.querySelector('.sTx').textContent),
  sel: (document.querySelector('#sList .sItem.sel .sTx') || {}).textContent || '',
  none: (document.querySelector('#sList .sNone') || {}).textContent || '',
  focus: document.activeElement ? document.activeElement.className : '',
}));
