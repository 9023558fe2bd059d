// Classic one-bar cells: the genome of ideas made before arp patterns. They
// keep playing, and shaping one builds its cell again with these builders.
//
// Developer notes on draw order (fixed: stored ideas depend on it):
// - Mutating a position draws the position; position 0 is never changed and
//   draws no change. A cell without hits draws nothing for mutations.
// - Bar 3's second mutation is tried (one draw) only after its first happened.
// - goOct draws only when surprise > 0.45; the shift is always drawn.
// - Over the 8 bars, draws happen only where a condition before them holds:
//   the fill chance (then its velocity) on a silent step of a bar with fill,
//   the thinning chance on a playing step at or past the thinning point off
//   the bar line, the passing chance (then its direction) on a weak, non-ghost
//   playing step. A cell without hits adds no fills, so it renders nothing.
// - Fill notes are complete as drawn: no bar change, shift or passing step.
// - The passing direction is +1 when its draw is below 0.5, else -1.

import { BAR, BARS, strength } from './time.js';
import { charOf } from './characters.js';
import { pick, rng } from './rng.js';
import { clamp, mod, round } from './math.js';

function hitPositions(hits, L) {
  const out = [];
  for (let i = 0; i < L; i++) if (hits[i]) out.push(i);
  return out;
}

function emptyPlan() {
  return { shift: 0, oct: 0, mut: new Map(), fill: 0, thin: 0, thinFrom: 0 };
}

function mutateOne(plan, hitPos, r) {
  if (hitPos.length === 0) return;
  const p = pick(hitPos, r);
  if (p !== 0) plan.mut.set(p, pick([-1, 1, 2], r));
}

/** Step records of a classic cell over the 8 bars; draws from rng(evoSeed). */
export function arpRaw(g) {
  const stepT = g.stepT;
  const spb = BAR / stepT;
  const L = g.L;
  const C = charOf(g.char);
  const surprise = g.surprise;
  const energy = g.energy;
  const r = rng(g.evoSeed);
  const hitPos = hitPositions(g.hits, L);

  const plans = Array.from({ length: BARS }, emptyPlan);
  if (r() < surprise * 0.5) mutateOne(plans[1], hitPos, r);
  if (r() < 0.6 + 0.4 * surprise) {
    mutateOne(plans[2], hitPos, r);
    if (r() < surprise) mutateOne(plans[2], hitPos, r);
  }
  plans[3].mut = new Map(plans[2].mut);
  const goOct = surprise > 0.45 && r() < 0.5;
  const shift = surprise < 0.3 ? pick([1, -1], r) : pick([1, 2, -1, 2], r);
  for (const b of [4, 5]) {
    if (goOct) plans[b].oct = 1;
    else plans[b].shift = shift;
  }
  mutateOne(plans[5], hitPos, r);
  plans[6].fill = (0.2 + 0.45 * energy + 0.2 * surprise) * (g.simple ? 0.3 : 1) * (C.space ? 0.35 : 1);
  plans[7].thin = 0.5 * (1 - energy) + (g.simple ? 0.2 : 0);
  plans[7].thinFrom = spb * 0.75;
  if (C.space) {
    for (const b of [1, 3, 5]) {
      plans[b].thin = 0.8 - 0.3 * energy;
      plans[b].thinFrom = spb / 2;
    }
    plans[7].thin = Math.max(plans[7].thin, 0.6);
    plans[7].thinFrom = spb / 2;
  }

  const passChance = C.pass + surprise * 0.18;
  const out = [];
  let prev = -1; // unclamped index of the last note, which a fill counts from
  for (let gs = 0; gs < BARS * spb; gs++) {
    const bar = Math.floor(gs / spb);
    const local = gs % spb;
    const plan = plans[bar];
    const pos = g.phase ? gs % L : local % L;
    const st = strength(local, stepT);
    if (!g.hits[pos]) {
      if (plan.fill > 0 && hitPos.length > 0 && r() < plan.fill * (st >= 0.6 ? 0.5 : 1)) {
        const k = prev + 1;
        const vel = 70 + round(r() * 14);
        out.push({ gs, bar, local, st, k: Math.max(0, k), oct: 0, vel, ghost: false, pass: 0, fill: true });
        prev = k;
      }
      continue;
    }
    if (plan.thin > 0 && local >= plan.thinFrom && local !== 0 && r() < plan.thin) continue;
    const idx = g.ks[pos] + (plan.mut.get(pos) || 0) + plan.shift;
    const oct = g.oct[pos] + plan.oct;
    const ghost = !!g.ghost[pos];
    let pass = 0;
    if (st < 0.6 && !ghost && r() < passChance) pass = r() < 0.5 ? 1 : -1;
    out.push({ gs, bar, local, st, k: Math.max(0, idx), oct, vel: g.vel[pos], ghost, pass, fill: false });
    prev = idx;
  }
  return out;
}

/** Cell lengths for a bar of spb steps: even ones divide the bar, odd ones cross it. */
export function cellOptions(spb) {
  const even = [3, 4, 6, 8, 12, 16, 24].filter((n) => n <= spb && spb % n === 0);
  const odd = [3, 5, 6, 7].filter((n) => n < spb && spb % n !== 0);
  return { even, odd };
}

