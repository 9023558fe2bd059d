// The FX layer, FX records and the FX actions.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  applyFx, fxRecipe, withFx, fxTags, fxCalm, vFx, render, makeSeq, resetSeedCounter, rng, xorSeed, SEED_XOR, toRows,
} from '../src/gen/index.js';
import { joinAdded, joinAddedPlain } from '../src/gen/fxLayer.js';

const FX0 = { v: 1, seed: 1, st: 0, echo: 0, ghost: 0, fill: '', lift: false };

/** A small event list: one event per hit at these steps of every bar. */
function events(stepT, steps, extra = {}) {
  const spb = 1920 / stepT;
  const out = [];
  for (let bar = 0; bar < 8; bar++) {
    for (const s of steps) {
      const t = bar * 1920 + s * stepT;
      out.push({
        t, off: 0, dur: stepT, k: 1, oct: 0, vel: 90, ghost: false, pass: 0, resolve: false, ant: false,
        bar, fill: false, st: 0.5, local: s % spb, tri: true, ...extra,
      });
    }
  }
  return out;
}

const inBeat = (evs, start) => evs.filter((e) => e.t >= start && e.t < start + 480);
const seedWhere = (pred) => {
  for (let s = 1; s < 100000; s++) if (pred(s)) return s;
  throw new Error('no seed');
};

test('a riser on a 12-step grid: 6 notes 80 ticks apart, length 56, rising velocities', () => {
  const g = { stepT: 160, fx: { ...FX0, fill: 'up' } };
  const out = applyFx(g, events(160, [0, 3, 6]));
  const roll = inBeat(out, 14880);
  assert.deepEqual(roll.map((e) => e.t - 14880), [0, 80, 160, 240, 320, 400]);
  assert.ok(roll.every((e) => e.dur === 56 && e.off === 0 && !e.ghost && !e.ant));
  assert.deepEqual(roll.map((e) => e.vel), [58, 68, 79, 89, 100, 110]);
  // The source is a triad-counted tone: the roll climbs by chord tones.
  assert.deepEqual(roll.map((e) => e.k), [1, 1, 2, 3, 3, 4]);
  assert.ok(roll.every((e) => e.bar === 7));
});

test('a drop on a 16-step grid with 8 notes: 60 ticks apart, length 42, velocities 110 down to 60', () => {
  const seed = seedWhere((s) => rng(xorSeed(s, SEED_XOR.fxRiser))() < 0.5);
  const g = { stepT: 120, fx: { ...FX0, seed, fill: 'drop' } };
  const roll = inBeat(applyFx(g, events(120, [0, 4, 8, 12])), 14880);
  assert.deepEqual(roll.map((e) => e.t - 14880), [0, 60, 120, 180, 240, 300, 360, 420]);
  assert.ok(roll.every((e) => e.dur === 42));
  assert.equal(roll[0].vel, 110);
  assert.equal(roll[7].vel, 60);
  assert.ok(roll.every((e, i) => i === 0 || e.vel < roll[i - 1].vel));
  // Falling: the first four a chord tone above the source's count, down to it.
  assert.deepEqual(roll.map((e) => e.k), [4, 4, 3, 3, 2, 2, 1, 1]);
});

test('a roll from a fixed chord repeats the whole chord, loudest voice on the roll velocity', () => {
  const evs = events(120, [0, 8]).flatMap((e) => [
    { ...e, k: 0, oct: -1, vel: 80, fix: true, tri: undefined },
    { ...e, k: 2, vel: 100, fix: true },
  ]);
  const seed = seedWhere((s) => rng(xorSeed(s, SEED_XOR.fxRiser))() >= 0.5);
  const roll = inBeat(applyFx({ stepT: 120, fx: { ...FX0, seed, fill: 'up' } }, evs), 14880);
  assert.equal(roll.length, 12, '6 notes of two voices');
  assert.deepEqual(roll.filter((e) => e.oct === -1).map((e) => e.vel), [38, 48, 59, 69, 80, 90]);
  assert.deepEqual(roll.filter((e) => e.k === 2).map((e) => e.vel), [58, 68, 79, 89, 100, 110]);
  assert.ok(roll.every((e) => e.fix));
});

// A seed whose first stutter draw stutters and whose second asks for 3 notes.
const STUTTER3 = seedWhere((s) => {
  const r = rng(xorSeed(s, SEED_XOR.fxStutter));
  return r() < 0.35 && r() >= 0.7;
});

