// A stored genome renders the same in every later version; a seed builds the
// same new idea. These files were written once and must not change.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { makeSeq, makeRhythm, render, toRows, resetSeedCounter } from '../src/gen/index.js';

const DIR = join(dirname(fileURLToPath(import.meta.url)), 'golden');
const files = readdirSync(DIR).filter((f) => f.endsWith('.json') && !f.startsWith('builds')).sort();

test('golden genomes render their stored events', () => {
  assert.ok(files.length >= 6);
  for (const f of files) {
    const { genome, rows } = JSON.parse(readFileSync(join(DIR, f), 'utf8'));
    assert.ok(rows.length > 0, f);
    assert.deepEqual(toRows(render(genome)), rows, f);
  }
});

test('golden builds: settings and seed make the stored genome', () => {
  const builds = JSON.parse(readFileSync(join(DIR, 'builds.json'), 'utf8'));
  for (const { settings, seed, genome } of builds) {
    resetSeedCounter();
    assert.deepEqual(JSON.parse(JSON.stringify(makeSeq(settings, seed))), genome, `${settings.char} ${seed}`);
  }
});

test('golden chord-rhythm builds: settings and seed make the stored genome', () => {
  const builds = JSON.parse(readFileSync(join(DIR, 'builds-rhythm.json'), 'utf8'));
  for (const { settings, seed, genome } of builds) {
    resetSeedCounter();
    assert.deepEqual(JSON.parse(JSON.stringify(makeRhythm(settings, seed))), genome, `${settings.style} ${seed}`);
  }
});
