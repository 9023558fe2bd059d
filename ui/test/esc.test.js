import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { esc } from '../src/esc.js';

const UI = path.join(path.dirname(fileURLToPath(import.meta.url)), '..');

test('esc() turns markup characters into text', () => {
  const cases = [
    ['<img src=x onerror="alert(1)">', '&lt;img src=x onerror=&quot;alert(1)&quot;&gt;'],
    ['Tom & Jerry', 'Tom &amp; Jerry'],
    ['&amp;', '&amp;amp;'],
    ["it's Süß – 夜", "it's Süß – 夜"],
    [42, '42'],
    [null, ''],
    [undefined, ''],
  ];
  for (const [input, want] of cases) assert.equal(esc(input), want, String(input));
});

/** Every CSS rule set (selector and declarations) in the page's markup and style files. */
function ruleSets() {
  const files = [path.join(UI, 'index.html')];
  const walk = (dir) => {
    for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
      const p = path.join(dir, e.name);
      if (e.isDirectory()) walk(p);
      else if (/\.(css|html)$/.test(e.name)) files.push(p);
    }
  };
  walk(path.join(UI, 'src'));
  const rules = [];
  for (const f of files) {
    const text = fs.readFileSync(f, 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');
    for (const m of text.matchAll(/([^{}]+)\{([^{}]*)\}/g)) rules.push({ file: path.relative(UI, f), sel: m[1].trim(), body: m[2] });
  }
  return rules;
}

test('wherever text selection is off, the prefixed form is there too (WebKitGTK reads only that one)', () => {
  const off = ruleSets().filter((r) => /(^|[;\s])user-select\s*:\s*none/.test(r.body));
  assert.ok(off.length > 0, 'the cards turn selection off');
  for (const r of off) assert.match(r.body, /-webkit-user-select\s*:\s*none/, `${r.file}: ${r.sel}`);
});
