// Player feel: Moves, Breathing, No Flams, Time Machine and Gravity over an
// idea's rendered events.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pfApply, render, makeSeq, makeRhythm, resetSeedCounter, toRows, gravMapOf } from '../src/gen/index.js';
import { genAll } from '../src/gen/genAll.js';

/** An event at tick t with offset off and velocity vel. */
const ev = (t, off = 0, vel = 80, extra = {}) => ({
  t, off, dur: 100, k: 0, oct: 0, vel, ghost: false, pass: 0, resolve: false, ant: false, bar: Math.floor(t / 1920),
  fill: false, st: 0.5, local: 0, ...extra,
});
const g = (pf, extra = {}) => ({ pf, human: 0.5, humSeed: 2, ...extra });

test('Time Machine: early notes louder, late ones softer, at most 8', () => {
  const out = pfApply(g('time'), [ev(0, -10), ev(480, 5), ev(960, 0)]);
  assert.deepEqual(out.map((e) => e.vel), [88, 74, 80]);
});

test('No Flams: the later notes of a group of onsets come in softer, 5 a place, at most 15', () => {
  const out = pfApply(g('noflam'), [ev(0), ev(0, 10), ev(0, 20), ev(0, 30), ev(480), ev(480), ev(480, 5), ev(480, 8), ev(480, 12), ev(480, 20)]);
  assert.deepEqual(out.slice(0, 4).map((e) => e.vel), [80, 75, 70, 80], 'a new group at 30');
  // Notes on the group's first onset all keep their velocity; then 5, 10, 15, 15 softer.
  assert.deepEqual(out.slice(4).map((e) => e.vel), [80, 80, 75, 70, 65, 65]);
});

test('Gravity: louder notes a little early, softer ones late, never before tick 0, never more than 6', () => {
  // Mean velocity 80: the note at the mean stays, mean + 20 at Human 0.5 goes 4 early.
  const out = pfApply(g('gravity'), [ev(480, 0, 80), ev(960, 0, 100), ev(1440, 0, 60), ev(0, 0, 100), ev(1920, 0, 20), ev(2400, 0, 120)]);
  assert.deepEqual(out.map((e) => e.off), [0, -4, 4, 0, 6, -6]);
  assert.ok(out.every((e) => e.t + e.off >= 0));
  // A stored map decides the onsets it holds.
  const mapped = pfApply(g('gravity', { gravMap: { '960/1': 2 } }), [ev(480, 0, 80), ev(960, 0, 100), ev(1440, 0, 60)]);
  assert.deepEqual(mapped.map((e) => e.off), [0, 2, 4]);
});

test('a gravity map puts each onset where Gravity put it, whatever the velocities become', () => {
  resetSeedCounter();
  const g = { ...makeSeq({ char: 'Pulse', rate: '120', human: 0.8 }, 12), pf: 'gravity' };
  const map = gravMapOf(g);
  assert.ok(Object.keys(map).length === render(g).length && Object.values(map).some((d) => d !== 0));
  assert.deepEqual(toRows(render({ ...g, gravMap: map })), toRows(render(g)));
  // Louder accents would move notes; with the map kept they stay where they were.
  const louder = { ...g, vel: g.vel.map((v, i) => (i % 2 ? v : Math.min(127, v + 30))) };
  const offs = (x) => render(x).map((e) => e.off);
  assert.notDeepEqual(offs(louder), offs(g));
  assert.deepEqual(offs({ ...louder, gravMap: map, pf: 'gravity' }), offs(g));
  assert.equal(gravMapOf({ ...g, gravMap: map }), map);
});

test('Moves: the lifted bars rise by 11 x sin(pi x position), +2 in the middle of the bar', () => {
  // humSeed even: bars 2 and 6 (indices 1 and 5); odd or 0: bars 3 and 7.
  const evs = [ev(1920 + 960), ev(1920), ev(2 * 1920 + 960), ev(5 * 1920 + 480)];
  assert.deepEqual(pfApply(g('moves', { humSeed: 4 }), evs).map((e) => e.vel), [93, 80, 80, 88]);
  assert.deepEqual(pfApply(g('moves', { humSeed: 0 }), evs).map((e) => e.vel), [80, 80, 93, 80]);
});

test('Breathing: busy bars shorter and softer, sparse bars ring into their room, all in whole ticks', () => {
  // Bar 1: 4 notes, bar 2: 1 note, bar 3: 2 notes (mean 7/3).
  const evs = [ev(0), ev(480), ev(960), ev(1440), ev(1920, 0, 80, { dur: 333 }), ev(3840), ev(4800)];
  const out = pfApply(g('breath'), evs);
  assert.deepEqual(out.slice(0, 4).map((e) => [e.dur, e.vel]), [[85, 76], [85, 76], [85, 76], [85, 76]]);
  assert.equal(out[4].dur, 400, 'rings to 1.2 x its length, rounded');
  assert.deepEqual(out.slice(5).map((e) => [e.dur, e.vel]), [[100, 80], [100, 80]]);
  // Song sections: a chorus plays shorter, an intro lets notes ring into the room before the next onset.
  assert.deepEqual(pfApply(g('breath', { sec: 'Chorus' }), [ev(0, 0, 80, { dur: 30 })]).map((e) => e.dur), [30]);
  const intro = pfApply(g('breath', { sec: 'Intro' }), [ev(0, 0, 80, { dur: 101 }), ev(110), ev(3000, 0, 80, { dur: 1000 })]);
  assert.deepEqual(intro.map((e) => e.dur), [120, 125, 1250]);
  for (const e of pfApply(g('all'), render(makeSeq({ char: 'Flow', rate: '160', human: 0.9 }, 7)))) {
    assert.ok(Number.isInteger(e.dur) && Number.isInteger(e.vel) && Number.isInteger(e.off) && e.dur >= 30, JSON.stringify(e));
  }
});

test('an idea without a feel, or with "off", renders exactly as before; the events given are never changed', () => {
  resetSeedCounter();
  const base = makeSeq({ char: 'Bounce', rate: '120' }, 31);
  const plain = toRows(render(base));
  assert.deepEqual(toRows(render({ ...base, pf: 'off' })), plain);
  assert.deepEqual(toRows(render({ ...base, pf: 'nonsense' })), plain);
  for (const pf of ['gravity', 'all']) assert.notDeepEqual(toRows(render({ ...base, pf })), plain, pf);
  const evs = render(base);
  const frozen = JSON.stringify(evs);
  pfApply({ ...base, pf: 'all' }, evs);
  assert.equal(JSON.stringify(evs), frozen);
});

test('new ideas take the page\'s player feel; "off" gives none', () => {
  const rs = { style: 'Funk', feel: 'straight' };
  for (const [pf, want] of [['gravity', 'gravity'], ['all', 'all'], ['off', undefined], [undefined, undefined]]) {
    for (const kind of ['arp', 'rhythm']) {
      resetSeedCounter();
      const S = { page: kind, pf };
      genAll(17, { S, settings: { char: 'Pulse' }, rSettings: rs, makeRhythm });
      assert.ok(S.slots.every((s) => s.g.pf === want), `${kind} ${pf}`);
    }
  }
});
