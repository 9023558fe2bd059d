// How well an arp pattern works as accompaniment: a groove that holds, chord
// tones where the beat lands, small moves at every chord change, a steady
// register, accents that can be felt and a little change over the 8 bars.
// Nothing rewards a climax or a phrase shape.

import { round, bitCount } from './math.js';
import { BAR, BARS } from './time.js';
import { band, barOf, chordAt, chordHolds, intervals, jac, longestRun, mean, notesByBar, onBeat, weighted } from './ideaMeasures.js';

/** Notes a bar per Character on a 16-step bar; others take SEQ_DENS_NONE. */
export const SEQ_DENS = Object.freeze({
  Pulse: [6, 16], Flow: [4, 12], Bounce: [5, 14], Broken: [3, 10], Wild: [5, 16],
});
const SEQ_DENS_NONE = [4, 16];

const WEIGHTS = Object.freeze({
  groove: 0.14, variety: 0.1, register: 0.1, span: 0.05, lead: 0.14, motion: 0.05,
  chords: 0.13, accents: 0.08, density: 0.11, order: 0.05, leaps: 0.05,
});

const stepOf = (g) => {
  const s = Number(g && (g.baseStepT || g.stepT));
  return s > 0 ? s : 120;
};

/** groove and variety from each bar's onset set (and the directions of its moves). */
function barSets(bars, pos) {
  const sets = bars.map((list) => new Set(list.map(pos)));
  let hold = 0;
  for (let b = 1; b < BARS; b++) hold += jac(sets[0], sets[b]);
  const groove = band(hold / (BARS - 1), 0.6, 1, 0.35);
  const sigs = bars.map((list, b) => {
    const on = [...sets[b]].sort((x, y) => x - y).join(',');
    const dirs = intervals(list).map(Math.sign).join('');
    return `${on}|${dirs}`;
  });
  const variety = band(new Set(sigs).size, 2, 5, 2);
  return { groove, variety };
}

/** Whether two bars move up, down or stay in the same order (their interval signs as texts are equal). */
function sameDirections(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 1; i < a.length; i++) {
    const x = Math.sign(a[i].pitch - a[i - 1].pitch);
    const y = Math.sign(b[i].pitch - b[i - 1].pitch);
    // Signs that are no number spell "NaN" alike; -0 and 0 spell "0".
    if (x !== y && !(x !== x && y !== y)) return false;
  }
  return true;
}

/**
 * barSets with each bar's onsets as bits (the same sets, so the same
 * overlaps, and the same signatures compared part by part); null when an
 * onset falls outside 0..30, for barSets to count.
 */
function barMasks(bars, pos) {
  const masks = new Array(BARS);
  for (let b = 0; b < BARS; b++) {
    let m = 0;
    for (const n of bars[b]) {
      const p = pos(n);
      if (!(p >= 0 && p <= 30 && (p | 0) === p)) return null;
      m |= 1 << p;
    }
    masks[b] = m;
  }
  let hold = 0;
  for (let b = 1; b < BARS; b++) {
    const a = masks[0];
    const c = masks[b];
    if (a === 0 && c === 0) hold += 1;
    else {
      const inter = bitCount(a & c);
      hold += inter / (bitCount(a) + bitCount(c) - inter);
    }
  }
  const groove = band(hold / (BARS - 1), 0.6, 1, 0.35);
  let shapes = 0;
  for (let b = 0; b < BARS; b++) {
    let seen = false;
    for (let c = 0; c < b && !seen; c++) seen = masks[c] === masks[b] && sameDirections(bars[c], bars[b]);
    if (!seen) shapes++;
  }
  const variety = band(shapes, 2, 5, 2);
  return { groove, variety };
}

/** lead: the mean move of each place's highest pitch from bar to bar (1 without moves). */
function placeMoves(bars, pos) {
  return placeMovesByList(bars, pos) ?? placeMovesByMap(bars, pos);
}

function placeMovesByMap(bars, pos) {
  const places = bars.map((list) => {
    const m = new Map();
    for (const n of list) {
      const p = pos(n);
      if (!m.has(p) || n.pitch > m.get(p)) m.set(p, n.pitch);
    }
    return m;
  });
  const moves = [];
  for (let b = 0; b + 1 < BARS; b++) {
    for (const [p, pitch] of places[b]) if (places[b + 1].has(p)) moves.push(Math.abs(places[b + 1].get(p) - pitch));
  }
  return moves.length ? band(mean(moves), 0, 4, 4) : 1;
}

/**
 * placeMovesByMap with the places of a bar in a list by position: places
 * 0..47 and whole pitches only, so the moves are whole numbers and their sum
 * is the same in any order; null otherwise.
 */
