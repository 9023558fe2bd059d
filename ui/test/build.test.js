import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const UI = join(dirname(fileURLToPath(import.meta.url)), '..');

test('build writes a body-only page with one inline classic script and the three module files', () => {
  const out = mkdtempSync(join(tmpdir(), 'tarovin-page-'));
  try {
    execFileSync(process.execPath, [join(UI, 'build.mjs'), '--out', out], { stdio: 'pipe' });
    const page = readFileSync(join(out, 'index.html'), 'utf8');
    assert.doesNotMatch(page, /<\/?(html|head|body)[\s>]/i);
    assert.doesNotMatch(page, /<!-- main-script -->/);
    assert.doesNotMatch(page, /type="module"/);
    const inline = page.match(/<script>\n([\s\S]*?)<\/script>/g) || [];
    assert.equal(inline.length, 1);
    // The main script comes after the shared modules it may use.
    assert.ok(page.indexOf('duskvane-update.js') < page.indexOf('<script>\n'));
    for (const name of ['duskvane-looks.js', 'duskvane-looks.css', 'duskvane-update.js']) {
      assert.ok(readFileSync(join(out, name), 'utf8').length > 0, name);
    }
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
});

test('build without --out fails with a reason', () => {
  const r = spawnSync(process.execPath, [join(UI, 'build.mjs')], { encoding: 'utf8' });
  assert.notEqual(r.status, 0);
  assert.match(r.stderr, /--out/);
});
