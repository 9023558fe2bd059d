// Small measures shared by the candidate checks and scores: set overlap,
// soft bands, chord membership and beat placement of realised notes.

import { BAR, BARS, PPQ } from './time.js';
import { mod } from './math.js';

/** |a ∩ b| / |a ∪ b| of two Sets; 1 when both are empty. */
export function jac(a, b) {
  if (a.size === 0 && b.size === 0) return 1;
  let inter = 0;
  const small = a.size <= b.size ? a : b;
  const big = small === a ? b : a;
  for (const x of small) if (big.has(x)) inter++;
  return inter / (a.size + b.size - inter);
}

/**
 * 1 inside [lo, hi]; outside, it falls linearly to 0 at `soft` beyond the
 * nearer bound. A zero or negative softness makes the band hard.
 */
export function band(x, lo, hi, soft) {
  if (!(x === x)) return 0;
  if (x >= lo && x <= hi) return 1;
  const d = x < lo ? lo - x : x - hi;
  if (!(soft > 0)) return 0;
  return Math.max(0, 1 - d / soft);
}

export function mean(list) {
  if (!list.length) return 0;
  let s = 0;
  for (const x of list) s += x;
  return s / list.length;
}

/** Population standard deviation (0 for fewer than two values). */
export function stdDev(list) {
  if (list.length < 2) return 0;
  const m = mean(list);
  let s = 0;
  for (const x of list) s += (x - m) * (x - m);
  return Math.sqrt(s / list.length);
}

/** Whether one of the chord's tones has the pitch's class. */
export function chordHolds(chord, pitch) {
  if (!chord || !Array.isArray(chord.tones)) return false;
  const pc = mod(pitch - (chord.root | 0), 12);
  for (const t of chord.tones) if (mod(t, 12) === pc) return true;
  return false;
}

/** A note is on a beat when it starts within 40 ticks of one. */
export function onBeat(tick) {
  const m = mod(tick, PPQ);
  return m <= 40 || m >= PPQ - 40;
}

/** Bar index 0-7 of a tick (ticks past the loop end count to bar 8). */
export function barOf(tick) {
  return Math.max(0, Math.min(BARS - 1, Math.floor(tick / BAR)));
}

/**
 * The chord a note sounds over: an anticipation plays over the next bar's
 * chord, every other note over the chord at its tick (the bar's chord when the
 * source gives none there).
 */
export function chordAt(chordFor, note) {
  if (typeof chordFor !== 'function') return null;
  const bar = barOf(note.tick);
  if (note.ant) {
    const next = (bar + 1) % BARS;
    return chordFor(next, next * BAR) || chordFor(bar, note.tick) || null;
  }
  return chordFor(bar, note.tick) || chordFor(bar, bar * BAR) || null;
}

/** The notes of each bar, in the order given. */
export function notesByBar(notes) {
  const bars = Array.from({ length: BARS }, () => []);
  for (const n of notes) bars[barOf(n.tick)].push(n);
  return bars;
}

/** Pitch intervals between successive notes. */
export function intervals(notes) {
  const out = [];
  for (let i = 1; i < notes.length; i++) out.push(notes[i].pitch - notes[i - 1].pitch);
  return out;
}

/** Weighted sum of named parts. */
export function weighted(parts, weights) {
  let s = 0;
  for (const key of Object.keys(weights)) s += weights[key] * parts[key];
  return s;
}

/** The longest run of one repeated pitch in successive notes (0 without notes). */
export function longestRun(notes) {
  let best = notes.length ? 1 : 0;
  let run = 1;
  for (let i = 1; i < notes.length; i++) {
    run = notes[i].pitch === notes[i - 1].pitch ? run + 1 : 1;
    if (run > best) best = run;
  }
  return best;
}

/** Kind of an idea as the checks see it. */
export function ideaKind(g) {
  if (g && g.kind === 'rhythm') return 'rhythm';
  if (g && g.hook) return 'hook';
  if (g && g.sq) return 'pattern';
  return 'classic';
}
