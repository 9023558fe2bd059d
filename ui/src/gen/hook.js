// Stored hook ideas: a phrased 8-bar melody (call, answer, restatement,
// climax, cadence) rendered into step records for the finishing laws. New
// ideas are never hooks; hooks come back from stored cards, presets and
// Loved files and must keep playing as they were made.
//
// Developer notes (readings of the renderer, fixed: stored hooks depend on them):
// - Steps are counted on the rendered grid (b steps a bar); the motif always
//   spans two bars of it, whatever the speed.
// - The answer walks home from the value its first half ended on (the first
//   motif value when that half is empty); "left" counts the walk's notes
//   still to come after the one being placed.
// - The climax run's base values cycle through the motif's values.
// - A leaning note takes the scale step above its chord tone (its value + 1)
//   and the next note takes the leaning note's own chord tone; the draw is
//   made only for notes that may lean.
// - Approach notes: a kept last note of a bar becomes the approach ("ant",
//   it sounds over the next chord); an added note is a pickup ("fill"). Both
//   carry their direction. The pickup draw is made before its conditions are
//   checked, once for each bar that reaches it.
// - The bar-8 pickup into bar 1 is placed only when the end is "loop".
// - No approach leads into the peak note itself, so nothing before the
//   climax reaches the peak value.

import { BAR, BARS, strength } from './time.js';
import { rng, xorSeed, SEED_XOR } from './rng.js';
import { clamp, round } from './math.js';

const ROLE_NO_GHOST = new Set(['approach', 'pickup', 'peak', 'final']);

/** Steps a bar of the genome's grid before any speed change. */
const baseSpb = (g) => BAR / (g.baseStepT || g.stepT);

/** The motif's steps over 2 bars of the rendered grid, each { s, pos }. */
export function motifSteps(g) {
  const hk = g.hk || {};
  const b0 = baseSpb(g);
  const sped = !!g.baseStepT && g.baseStepT !== g.stepT;
  let steps;
  if (Array.isArray(hk.rhy) && hk.rhy.length) {
    steps = hk.rhy.map((s) => ({ s, pos: s }));
  } else {
    steps = [];
    for (let s = 0; s < 2 * b0; s++) {
      const pos = g.phase && !sped ? s % g.L : (s % b0) % g.L;
      if (g.hits[pos]) steps.push({ s, pos });
    }
  }
  const cur = BAR / g.stepT;
  if (cur > b0) return steps.concat(steps.map((m) => ({ s: m.s + 2 * b0, pos: m.pos })));
  if (cur < b0) return steps.filter((m) => m.s < b0);
  return steps;
}

/** The line cap: the line stays inside the chord-tone range of a plain triad. */
export const hookCap = (range) => Math.min(10, 2 * (3 * range - 1));

