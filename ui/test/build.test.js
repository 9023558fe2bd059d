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

/** Builds into a fresh folder with extra arguments; returns the run and the page (if any). */
function buildWith(args) {
  const out = mkdtempSync(join(tmpdir(), 'tarovin-page-'));
  try {
    const r = spawnSync(process.execPath, [join(UI, 'build.mjs'), '--out', out, ...args], { encoding: 'utf8' });
    let page = null;
    try {
      page = readFileSync(join(out, 'index.html'), 'utf8');
    } catch {
      // No page written.
    }
    return { r, page };
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

const versionLabel = (page) => (page.match(/<span id="ver">([^<]*)<\/span>/) || [])[1];

test("the version label is the version the build hands over, by default the one CMake names", () => {
  const cmake = readFileSync(join(UI, '..', 'CMakeLists.txt'), 'utf8').match(/project\s*\(\s*Tarovin\s+VERSION\s+(\S+)/)[1];
  const cases = [[[], cmake], [['--version', '9.8.7'], '9.8.7'], [['--version=0.0.1'], '0.0.1']];
  for (const [args, want] of cases) {
    const { r, page } = buildWith(args);
    assert.equal(r.status, 0, r.stderr);
    assert.equal(versionLabel(page), want, args.join(' '));
  }
  // The template itself names no version: the build is its one way in.
  assert.match(readFileSync(join(UI, 'index.html'), 'utf8'), /<span id="ver"><!-- version --><\/span>/);
});

test('a version not of the form X.Y.Z fails the build with a reason', () => {
  for (const bad of ['1.1', 'v1.1.2', '1.1.2"><script>', '']) {
    const { r } = buildWith(['--version', bad]);
    assert.notEqual(r.status, 0, bad);
    assert.match(r.stderr, /not of the form X\.Y\.Z/, bad);
  }
});

test('the page carries its nine faces as woff2 data that text waits for, and fetches no style or font', () => {
  const { r, page } = buildWith([]);
  assert.equal(r.status, 0, r.stderr);
  const faces = page.match(/@font-face\{[^}]*\}/g) || [];
  assert.equal(faces.length, 9);
  for (const f of faces) {
    assert.match(f, /font-display:block/);
    assert.match(f, /src:url\(data:font\/woff2;base64,[A-Za-z0-9+/=]{4000,}\) format\("woff2"\)/);
  }
  const weights = faces.map((f) => `${f.match(/font-family:"([^"]+)"/)[1]} ${f.match(/font-weight:(\d+)/)[1]}`);
  assert.deepEqual(weights, ['Chakra Petch 500', 'Chakra Petch 600', 'Chakra Petch 700', 'IBM Plex Mono 400',
    'IBM Plex Mono 500', 'IBM Plex Mono 600', 'IBM Plex Sans 400', 'IBM Plex Sans 500', 'IBM Plex Sans 600']);
  const styles = (page.match(/<style>[\s\S]*?<\/style>/g) || []).join('\n');
  assert.deepEqual(styles.match(/url\((?!data:)[^)]*\)|@import/g) || [], []);
  assert.doesNotMatch(page, /<!-- page-styles -->/);
});