const W = 48;
// Scratch of the count, reused: every candidate that passes is scored.
const top = new Float64Array(BARS * W);
const has = new Uint8Array(BARS * W);

function placeMovesByList(bars, pos) {
  has.fill(0);
  for (let b = 0; b < BARS; b++) {
    for (const n of bars[b]) {
      const p = pos(n);
      const pitch = n.pitch;
      if (!(p >= 0 && p < W && (p | 0) === p) || !Number.isInteger(pitch)) return null;
      const at = b * W + p;
      if (!has[at] || pitch > top[at]) {
        has[at] = 1;
        top[at] = pitch;
      }
    }
  }
  let sum = 0;
  let count = 0;
  for (let b = 0; b + 1 < BARS; b++) {
    for (let p = 0; p < W; p++) {
      const at = b * W + p;
      if (has[at] && has[at + W]) {
        sum += Math.abs(top[at + W] - top[at]);
        count++;
      }
    }
  }
  return count ? band(sum / count, 0, 4, 4) : 1;
}

/** stdDev of the velocities of the notes that are no ghosts, without the lists. */
function velocitySpread(notes) {
  let count = 0;
  let sum = 0;
  for (const n of notes) {
    if (n.ghost) continue;
    count++;
    sum += n.vel;
  }
  if (count < 2) return 0;
  const m = sum / count;
  let s = 0;
  for (const n of notes) {
    if (n.ghost) continue;
    s += (n.vel - m) * (n.vel - m);
  }
  return Math.sqrt(s / count);
}

/** Score of an arp pattern: { score, parts }. */
export function patternScore(g, notes0, chordFor) {
  const notes = Array.isArray(notes0) ? notes0 : [];
  if (notes.length < 8) return { score: 0, parts: {} };
  const stepT = stepOf(g);
  const spb = BAR / stepT;
  const bars = notesByBar(notes);
  const pos = (n) => round((n.tick - barOf(n.tick) * BAR) / stepT);

  const { groove, variety } = barMasks(bars, pos) || barSets(bars, pos);

  // Each bar's mean pitch, summed in note order as mean() does.
  let hiMean = -Infinity;
  let loMean = Infinity;
  for (const list of bars) {
    if (!list.length) continue;
    let sum = 0;
    for (const n of list) sum += n.pitch;
    const m = sum / list.length;
    hiMean = Math.max(hiMean, m);
    loMean = Math.min(loMean, m);
  }
  const register = band(hiMean - loMean, 0, 5, 5);
  let hi = -Infinity;
  let lo = Infinity;
  for (const n of notes) {
    if (n.pitch > hi) hi = n.pitch;
    if (n.pitch < lo) lo = n.pitch;
  }
  const span = band(hi - lo, 5, 24, 8);

  // How far each place of the pattern moves when the chord changes.
  const lead = placeMoves(bars, pos);

  let moveSum = 0;
  let leapCount = 0;
  for (let i = 1; i < notes.length; i++) {
    const x = Math.abs(notes[i].pitch - notes[i - 1].pitch);
    moveSum += x;
    if (x > 7) leapCount++;
  }
  const moves = notes.length - 1;
  const motion = band(moveSum / moves, 1.5, 7, 4);
  const leaps = band(leapCount / moves, 0, 0.2, 0.2);

  let beats = 0;
  let held = 0;
  for (const n of notes) {
    if (!onBeat(n.tick)) continue;
    const chord = chordAt(chordFor, n);
    if (!chord) continue;
    beats++;
    if (chordHolds(chord, n.pitch)) held++;
  }
  const chords = beats ? band(held / beats, 0.9, 1, 0.3) : 0.5;
  const accents = band(velocitySpread(notes), 5, 20, 6);

  const [lo0, hi0] = (g && Object.prototype.hasOwnProperty.call(SEQ_DENS, g.char) && SEQ_DENS[g.char]) || SEQ_DENS_NONE;
  const npb = notes.length / BARS;
  const energy = Math.max(0, Math.min(1, Number(g && g.energy) || 0));
  const w = spb * (0.3 + 0.6 * energy);
  const density = 0.5 * band(npb, (lo0 * spb) / 16, (hi0 * spb) / 16, 3) + 0.5 * band(npb, 0.7 * w, 1.4 * w, 0.4 * w);
  const order = g && g.sq && g.sq.pat === 'pulse' ? 1 : band(longestRun(notes), 1, 4, 4);

  const parts = { groove, variety, register, span, lead, motion, chords, accents, density, order, leaps };
  return { score: weighted(parts, WEIGHTS), parts };
}