/**
 * Which positions of a cell play. C is the Character's row, char its name.
 * Draw order: per position the group weight (group accents only), then the
 * play draw; Bounce's downbeat draw after the walk; then the minimum-hit and
 * Broken's cap tries.
 */
export function genHits(C, L, step, spb, energy, r, char) {
  const d = C.dens[0] + (C.dens[1] - C.dens[0]) * energy;
  const keep = 1 - C.rest * (1.15 - energy);
  const hits = new Array(L).fill(false);
  for (let i = 0; i < L; i++) {
    const s = strength(i, step);
    let w;
    if (C.accent === 'beat') w = 0.5 + 0.5 * s;
    else if (C.accent === 'off') w = i === 0 ? 0.75 : s <= 0.5 ? 0.95 : s >= 0.85 ? 0.3 : 0.5;
    else w = i === 0 ? 1 : 0.55 + 0.25 * r();
    hits[i] = r() < d * w * keep;
  }
  if (char !== 'Bounce') hits[0] = true;
  else if (r() < 0.6) hits[0] = true;
  const count = () => hits.reduce((n, h) => n + (h ? 1 : 0), 0);
  const need = char === 'Broken' ? (L >= 8 ? 2 : 1) : L >= 8 ? 3 : 2;
  const want = Math.min(need, L);
  for (let tries = 0; tries < 50 && count() < want; tries++) hits[Math.floor(r() * L)] = true;
  if (char === 'Broken') {
    const cap = Math.max(1, round(L * d * 0.75));
    // Random clearing ends with certainty; the bound only guards the page.
    for (let tries = 0; tries < 10000 && count() > cap; tries++) {
      const p = Math.floor(r() * L);
      if (p !== 0) hits[p] = false;
    }
  }
  return hits;
}

/**
 * Chord-tone indices and octaves of a cell by a contour of the Character.
 * Positions before the first hit hold the start tone; values are taken
 * modulo kmax + 1 as non-negative numbers.
 */
export function genContour(L, hits, C, surprise, range, r) {
  const kmax = 4 * range - 1;
  const shape = pick(C.contours, r);
  const s0 = pick([0, 0, 1, 2], r);
  const m = hits.slice(0, L).filter(Boolean).length;
  const A = clamp(Math.max(2, Math.min(m - 1, kmax)), 2, kmax);
  const ks = new Array(L).fill(0);
  const oct = new Array(L).fill(0);
  let j = 0;
  let walk = s0;
  let last = s0 - 1;
  for (let i = 0; i < L; i++) {
    if (!hits[i]) {
      ks[i] = last + 1;
      continue;
    }
    let v;
    switch (shape) {
      case 'up': v = s0 + j; break;
      case 'down': v = Math.min(kmax, s0 + A) - j; break;
      case 'updown': { const p = j % (2 * A); v = s0 + (p <= A ? p : 2 * A - p); break; }
      case 'arch': v = s0 + round(A * Math.sin((Math.PI * j) / Math.max(1, m - 1))); break;
      case 'pedal': v = j % 2 === 0 ? s0 : s0 + 1 + (Math.floor(j / 2) % A); break;
      case 'zigzag': v = j % 2 === 0 ? s0 + j / 2 : s0 + (j + 3) / 2; break;
      case 'wave': v = s0 + round(A / 2 + (A / 2) * Math.sin((2 * Math.PI * j) / Math.max(2, m))); break;
      default: { // random walk
        if (j > 0) {
          let next = walk + pick([-2, -1, 1, 1, 2], r);
          if (next < 0) next = 1;
          else if (next > kmax) next = kmax - 1;
          if (next === walk) next = walk === kmax ? walk - 1 : walk + 1;
          walk = next;
        }
        v = walk;
      }
    }
    ks[i] = mod(v, kmax + 1);
    last = ks[i];
    j++;
  }
  const jumpChance = C.jump * (0.25 + surprise) * 0.6;
  for (let i = 1; i < L; i++) {
    if (hits[i] && strength(i, 120) < 0.6 && r() < jumpChance) oct[i] = ks[i] > kmax / 2 ? -1 : 1;
  }
  return { ks, oct, shape };
}

/** Velocities and ghost flags of a cell: per position its velocity, then its ghost draw. */
export function genVel(L, hits, C, step, spb, human, r) {
  const vel = new Array(L).fill(0);
  const ghost = new Array(L).fill(false);
  for (let i = 0; i < L; i++) {
    const s = strength(i, step);
    let v;
    if (C.accent === 'beat') v = 72 + 26 * s;
    else if (C.accent === 'off') v = s <= 0.5 ? 96 : 74;
    else v = i === 0 ? 104 : 78 + r() * 10;
    vel[i] = round(v);
    if (hits[i] && i !== 0 && s < 0.6 && r() < C.ghost * (0.5 + human)) ghost[i] = true;
  }
  return { vel, ghost };
}