test('a stutter of 3 in a 120-tick slot plays 2 notes; in a 240-tick slot 3', () => {
  const g = { stepT: 120, fx: { ...FX0, seed: STUTTER3, st: 1 } };
  const two = applyFx(g, events(120, [0, 1]).filter((e) => e.bar === 0)).filter((e) => e.t < 120);
  assert.deepEqual(two.map((e) => [e.t, e.dur, e.vel]), [[0, 37, 90], [60, 37, 80]]);
  const three = applyFx(g, events(120, [0, 2]).filter((e) => e.bar === 0)).filter((e) => e.t < 240);
  assert.deepEqual(three.map((e) => [e.t, e.dur, e.vel]), [[0, 50, 90], [80, 50, 80], [160, 50, 76]]);
  assert.equal(three[1].local, 1, 'a moved copy gets its step in the bar again');
});

test('stutter 0 leaves every echo, ghost and riser as it was', () => {
  // Hits at steps 0, 1 (may stutter), 2, 4, 8, 12: the last hit of a bar has room for an echo.
  const evs = events(120, [0, 1, 2, 4, 8, 12]);
  const fx = { ...FX0, seed: 977, echo: 1, ghost: 1, fill: 'up' };
  const plain = applyFx({ stepT: 120, fx }, evs.map((e) => ({ ...e })));
  const stut = applyFx({ stepT: 120, fx: { ...fx, st: 1 } }, evs.map((e) => ({ ...e })));
  assert.ok(stut.length > plain.length, 'some hits stutter');
  const added = (list) => list.filter((e) => e.ghost || e.t % 1920 === 1800 || e.t >= 14880);
  const ghosts = plain.filter((e) => e.ghost);
  assert.ok(ghosts.length > 4 && plain.some((e) => e.t % 1920 === 1800) && inBeat(plain, 14880).length >= 6);
  assert.deepEqual(toRows(added(stut)), toRows(added(plain)));
});

test('a fifth Mutate drops the oldest pass; no pass ever changes a hit on a bar line', () => {
  resetSeedCounter();
  let g = makeSeq({ char: 'Wild', energy: 0.8, surprise: 0.7, rate: '120' }, 99);
  for (const s of [11, 12, 13, 14, 15]) g = vFx(g, 'mutate', s);
  assert.deepEqual(g.fx.mut, [12, 13, 14, 15]);
  assert.equal(g.origin, 'mutate');
  assert.deepEqual(fxTags(g), ['Mutated']);

  // A repeat may add a hit on an empty bar line; the bar-line hits there were stay as they are.
  const onBar = (evs, ticks) => toRows(evs.filter((e) => e.t % 1920 === 0 && ticks.has(e.t)));
  let changed = 0;
  for (let seed = 1; seed <= 150; seed++) {
    resetSeedCounter();
    const base = makeSeq({ char: ['Pulse', 'Bounce', 'Wild'][seed % 3], energy: 0.7, surprise: 0.6 }, seed * 31);
    const mut = [seed, seed * 7 + 3, seed * 13 + 5].slice(0, 1 + (seed % 3));
    const events = render(base);
    const fx = render({ ...base, fx: { ...FX0, mut } });
    const ticks = new Set(events.map((e) => e.t));
    assert.deepEqual(onBar(fx, ticks), onBar(events, ticks), `seed ${seed}`);
    if (toRows(fx).join() !== toRows(events).join()) changed++;
  }
  assert.ok(changed > 100, 'the passes do change the other hits');
});

test('FX "off" never makes a record; "auto" leaves about three ideas in ten clean', () => {
  resetSeedCounter();
  const g = makeSeq({ char: 'Pulse' }, 5);
  let clean = 0;
  for (let s = 0; s < 1000; s++) {
    assert.equal(fxRecipe(g, 'off', s), null);
    assert.equal(withFx(g, 'off', s), g);
    if (fxRecipe(g, 'auto', s) === null) clean++;
  }
  assert.ok(clean > 250 && clean < 350, `${clean} clean of 1000`);
  assert.equal(fxRecipe(g, undefined, 3), null);
  assert.equal(fxRecipe(g, 'nonsense', 3), null);
});

test('recipes: the mode raises its own effect; chord rhythms take their style row', () => {
  resetSeedCounter();
  const g = makeSeq({ char: 'Flow' }, 8);
  for (let s = 1; s < 200; s++) {
    assert.ok(fxRecipe(g, 'stutter', s).st >= 0.6);
    assert.ok(fxRecipe(g, 'echo', s).echo >= 0.85);
    assert.ok(fxRecipe(g, 'ghost', s).ghost >= 0.7);
    assert.equal(fxRecipe(g, 'subtle', s).lift, false);
    const f = fxRecipe(g, 'fill', s);
    assert.ok(f.fill === 'up' || f.fill === 'drop', 'the Fills mode always fills on Flow');
  }
  // Keys' stutter amount is 0 in every mode; Gate's ghost amount too.
  for (let s = 1; s < 50; s++) {
    assert.equal(fxRecipe({ kind: 'rhythm', style: 'Keys', char: 'Flow' }, 'heavy', s).st, 0);
    assert.equal(fxRecipe({ kind: 'rhythm', style: 'Gate', char: 'Wild' }, 'heavy', s).ghost, 0);
  }
  const r = fxRecipe(g, 'heavy', -5);
  assert.equal(r.seed, 2 ** 32 - 5, 'the seed is kept modulo 2^32');
});

