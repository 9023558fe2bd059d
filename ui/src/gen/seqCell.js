// The cell of an arp pattern: note order over the hits, rhythm mask and
// velocities by accent scheme.

import { BAR, strength } from './time.js';
import { clamp, round } from './math.js';
import { maskTableFor, patOf } from './patterns.js';

/**
 * Normalises a triad-counted tone so that 0 <= k < n (n = 3 * range): three
 * triad tones make an octave.
 */
export function normTone(k, o, n) {
  while (k >= n) {
    k -= 3;
    o += 1;
  }
  while (k < 0) {
    k += 3;
    o -= 1;
  }
  return [k, o];
}

/** The grid's steps a bar before any speed change: masks belong to that grid. */
function cellSpb(g) {
  return BAR / (g.baseStepT || g.stepT);
}

/**
 * The ks and oct arrays of an order over the genome's hits. A hit takes the
 * next index of the order; a rest shows the index the next hit will play.
 * Orders reaching above the range fold down three tones.
 */
export function seqNotes(g, pat, base) {
  const p = patOf(pat) || patOf('up');
  const order = p.order;
  const n = 3 * g.range;
  const fold = Math.max(...order) + base > n + 1;
  const ks = new Array(g.L);
  const oct = new Array(g.L);
  let j = 0;
  for (let i = 0; i < g.L; i++) {
    let idx = order[j % order.length] + base;
    if (g.hits[i]) j++;
    if (fold && idx > n + 1) idx -= 3;
    // normTone(idx, 0, n), without a pair made for each position.
    let k = idx;
    let o = 0;
    while (k >= n) {
      k -= 3;
      o += 1;
    }
    while (k < 0) {
      k += 3;
      o -= 1;
    }
    ks[i] = k;
    oct[i] = o;
  }
  return { ks, oct };
}

/** The rhythm's characters on the genome's grid (16 steps when it has no table). */
export function maskText(g, name) {
  const table = maskTableFor(cellSpb(g)) || maskTableFor(16);
  return Object.prototype.hasOwnProperty.call(table, name) ? table[name] : table.full;
}

/** The hits and ghost arrays of a rhythm over the cell's L positions. */
export function seqMask(g, name) {
  const text = maskText(g, name);
  const hits = new Array(g.L);
  const ghost = new Array(g.L);
  for (let i = 0; i < g.L; i++) {
    const c = i < text.length ? text[i] : '.';
    hits[i] = c !== '.';
    ghost[i] = c === 'g';
  }
  return { hits, ghost };
}

const THREE_THREE_TWO = Object.freeze([0, 3, 6]);

/** Velocity of a cell position by accent scheme, before the wide scale. */
function schemeVel(acc, i, s, j, orderLen) {
  switch (acc) {
    case 'off': return s >= 0.5 && s < 0.7 ? 100 : s >= 0.7 ? 84 : 72;
    case '332': return THREE_THREE_TWO.includes(i % 8) ? 102 : 74;
    case 'cycle': return j % orderLen === 0 ? 100 : 76;
    case 'soft': return 70 + 16 * s;
    default: return 72 + 28 * s;
  }
}

/**
 * The vel array by the accent scheme. The hit counter starts at -1 and counts
 * each hit as it is reached, so a rest shares the count of the hit before it.
 * From format version 2 on, velocities are stretched to 48-120.
 */
export function seqVel(g) {
  const sq = g.sq;
  const p = patOf(sq.pat) || patOf('up');
  const vel = new Array(g.L);
  let j = -1;
  for (let i = 0; i < g.L; i++) {
    if (g.hits[i]) j++;
    let v = schemeVel(sq.acc, i, strength(i, g.stepT), j, p.order.length);
    if (sq.v >= 2) v = clamp(88 + (v - 86) * 1.9, 48, 120);
    vel[i] = round(v);
  }
  return vel;
}
