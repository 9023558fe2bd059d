import { test } from 'node:test';
import assert from 'node:assert/strict';
import { rng, newSeed, resetSeedCounter, pick, wpick, xorSeed, addSeeds, candidateSeed } from '../src/gen/index.js';

// The generator written out in 32-bit BigInt arithmetic, straight from its steps.
function referenceWords(seed, count) {
  const M = 1n << 32n;
  const low = (x) => ((x % M) + M) % M;
  let a = low(BigInt(seed));
  const out = [];
  for (let i = 0; i < count; i++) {
    a = low(a + 0x6d2b79f5n);
    let t = low((a ^ (a >> 15n)) * (a | 1n));
    t = low(t + low((t ^ (t >> 7n)) * (t | 61n))) ^ t;
    out.push(Number(t ^ (t >> 14n)) / 4294967296);
  }
  return out;
}

test('rng matches the 32-bit generator word for word', () => {
  for (const seed of [0, 1, 42, 0x7fffffff, 0xffffffff]) {
    const r = rng(seed);
    const got = Array.from({ length: 6 }, () => r());
    assert.deepEqual(got, referenceWords(seed, 6), `seed ${seed}`);
  }
  // A long run passes the state through both halves of the word many times.
  for (const seed of [3, 0x80000000, 0x92d48609, 2 ** 32 - 0x6d2b79f5]) {
    const r = rng(seed);
    assert.deepEqual(Array.from({ length: 400 }, () => r()), referenceWords(seed, 400), `seed ${seed}, 400 draws`);
  }
  // A fixed anchor, so a change of the reference cannot hide a change of rng.
  assert.equal(rng(0)(), 0.26642920868471265);
  assert.equal(rng(1)(), 0.6270739405881613);
});

test('seeds are reduced modulo 2^32', () => {
  const words = (s) => { const r = rng(s); return [r(), r(), r()]; };
  assert.deepEqual(words(2 ** 32), words(0));
  assert.deepEqual(words(-1), words(2 ** 32 - 1));
  assert.deepEqual(words(-123456), words(2 ** 32 - 123456));
  assert.equal(xorSeed(-1, 0x5bd1e995), (~0x5bd1e995) >>> 0);
  assert.equal(addSeeds(2 ** 32 - 1, 2), 1);
  assert.equal(candidateSeed(-1, 1), 7918);
});

test('newSeed mixes the page counter, so equal source values still differ', () => {
  resetSeedCounter();
  const half = () => 0.5;
  const a = newSeed(half);
  const b = newSeed(half);
  const mix = (n) => Number(BigInt.asIntN(32, (BigInt(n) * 2654435761n) % (1n << 32n)));
  assert.equal(a, 1073741823 ^ mix(1));
  assert.equal(b, 1073741823 ^ mix(2));
  assert.notEqual(a, b);
  resetSeedCounter();
  assert.equal(newSeed(half), a, 'a reset counter gives the same seed again');
  assert.ok(Number.isInteger(newSeed()));
});

test('wpick boundaries', () => {
  const at = (x) => () => x;
  const list = ['a', 'b', 'c'];
  assert.equal(wpick(list, [1, 1, 2], at(0)), 'a');
  assert.equal(wpick(list, [1, 1, 2], at(0.25)), 'a', 'a draw on a boundary takes the earlier element');
  assert.equal(wpick(list, [1, 1, 2], at(0.2501)), 'b');
  assert.equal(wpick(list, [1, 1, 2], at(0.999)), 'c');
  assert.equal(wpick(list, [0, 0, 0], at(0.7)), 'a', 'all weights 0 give the first');
  assert.equal(wpick(list, [1, 0, 0], at(0.999)), 'a');
  let draws = 0;
  wpick(list, [1, 1, 1], () => { draws++; return 0.5; });
  assert.equal(draws, 1);
});

test('pick takes floor(r * length)', () => {
  assert.equal(pick([1, 2, 3, 4], () => 0.7499), 3);
  assert.equal(pick([1, 2, 3, 4], () => 0.75), 4);
});
