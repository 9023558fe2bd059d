import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeSeq, render, normaliseGenome, resetSeedCounter } from '../src/gen/index.js';
import { hookRaw, motifSteps } from '../src/gen/hook.js';

const FORMS = ['classic', 'sequence', 'contrast', 'riff'];
resetSeedCounter();
const CHARS = ['Pulse', 'Flow', 'Bounce', 'Broken', 'Wild'];

/** Stored hooks over a seed table: every form, both peaks and ends, own rhythm or the cell's. */
function hookTable() {
  const out = [];
  for (let s = 0; s < 48; s++) {
    const cell = makeSeq({ char: CHARS[s % 5], range: 1 + (s % 3) }, 500 + 31 * s);
    delete cell.sq;
    const hk = {
      v: 3 + (s % 2), form: FORMS[s % 4], peak: s % 3 ? 6 : 5, end: s % 2 ? 'loop' : 'long',
      line: [[0, 2, 3, 4], [2, 1, 0, 2, 4], [4, 3, 2], [0, 1, 2, 3, 4, 5]][s % 4], app: (s % 5) / 6, rest: s % 3 === 1,
      shift: s % 3, pickup: 0.9, home: s % 2 ? 0 : 2, feel: s % 7 === 0 ? 'mix' : 'auto',
    };
    if (s % 4 >= 2) hk.rhy = [0, 3, 6, 8, 12, 16, 19, 22];
    if (hk.form === 'contrast') hk.rhy2 = [0, 2, 4, 8, 10, 12, 16, 20];
    out.push(normaliseGenome({ ...cell, hook: true, hk }));
  }
  return out;
}
const TABLE = hookTable();
const value = (rec) => 2 * rec.k + (rec.pass === 1 && rec.role !== 'approach' && rec.role !== 'pickup' ? 1 : 0);

test('a motif with fewer than 3 steps before the bar-2 cut keeps all its steps', () => {
  const cell = TABLE.find((x) => x.stepT === 120 && !x.phase);
  const g = { ...cell, hk: { ...cell.hk, rhy: [0, 29, 30] } };
  assert.deepEqual(motifSteps(g).map((m) => m.s), [0, 29, 30]);
  // The call's last note may become the approach into bar 3; it is still there.
  const call = hookRaw(g).filter((r) => r.bar < 2);
  assert.deepEqual(call.map((r) => r.gs), [0, 29, 30]);
});

test('the climax holds the highest note; nothing before it reaches the peak', () => {
  for (const [i, g] of TABLE.entries()) {
    const recs = hookRaw(g);
    const peak = recs.find((r) => r.role === 'peak');
    assert.ok(peak, `hook ${i} has a peak`);
    const pv = value(peak);
    for (const r of recs) {
      assert.ok(value(r) <= pv, `hook ${i}: ${r.role} at ${r.gs} above the peak`);
      if (r.gs < peak.gs) assert.ok(value(r) < pv, `hook ${i}: ${r.role} at ${r.gs} reaches the peak early`);
    }
  }
});

test('strong beats are chord tones, except approach and leaning notes', () => {
  let leaned = 0;
  for (const [i, g] of TABLE.entries()) {
    for (const r of hookRaw(g)) {
      if (r.lean) leaned++;
      if (r.st < 0.7 || r.lean || r.role === 'approach' || r.role === 'pickup') continue;
      assert.equal(r.pass, 0, `hook ${i}: ${r.role} at ${r.gs}`);
    }
  }
  assert.ok(leaned > 0, 'the table leans somewhere');
});

test('a "long" end has no pickup into bar 1; a "loop" end may', () => {
  let loops = 0;
  for (const g of TABLE) {
    const into1 = hookRaw(g).filter((r) => r.bar === 7 && (r.role === 'pickup' || r.role === 'approach'));
    if (g.hk.end === 'long') assert.equal(into1.length, 0);
    else loops += into1.length;
  }
  assert.ok(loops > 0);
});

test('damaged stored hooks are mended and still play', () => {
  const base = TABLE[0];
  const cases = [
    { line: [] }, { line: ['x', null, {}] }, { line: 'up' }, { rhy: [-4, 99, 'a', 3.4] }, { rhy: [] }, { rhy2: [1e9] },
    { peak: 7 }, { form: 'rondo' }, { end: 0 }, { app: 4 }, { app: 'lots' }, { shift: -9 }, { home: 1 }, { v: 'new' },
  ];
  for (const c of cases) {
    const g = normaliseGenome({ ...base, hk: { ...base.hk, ...c } });
    assert.ok(render(g).length > 0, JSON.stringify(c));
  }
  const g = normaliseGenome({ ...base, hk: { line: ['a'], rhy: [-1, 99, 3, 3.2, 'x'], peak: 9, form: 'x', end: 3, app: 5 } });
  assert.deepEqual(g.hk, { line: [0], rhy: [3], peak: 6, form: 'classic', end: 'long', app: 0.8, shift: 1, pickup: 0, home: 0 });
  assert.equal(normaliseGenome(TABLE[5]), TABLE[5], 'a sound hook comes back as it is');
  // New ideas are never hooks.
  assert.ok(CHARS.every((c) => !makeSeq({ char: c }, 9).hook));
});

test('the answer walks home from where its first half ended', () => {
  const cell = TABLE.find((x) => x.stepT === 120 && !x.phase);
  const hk = { v: 4, form: 'classic', peak: 6, end: 'long', line: [4], rhy: [0, 4, 8, 12, 16, 20, 24, 28], app: 0, shift: 1, pickup: 0, home: 0 };
  const answer = hookRaw({ ...cell, range: 2, hk }).filter((r) => r.bar === 2 || r.bar === 3);
  assert.deepEqual(answer.map((r) => [r.gs, value(r)]), [[32, 4], [36, 4], [40, 4], [44, 4], [48, 4], [52, 4], [56, 2], [60, 0]]);
  assert.deepEqual(answer.map((r) => r.role), ['answer', 'answer', 'answer', 'answer', 'answer', 'answer', 'answer', 'home']);
});