test('fxTags: Breakdown, Lift, the fill, then amounts largest first (ties Stutter, Echo, Ghosts), Mutated', () => {
  const cases = [
    [{ st: 0.5, echo: 0.5, ghost: 0.5 }, ['Stutter', 'Echo', 'Ghosts']],
    [{ st: 0.2, echo: 0.9, ghost: 0.5 }, ['Echo', 'Ghosts', 'Stutter']],
    [{ st: 0.14, echo: 0.15, ghost: 0 }, ['Echo']],
    [{ brk: true, lift: true, fill: 'drop', mut: [3] }, ['Breakdown', 'Lift', 'Drop', 'Mutated']],
    [{ fill: 'up', mut: [] }, ['Riser']],
  ];
  for (const [fx, tags] of cases) assert.deepEqual(fxTags({ fx: { ...FX0, ...fx } }), tags, JSON.stringify(fx));
  assert.deepEqual(fxTags({}), []);
});

test('FX actions make new genomes; fxCalm keeps echoes and fills only', () => {
  resetSeedCounter();
  const g = makeSeq({ char: 'Bounce' }, 21);
  const frozen = JSON.stringify(g);
  const st = vFx(g, 'stutter', 77);
  assert.deepEqual(st.fx, { ...FX0, seed: 77, st: 0.7 });
  assert.equal(vFx(st, 'stutter', 78).fx.st, 1);
  const brk = vFx({ ...st, fx: { ...st.fx, lift: true, fill: 'up', echo: 0.3 } }, 'breakdown', 5);
  assert.deepEqual([brk.fx.brk, brk.fx.lift, brk.fx.st, brk.fx.ghost, brk.fx.echo, brk.fx.fill], [true, false, 0, 0, 0.9, '']);
  assert.equal(vFx(brk, 'lift', 6).fx.brk, undefined);
  const clean = vFx(st, 'clean', 1);
  assert.equal(clean.fx, undefined);
  assert.equal(clean.origin, 'clean');
  assert.deepEqual(toRows(render(clean)), toRows(render(g)), 'a clean idea plays as it did without FX');
  assert.equal(JSON.stringify(g), frozen, 'the source is never changed');
  assert.throws(() => vFx(g, 'explode', 1), /unknown FX action/);

  const calm = fxCalm({ ...g, fx: { ...FX0, st: 1, ghost: 1, echo: 0.8, fill: 'drop', lift: true, mut: [4] } });
  assert.deepEqual(calm.fx, { ...FX0, echo: 0.8, fill: 'drop', mut: [] });
});

test('a breakdown keeps the strong hits, held, loud and no ghost', () => {
  const evs = events(120, [0, 3, 6, 8, 11]).map((e) => (e.t % 1920 === 360 ? { ...e, ghost: true, vel: 40 } : e));
  const out = applyFx({ stepT: 120, fx: { ...FX0, brk: true } }, evs).filter((e) => e.bar === 0);
  assert.deepEqual(out.map((e) => [e.t, e.dur, e.vel, e.ghost]), [[0, 912, 90, false], [960, 912, 90, false]]);
});

test('added hits join hits in order as the plain sorted join does, over a seeded table', () => {
  const mk = (t) => ({ t, evs: [], count: 1, fixed: false });
  const r = rng(2718);
  const cases = [
    [[], [5, 3, 5]],
    [[0, 120, 240], [120, 0, 240]],
    [[480], [0, 960, 480, 30]],
    [[100, 200], [50, 50, 250, 250, 150]],
  ];
  for (let n = 0; n < 300; n++) {
    const hits = [];
    for (let t = Math.floor(r() * 4) * 60; t < 15360; t += 60 * (1 + Math.floor(r() * 6))) hits.push(t);
    const added = Array.from({ length: Math.floor(r() * 12) }, () => Math.floor(r() * 258) * 60);
    cases.push([hits, added]);
  }
  for (const [ticks, more] of cases) {
    const hits = ticks.map(mk);
    const added = more.map(mk);
    const want = joinAddedPlain(hits.slice(), added.slice());
    const got = joinAdded(hits.slice(), added.slice());
    assert.equal(got.length, want.length, `${ticks} + ${more}`);
    got.forEach((h, i) => assert.equal(h, want[i], `${ticks} + ${more}: hit ${i}`));
  }
});
