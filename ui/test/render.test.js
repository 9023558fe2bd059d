import { test } from 'node:test';
import assert from 'node:assert/strict';
import { render, atSpeed, toRow, makeRender, makeSeq, resetSeedCounter } from '../src/gen/index.js';

function arp(extra = {}) {
  resetSeedCounter();
  return { ...makeSeq({ char: 'Pulse', energy: 0.9, human: 0.3, surprise: 0.1, range: 2, rate: '120' }, 4242), ...extra };
}

test('rows carry 13 numbers in their order', () => {
  const e = { t: 480, off: -3, dur: 200, k: 2, oct: -1, vel: 99, ghost: true, pass: -1, resolve: false, ant: true, bar: 0, tri: 2 };
  assert.deepEqual(toRow(e), [480, -3, 200, 2, -1, 99, 1, -1, 0, 1, 0, 2, 0]);
  assert.equal(toRow({ ...e, tri: true })[11], 1);
  assert.equal(toRow({ ...e, tri: 1 })[11], 1);
  assert.equal(toRow({ ...e, tri: undefined })[11], 0);
  assert.equal(toRow({ ...e, fix: true })[12], 1);
  assert.equal(toRow({ ...e, resolve: true, ghost: false })[6] + toRow({ ...e, resolve: true })[8], 1);
});

test('speed 2 plays the pattern twice as often on a 60-tick grid', () => {
  const g = arp();
  assert.equal(g.stepT, 120);
  const fast = render({ ...g, speed: 2 });
  assert.ok(fast.every((e) => e.t % 60 === 0));
  assert.ok(fast.some((e) => e.t % 120 !== 0));
  const slow = render(g);
  const firstBar = (evs, ticks) => evs.filter((e) => e.t < ticks).map((e) => e.t);
  assert.deepEqual(firstBar(fast, 960).map((t) => t * 2), firstBar(slow, 1920), 'the first bar at double speed in half the time');
  const s = atSpeed({ ...g, speed: 2 });
  assert.equal(s.baseStepT, 120);
  assert.equal(s.stepT, 60);
});

test('half speed phases a cell longer than the new bar', () => {
  const g = arp();
  assert.equal(g.L, 8);
  assert.equal(atSpeed({ ...g, speed: 0.5 }).phase, false, 'a half-bar cell fits the slower bar');
  const whole = { ...g, L: 16, hits: [...g.hits, ...g.hits], ks: [...g.ks, ...g.ks], oct: [...g.oct, ...g.oct], vel: [...g.vel, ...g.vel], ghost: [...g.ghost, ...g.ghost] };
  const s = atSpeed({ ...whole, speed: 0.5 });
  assert.equal(s.stepT, 240);
  assert.equal(s.phase, true);
  assert.ok(render({ ...g, speed: 0.5 }).every((e) => e.t % 240 === 0));
  assert.equal(atSpeed(g).stepT, 120);
});

test('the voice-leading flag marks every event, and nothing else', () => {
  const g = arp();
  const plain = render(g);
  const led = render({ ...g, vl: 1 });
  assert.deepEqual(led.map(({ vl, ...e }) => e), plain);
  assert.ok(led.every((e) => e.vl === 1));
  assert.ok(plain.every((e) => !('vl' in e)));
});

test('layers wrap the core in their order and only for genomes with their field', () => {
  const g = arp();
  const seen = [];
  const own = makeRender({
    fx: (x, evs) => { seen.push('fx'); return evs.slice(0, 3); },
    playerFeel: (x, evs) => { seen.push(`pf:${evs.length}:${evs[0].vl}`); return evs; },
  });
  assert.equal(own(g).length, render({ ...g }).length);
  assert.deepEqual(seen, []);
  const out = own({ ...g, fx: { v: 1, seed: 5, st: 0, echo: 0, ghost: 0, fill: '', lift: false }, pf: 'x', vl: 1 });
  assert.equal(out.length, 3);
  assert.deepEqual(seen, ['fx', 'pf:3:1']);
  assert.throws(() => makeRender({ nope: () => [] }), /unknown render layer/);
  assert.throws(() => makeRender({ fx: 3 }), /must be a function/);
  assert.deepEqual(makeRender({})({ kind: 'rhythm', bars: [] }), [], 'no chord-rhythm player: no events');
});

test('a layer set is fixed once made: changing the object given later changes nothing', () => {
  const g = { ...arp(), fx: { v: 1, seed: 5, st: 0, echo: 0, ghost: 0, fill: '', lift: false } };
  const given = { fx: (x, evs) => evs.slice(0, 2) };
  const own = makeRender(given);
  given.fx = (x, evs) => evs.slice(0, 1);
  assert.equal(own(g).length, 2);
  assert.notEqual(render(g).length, 2, 'the standard renderer has its own layers');
});