/** Step records of a stored hook's 8 bars, triad-counted. */
export function hookRaw(g) {
  const hk = g.hk || {};
  const b = BAR / g.stepT;
  const cap = hookCap(g.range);
  const r = rng(xorSeed(g.evoSeed, SEED_XOR.hook));
  const line = Array.isArray(hk.line) && hk.line.length ? hk.line : [0];
  const P = (j) => line[((j % line.length) + line.length) % line.length];
  const home = hk.home === 2 ? 2 : 0;
  const shift = Number.isFinite(hk.shift) ? hk.shift : 1;
  const peak5 = hk.peak === 5;
  const mixFeel = hk.feel === 'mix';
  const app = Number.isFinite(hk.app) ? hk.app : 0;
  const version = Number.isFinite(hk.v) ? hk.v : 1;
  const ownRhythm = Array.isArray(hk.rhy) && hk.rhy.length > 0;
  const L = Math.max(1, g.L);
  const cellPos = (local) => local % L;

  const notes = [];
  const put = (bar, local, pos, p, role) => {
    const n = { bar, local, pos, p: clamp(round(p), 0, cap), role };
    notes.push(n);
    return n;
  };
  const at = (bar0, m, p, role) => put(bar0 + Math.floor(m.s / b), m.s % b, m.pos, p, role);

  // 1. The motif before the bar-2 cut.
  const all = motifSteps(g);
  const cut = 2 * b - Math.max(1, round(b / 4));
  let M = all.filter((m) => m.s < cut);
  if (M.length < 3) M = all;

  // 2. The call: an open ending on a chord tone above the root.
  M.forEach((m, j) => {
    const n = at(0, m, P(j), 'call');
    if (j === M.length - 1) n.p = clamp(Math.max(2, 2 * Math.ceil(n.p / 2)), 0, cap);
  });

  // 3. The answer.
  if (hk.form === 'riff') {
    M.forEach((m, j) => at(2, m, P(j), 'answer'));
  } else {
    const mid = round(1.5 * b);
    let last = P(0);
    M.filter((m) => m.s < mid).forEach((m, j) => {
      last = at(2, m, hk.form === 'sequence' ? Math.max(0, P(j) - 2) : P(j), 'answer').p;
    });
    let walk = all.filter((m) => m.s >= mid && m.s < 2 * b - 1);
    if (!walk.length) walk = [{ s: mid, pos: cellPos(mid % b) }];
    walk.forEach((m, i) => {
      const left = walk.length - 1 - i;
      if (!left) at(2, m, home, 'home');
      else at(2, m, Math.max(home, Math.min(last, last > home + left ? home + left + 1 : home + left)), 'answer');
    });
  }

  // 4. The breath: the answer drops out halfway through bar 4.
  if (hk.rest) {
    for (let i = notes.length - 1; i >= 0; i--) if (notes[i].bar === 3 && notes[i].local >= b / 2) notes.splice(i, 1);
  }

  // 5. The restatement.
  const rhy2 = Array.isArray(hk.rhy2) ? hk.rhy2 : null;
  if (hk.form === 'contrast' && rhy2 && rhy2.length) {
    const steps = rhy2.filter((s) => s < (peak5 ? b : 2 * b - 1));
    const start = Math.max(0, P(0) + shift - 1);
    steps.forEach((s, j) => {
      at(4, { s, pos: s }, start + round((4 * j) / Math.max(1, steps.length - 1)) + [0, 1, -1, 0][j % 4], 'restate');
    });
  } else {
    const R = peak5 ? M.filter((m) => m.s < b) : M;
    const lastP = P(M.length - 1) + shift;
    R.forEach((m, j) => {
      let p = P(j) + shift;
      if (j === R.length - 2) p = Math.max(p, lastP + 1);
      if (j === R.length - 1) p = Math.max(p, lastP + 2);
      at(4, m, p, 'restate');
    });
  }

  // 6. The climax: the highest note of the idea.
  const high = notes.reduce((h, n) => Math.max(h, n.p), 0);
  const peakV = Math.min(cap, 2 * Math.floor((high + 2) / 2));
  for (const n of notes) n.p = Math.min(n.p, Math.max(0, peakV - 2));
  let climax;
  if (mixFeel) {
    climax = [];
    const every = Math.max(1, round(b / 16));
    for (let s = 0; s <= b / 2; s += every) climax.push({ s, pos: cellPos(s), run: climax.length });
    climax.push({ s: round(0.75 * b), pos: cellPos(round(0.75 * b)), run: climax.length });
  } else {
    climax = M.filter((m) => m.s < b).map((m, j) => ({ ...m, run: j }));
  }
  if (climax.length) {
    const st = (m) => strength(m.s, g.stepT);
    let pi = climax.findIndex((m) => m.s >= b / 2 && st(m) >= 0.7);
    if (pi < 0) {
      pi = 0;
      climax.forEach((m, i) => {
        if (st(m) > st(climax[pi])) pi = i;
      });
    }
    const cbar = peak5 ? 5 : 6;
    climax.forEach((m, i) => {
      const base = P(m.run) + shift;
      let p;
      if (i === pi) p = peakV;
      else if (i > pi) p = peakV - (i - pi);
      else p = Math.max(Math.min(base, peakV - 1), peakV - 2 * (pi - i));
      const n = put(cbar, m.s, m.pos, p, i === pi ? 'peak' : 'climax');
      n.p = Math.min(n.p, peakV);
    });
    if (peak5) {
      M.filter((m) => m.s < b).forEach((m, j) => at(6, m, Math.max(home, peakV - 2 - j + (j % 3 === 2 ? 1 : 0)), 'answer'));
    }
  }

  // 7. The cadence in bar 8.
  let cad;
  if (mixFeel) cad = [0, round(b / 2)].map((s) => ({ s, pos: cellPos(s) }));
  else {
    cad = M.filter((m) => m.s >= b && m.s < 1.5 * b).slice(0, 3).map((m) => ({ s: m.s - b, pos: m.pos }));
    if (!cad.length) cad = [{ s: 0, pos: cellPos(0) }];
  }
  const order = (n) => n.bar * b + n.local;
  let prev = notes.length ? notes.reduce((a, n) => (order(n) >= order(a) ? n : a)).p : home;
  cad.forEach((m, i) => {
    const left = cad.length - 1 - i;
    const p = left ? Math.max(home, Math.min(prev - 1, home + 2 * left)) : home;
    prev = put(7, m.s, m.pos, p, left ? 'cadence' : 'final').p;
  });

  // 8. Strong beats are chord tones.
  for (const n of notes) n.st = strength(n.local, g.stepT);
  for (const n of notes) if (n.st >= 0.7 && n.p % 2 === 1) n.p -= 1;
  notes.sort((x, y) => order(x) - order(y));

  // 9. Leaning on the note above.
  if (version >= 3 && app > 0) {
    let times = round(1 + 4 * app);
    for (let i = 1; i < notes.length - 1 && times > 0; i++) {
      const n = notes[i];
      const next = notes[i + 1];
      if (n.st < 0.7 || n.p % 2 !== 0 || ['peak', 'final', 'home'].includes(n.role)) continue;
      if (next.bar !== n.bar || next.local - n.local > b / 2) continue;
      if (!(r() < app)) continue;
      next.p = n.p;
      n.p = Math.min(cap, n.p + 1);
      n.lean = true;
      times--;
      i++;
    }
  }

  // 10. Approach notes into the chord changes.
  const eighth = b - Math.max(1, round(b / 8));
  for (let bar = 0; bar < BARS; bar++) {
    if (bar === 3 || (bar === 7 && hk.end !== 'loop')) continue;
    const nextBar = (bar + 1) % BARS;
    let target = notes.find((n) => n.bar === nextBar && n.local === 0);
    if (!target && bar === 7 && version >= 4) target = notes.find((n) => n.bar === 0);
    // Nothing before the climax may reach the peak: the peak arrives unprepared.
    if (!target || target.role === 'peak') continue;
    const inBar = notes.filter((n) => n.bar === bar);
    const lastN = inBar[inBar.length - 1];
    const dirFrom = (n) => (n && n.p > target.p ? 1 : -1);
    if (bar === 7) {
      if (lastN && lastN.local < eighth) {
        const n = { bar, local: eighth, pos: cellPos(eighth), p: target.p, role: 'pickup', st: strength(eighth, g.stepT), dir: dirFrom(lastN) };
        notes.push(n);
      }
      continue;
    }
    if (lastN && lastN.local >= eighth && lastN.role !== 'peak' && lastN.role !== 'climax' && Math.abs(lastN.p - target.p) <= 3) {
      const before = inBar[inBar.length - 2];
      lastN.dir = dirFrom(before);
      lastN.p = target.p;
      lastN.role = 'approach';
      lastN.lean = false;
      continue;
    }
    const draw = r();
    const pickupChance = Number.isFinite(hk.pickup) ? hk.pickup : 0;
    if (draw < pickupChance && (!lastN || (lastN.local < b - 1 && Math.abs(lastN.p - target.p) <= 4))) {
      notes.push({ bar, local: b - 1, pos: cellPos(b - 1), p: target.p, role: 'pickup', st: strength(b - 1, g.stepT), dir: dirFrom(lastN) });
    }
  }
  notes.sort((x, y) => order(x) - order(y));

  // 11. Step records.
  return notes.map((n) => {
    const approach = n.role === 'approach' || n.role === 'pickup';
    let vel = ownRhythm ? round(72 + 28 * n.st) : Number.isFinite(g.vel[n.pos]) ? g.vel[n.pos] : 84;
    if (n.role === 'pickup') vel *= 0.85;
    if (n.lean) vel += 6;
    return {
      gs: n.bar * b + n.local,
      bar: n.bar,
      local: n.local,
      k: Math.floor(n.p / 2),
      oct: 0,
      pass: approach ? n.dir : n.lean || n.p % 2 === 1 ? 1 : 0,
      vel: Math.min(127, round(vel)),
      ghost: !ownRhythm && !!g.ghost[n.pos] && !ROLE_NO_GHOST.has(n.role) && !n.lean,
      fill: n.role === 'pickup',
      ant: n.role === 'approach',
      peak: n.role === 'peak',
      lean: !!n.lean,
      st: n.st,
      tri: true,
      role: n.role,
    };
  });
}
