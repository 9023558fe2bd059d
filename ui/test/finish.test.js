import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  makeSeq, render, finish, seqRaw, resetSeedCounter, CHAR_NAMES, BAR, LOOP, importance, capNotes,
} from '../src/gen/index.js';

const RATES = ['240', '120', '160', '80', 'auto', 'mix', 'dotted', 'half'];

function ideas() {
  resetSeedCounter();
  const out = [];
  let seed = 11;
  for (const char of CHAR_NAMES) {
    for (const rate of RATES) {
      for (let i = 0; i < 4; i++) {
        seed = (seed * 48271) % 2147483647;
        const st = { char, rate, energy: (i * 0.33) % 1, human: 1 - i * 0.3, surprise: 0.2 + i * 0.25, range: 1 + (i % 4), colour: i * 0.3 };
        const g = makeSeq(st, seed);
        if (i === 3) g.simple = false, g.ant = 1; // make anticipations frequent
        out.push(g);
      }
    }
  }
  return out;
}

test('finishing laws hold over seeds, Characters and grids', () => {
  for (const g of ideas()) {
    const events = render(g);
    const step = g.stepT;
    const lim = Math.floor(step * 0.35);
    const spb = BAR / step;
    const lastOfBar = new Map();
    for (const e of events) lastOfBar.set(e.bar, e);
    let prevT = -1;
    for (const e of events) {
      const where = `${g.char} ${g.stepT} ${g.name} t=${e.t}`;
      assert.ok(e.dur >= 30 && Number.isInteger(e.dur), `dur ${where}`);
      assert.ok(e.vel >= 20 && e.vel <= 127 && Number.isInteger(e.vel), `vel ${where}`);
      assert.ok(Math.abs(e.off) <= lim && Number.isInteger(e.off), `off ${where}`);
      if (e.local === 0) assert.ok(e.off >= 0 && e.off <= 3, `bar-line off ${where}`);
      assert.equal(e.t % step, 0, `grid ${where}`);
      assert.ok(e.t > prevT && e.t < LOOP, `order ${where}`);
      prevT = e.t;
      assert.equal(e.bar, Math.floor(e.t / BAR));
      if (e.st >= 0.7) assert.equal(e.pass, 0, `strong beat is a chord tone ${where}`);
      if (e.ant) {
        assert.ok(!e.ghost && e.pass === 0 && !e.resolve, `anticipation ${where}`);
        assert.ok(e.bar !== 3 && e.bar !== 7 && e.local === spb - 1, `anticipation place ${where}`);
      }
      for (const k of ['k', 'oct', 'dur', 'vel', 'off', 't']) assert.ok(Number.isFinite(e[k]), `${k} ${where}`);
    }
    for (const bar of [3, 7]) {
      const e = lastOfBar.get(bar);
      if (e) assert.ok(e.resolve && !e.ghost && e.pass === 0, `phrase ending bar ${bar + 1} of ${g.name}`);
    }
  }
});

// A plain full cell with no humanising, so every number can be worked out by hand.
function plainCell(extra = {}) {
  return {
    char: 'Pulse', energy: 0.5, human: 0, surprise: 0, range: 2, stepT: 120, L: 16, phase: false,
    hits: Array(16).fill(true), ks: Array(16).fill(0), oct: Array(16).fill(0), vel: Array(16).fill(80),
    ghost: Array(16).fill(false), legato: 0.5, swing: 0, ant: 0, accent: [0], evoSeed: 5, humSeed: 6,
    feel: 'straight', simple: false, ...extra,
  };
}
const rec = (gs, k, oct, more = {}) => ({ gs, bar: Math.floor(gs / 16), local: gs % 16, st: 0.28, k, oct, vel: 80, ghost: false, pass: 0, fill: false, ...more });

test('lengths, velocities and timing by hand', () => {
  const ev = render(plainCell({ energy: 1 })); // Energy 1: no thinning in bar 8
  const at = (bar, local) => ev.find((e) => e.bar === bar && e.local === local);
  assert.equal(ev.length, 128);
  assert.deepEqual([at(0, 0).vel, at(0, 0).dur, at(0, 0).off], [94, 60, 0]); // 80 + 9 accent + 5 bar line
  assert.equal(at(1, 4).vel, 84); // 80 + 9 - 4 * 1.2
  assert.equal(at(1, 5).vel, 75); // 80 - 4.8, no accent off the beat
  assert.equal(at(6, 8).vel, 99); // 80 + 9 + 6 * 1.2 + ramp 8/16 * 6
  assert.ok(at(7, 15).resolve && at(3, 15).resolve);
  assert.equal(at(7, 15).dur, 60);

  const flow = render(plainCell({ energy: 1, char: 'Flow', swing: 0.2, legato: 1.5 }));
  const f = (bar, local) => flow.find((e) => e.bar === bar && e.local === local);
  assert.equal(f(0, 0).off, 2); // push 5 * 0.4
  assert.equal(f(0, 1).off, 19); // 2 + 0.2 * 120 * 0.7 = 18.8, within +-42
  assert.equal(f(0, 2).off, 2);
  assert.equal(f(0, 0).dur, 180); // min(1 * 1.5, 1 + 2) * 120
});

test('no two big leaps in a row: the third takes the octave of the second', () => {
  const g = plainCell();
  const out = finish(g, [rec(0, 0, 0), rec(1, 0, 2), rec(2, 0, 0), rec(3, 1, 0), rec(4, 3, 0)]);
  assert.deepEqual(out.map((e) => e.oct), [0, 2, 2, 0, 0]);
});

test('anticipations: last step of bars 1-3 and 5-7, never on a ghost, never in hooks', () => {
  const raw = [];
  for (let bar = 0; bar < 8; bar++) {
    raw.push(rec(bar * 16, 0, 0, { st: 1 }));
    raw.push(rec(bar * 16 + 15, 1, 0, { ghost: bar === 2 }));
  }
  const g = plainCell({ ant: 1, surprise: 1 });
  const out = finish(g, raw);
  const ants = out.filter((e) => e.ant).map((e) => e.bar);
  assert.deepEqual(ants, [0, 1, 4, 5, 6]);
  for (const e of out.filter((x) => x.ant)) assert.ok(e.dur >= 0.9 * 120 * (out[out.indexOf(e) + 1].t - e.t) / 120);
  assert.equal(finish({ ...g, hook: true }, raw).filter((e) => e.ant).length, 0);
  assert.equal(finish({ ...g, ant: 0 }, raw).filter((e) => e.ant).length, 0);
});

test('the note cap keeps the most important events in their order', () => {
  const g = { ...ideas()[9], maxNotes: undefined };
  const all = render(g);
  assert.ok(all.length >= 40, 'enough events to cap');
  const capped = render({ ...g, maxNotes: 10 });
  assert.equal(capped.length, 10);
  const scores = all.map(importance);
  const threshold = [...scores].sort((a, b) => b - a)[9];
  for (const e of capped) assert.ok(importance(e) >= threshold);
  for (let i = 1; i < capped.length; i++) assert.ok(capped[i].t > capped[i - 1].t);
  // Bar-line notes and phrase endings go last.
  const strong = all.filter((e) => e.local === 0 || e.resolve).length;
  const kept = render({ ...g, maxNotes: strong });
  assert.equal(kept.filter((e) => e.local === 0 || e.resolve).length, strong);
  // Ties: the earlier goes first.
  const same = [0, 1, 2].map((i) => ({ t: i, local: 1, resolve: false, ant: false, st: 0.5, vel: 80, fill: false, ghost: false }));
  assert.deepEqual(capNotes(same, 2).map((e) => e.t), [1, 2]);
});
