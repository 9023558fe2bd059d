// The test server must answer exactly as the editor's resource provider.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { PAGE_HEAD, PAGE_TAIL, resourceFor, startPageServer } from './server.mjs';

const REPO = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');

/** The concatenated string literals of a constant in the editor's resource header. */
function cppConstant(name) {
  const src = readFileSync(join(REPO, 'Source', 'Editor', 'EditorResources.h'), 'utf8');
  const m = new RegExp(`${name}\\[\\]\\s*=\\s*((?:\\s*"(?:[^"\\\\]|\\\\.)*")+)\\s*;`).exec(src);
  assert.ok(m, `${name} in EditorResources.h`);
  return [...m[1].matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((x) => x[1].replace(/\\"/g, '"')).join('');
}

test('the head and tail are the editor\'s, byte for byte', () => {
  assert.equal(Buffer.byteLength(PAGE_HEAD), 190);
  assert.equal(Buffer.byteLength(PAGE_TAIL), 14);
  assert.equal(PAGE_HEAD, cppConstant('pageHead'));
  assert.equal(PAGE_TAIL, cppConstant('pageTail'));
});

test('paths map to resources as the editor maps them', () => {
  const cases = [
    ['/', 'index.html', 'text/html'], ['', 'index.html', 'text/html'], ['/index.html', 'index.html', 'text/html'],
    ['/duskvane-update.js', 'duskvane-update.js', 'text/javascript'], ['/duskvane-looks.js', 'duskvane-looks.js', 'text/javascript'],
    ['/duskvane-looks.css', 'duskvane-looks.css', 'text/css'], ['/favicon.ico', null], ['/x/duskvane-update.js', null],
  ];
  for (const [path, name, type] of cases) {
    const r = resourceFor(path);
    assert.deepEqual(r, name ? { name, type } : null, path);
  }
});

test('the page is served wrapped; other names get no resource', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'tarovin-serve-'));
  writeFileSync(join(dir, 'index.html'), '<p>body</p>');
  for (const n of ['duskvane-looks.js', 'duskvane-looks.css', 'duskvane-update.js']) writeFileSync(join(dir, n), n);
  const server = await startPageServer(dir);
  try {
    const page = await fetch(server.url);
    assert.equal(page.headers.get('content-type'), 'text/html');
    assert.equal(await page.text(), `${PAGE_HEAD}<p>body</p>${PAGE_TAIL}`);
    const css = await fetch(`${server.url}duskvane-looks.css`);
    assert.equal(css.headers.get('content-type'), 'text/css');
    assert.equal((await fetch(`${server.url}favicon.ico`)).status, 404);
  } finally {
    await server.close();
    rmSync(dir, { recursive: true, force: true });
  }
});
