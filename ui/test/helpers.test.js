import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { isObj, stableSort, stableSortBy, stableSortByTick, stableSortByT, stableSortByTOff } from '../src/gen/helpers.js';
import { rng } from '../src/gen/rng.js';

const SRC = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'src');

test('isObj takes plain records only', () => {
  const cases = [
    [{}, true], [{ a: 1 }, true], [Object.create(null), true],
    [null, false], [undefined, false], [[], false], [[1], false], ['{}', false], [0, false], [() => {}, false],
  ];
  cases.forEach(([x, want], i) => assert.equal(isObj(x), want, `case ${i}`));
});

test('the stable sorts return a new array, keep ties in order and leave the input alone', () => {
  const list = [{ k: 2, n: 'a' }, { k: 1, n: 'b' }, { k: 2, n: 'c' }, { k: 1, n: 'd' }, { k: 0, n: 'e' }];
  const before = JSON.stringify(list);
  const up = stableSortBy(list, (x) => x.k);
  assert.deepEqual(up.map((x) => x.n), ['e', 'b', 'd', 'a', 'c']);
  const down = stableSort(list, (x, y) => y.k - x.k);
  assert.deepEqual(down.map((x) => x.n), ['a', 'c', 'b', 'd', 'e']);
  assert.notEqual(up, list);
  assert.notEqual(down, list);
  assert.equal(JSON.stringify(list), before);
  const inOrder = [1, 2, 2, 3];
  assert.notEqual(stableSortBy(inOrder, (x) => x), inOrder);
  assert.notEqual(stableSort(inOrder, (x, y) => x - y), inOrder);
});

test('the sorts by tick, by t and by t then offset give the order of the general sort', () => {
  const r = rng(7);
  const ids = (list) => list.map((x) => x.id).join();
  for (let trial = 0; trial < 400; trial++) {
    const n = Math.floor(r() * 60);
    const list = [];
    for (let i = 0; i < n; i++) {
      const t = Math.floor(r() * (trial % 2 ? 6 : 40)) * (r() < 0.3 ? 0.5 : 1) * (r() < 0.1 ? -1 : 1);
      list.push({ id: i, t, tick: t, off: Math.floor(r() * 5) - 2 });
    }
    if (trial % 3 === 1) list.sort((a, b) => a.t - b.t);
    if (trial % 5 === 2 && n) list[Math.floor(r() * n)].off = undefined;
    if (trial % 7 === 3 && n) list[Math.floor(r() * n)].t = NaN;
    const before = JSON.stringify(list);
    assert.equal(ids(stableSortByT(list)), ids(stableSort(list, (a, b) => a.t - b.t)), `t, case ${trial}`);
    assert.equal(ids(stableSortByTick(list)), ids(stableSort(list, (a, b) => a.tick - b.tick)), `tick, case ${trial}`);
    assert.equal(ids(stableSortByTOff(list)), ids(stableSort(list, (a, b) => a.t - b.t || a.off - b.off)), `t, off, case ${trial}`);
    assert.equal(JSON.stringify(list), before);
    assert.notEqual(stableSortByT(list), list);
  }
});

test('no page module keeps its own copy of the shared helpers', () => {
  const files = [];
  const walk = (dir) => {
    for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
      const p = path.join(dir, e.name);
      if (e.isDirectory()) walk(p);
      else if (e.name.endsWith('.js')) files.push(p);
    }
  };
  walk(SRC);
  const own = path.join(SRC, 'gen', 'helpers.js');
  for (const f of files) {
    if (f === own) continue;
    const text = fs.readFileSync(f, 'utf8');
    const rel = path.relative(SRC, f);
    assert.doesNotMatch(text, /(const|function)\s+isObj\b/, `${rel} defines isObj`);
    // An index-decorated sort: map to {x, i}, sort with "|| a.i - b.i".
    assert.doesNotMatch(text, /\|\|\s*\w+\.([ij])\s*-\s*\w+\.\1\b/, `${rel} sorts with its own index tie-break`);
  }
});
