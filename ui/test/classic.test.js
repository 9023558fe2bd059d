import { test } from 'node:test';
import assert from 'node:assert/strict';
import { arpRaw, render, cellOptions, genHits, genContour, genVel, CHAR, rng } from '../src/gen/index.js';

const classic = (extra = {}) => ({
  char: 'Wild', energy: 0.7, human: 0.5, surprise: 0.8, range: 2, stepT: 120, L: 6, phase: true,
  hits: [true, false, true, true, false, true], ks: [0, 1, 2, 3, 1, 2], oct: [0, 0, 0, 0, 1, 0],
  vel: [100, 80, 90, 85, 80, 88], ghost: [false, false, false, true, false, false],
  shape: 'random', swing: 0.1, accent: [0], ant: 0.3, legato: 0.8, feel: 'straight',
  evoSeed: 777, humSeed: 999, name: 'Low Tide', simple: false, origin: 'new', ...extra,
});

test('a classic cell without hits renders nothing', () => {
  const g = classic({ hits: Array(6).fill(false) });
  assert.deepEqual(arpRaw(g), []);
  assert.deepEqual(render(g), []);
});

test('a phased cell runs on across bar lines; an unphased one restarts each bar', () => {
  const phased = arpRaw(classic({ surprise: 0 }));
  const restart = arpRaw(classic({ surprise: 0, phase: false }));
  const posOf = (r, phase) => (phase ? r.gs % 6 : r.local % 6);
  const cellHits = classic().hits;
  for (const r of phased) if (!r.fill) assert.ok(cellHits[posOf(r, true)], `phased ${r.gs}`);
  for (const r of restart) if (!r.fill) assert.ok(cellHits[posOf(r, false)], `restart ${r.gs}`);
  assert.ok(restart.some((r) => r.gs === 16), 'a fresh bar starts on the cell head');
});

test('fills only in bar 7, thinning never on a bar line', () => {
  for (let seed = 1; seed < 40; seed++) {
    const raw = arpRaw(classic({ evoSeed: seed, energy: 1, simple: seed % 2 === 0, phase: false }));
    for (const r of raw) {
      if (r.fill) assert.equal(r.bar, 6);
      assert.ok(r.k >= 0);
    }
    for (let bar = 0; bar < 8; bar++) assert.ok(raw.some((r) => r.gs === bar * 16), `downbeat of bar ${bar + 1}`);
  }
});

test('cellOptions: even lengths divide the bar, odd ones cross it', () => {
  assert.deepEqual(cellOptions(16), { even: [4, 8, 16], odd: [3, 5, 6, 7] });
  assert.deepEqual(cellOptions(12), { even: [3, 4, 6, 12], odd: [5, 7] });
  assert.deepEqual(cellOptions(8), { even: [4, 8], odd: [3, 5, 6, 7] });
});

test('classic builders give cells within their bounds', () => {
  for (const name of Object.keys(CHAR)) {
    const C = CHAR[name];
    for (let s = 1; s <= 30; s++) {
      const r = rng(s);
      const L = [4, 6, 8, 16][s % 4];
      const hits = genHits(C, L, 120, 16, (s % 5) / 4, r, name);
      const count = hits.filter(Boolean).length;
      if (name !== 'Bounce') assert.ok(hits[0], `${name} plays position 0`);
      if (name === 'Broken') assert.ok(count <= Math.max(1, Math.floor(L * (C.dens[0] + (C.dens[1] - C.dens[0]) * (s % 5) / 4) * 0.75 + 0.5)));
      else assert.ok(count >= Math.min(L >= 8 ? 3 : 2, L), `${name} has enough hits`);
      const range = 1 + (s % 3);
      const { ks, oct, shape } = genContour(L, hits, C, 0.6, range, r);
      assert.ok(C.contours.includes(shape));
      for (let i = 0; i < L; i++) {
        if (hits[i]) assert.ok(ks[i] >= 0 && ks[i] <= 4 * range - 1, `${shape} ${ks[i]}`);
        assert.ok([-1, 0, 1].includes(oct[i]));
      }
      const { vel, ghost } = genVel(L, hits, C, 120, 16, 0.5, r);
      assert.ok(vel.every((v) => Number.isInteger(v) && v >= 72 && v <= 104));
      assert.ok(!ghost[0]);
    }
  }
});
