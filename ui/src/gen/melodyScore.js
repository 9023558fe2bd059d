// How well a classic or hook idea works as a melody: a motif that comes back,
// a clear peak, steps with a few leaps that turn back, chord tones on the
// beats. Nothing asks the line to sound human.

import { round } from './math.js';
import { BAR, BARS } from './time.js';
import { band, barOf, chordAt, chordHolds, intervals, jac, onBeat, weighted } from './ideaMeasures.js';

/** Share of notes off the beat a Character's line may have. */
export const SYNC_W = Object.freeze({
  Pulse: [0.15, 0.6], Flow: [0.1, 0.55], Bounce: [0.4, 0.85], Broken: [0.3, 0.75], Wild: [0.25, 0.85],
});
/** How many long gaps (400 ticks or more) a Character's line may leave. */
export const SPACE_W = Object.freeze({
  Pulse: [0, 6], Bounce: [1, 8], Flow: [2, 10], Broken: [2, 12], Wild: [0, 8],
});

const W_HOOK = Object.freeze({
  motif: 0.1, restate: 0.07, answer: 0.07, contrast: 0.06, span: 0.08, lift: 0.07, peak: 0.08,
  step: 0.1, recover: 0.08, harmony: 0.1, sync: 0.07, space: 0.06, end: 0.06,
});
const W_OTHER = Object.freeze({
  motif: 0.16, restate: 0, answer: 0.06, contrast: 0.04, span: 0.1, lift: 0.04, peak: 0.04,
  step: 0.08, recover: 0.06, harmony: 0.16, sync: 0.12, space: 0.08, end: 0.06,
});

const rowFor = (table, char) => (Object.prototype.hasOwnProperty.call(table, char) ? table[char] : table.Pulse);

/** The line heard: the highest note of each 30-tick onset, in time order. */
export function melodyLine(notes) {
  const byUnit = new Map();
  for (const n of notes) {
    const u = round(n.tick / 30);
    const had = byUnit.get(u);
    if (!had || n.pitch > had.pitch) byUnit.set(u, n);
  }
  return [...byUnit.keys()].sort((a, b) => a - b).map((u) => byUnit.get(u));
}

function barOnsets(line) {
  const sets = Array.from({ length: BARS }, () => new Set());
  for (const n of line) {
    const b = barOf(n.tick);
    sets[b].add(round((n.tick - b * BAR) / 60));
  }
  return sets;
}

function harmonyPart(line, chordFor) {
  let count = 0;
  let sum = 0;
  for (let i = 0; i < line.length; i++) {
    const n = line[i];
    if (!onBeat(n.tick)) continue;
    const chord = chordAt(chordFor, n);
    if (!chord) continue;
    count++;
    if (chordHolds(chord, n.pitch)) sum += 1;
    else {
      const next = line[i + 1];
      // A step into a chord tone is a leaning note, nearly as good.
      if (next && Math.abs(next.pitch - n.pitch) <= 2 && chordHolds(chord, next.pitch)) sum += 0.8;
    }
  }
  return count ? band(sum / count, 0.7, 1, 0.35) : 0.5;
}

/** Score of a classic or hook idea: { score, parts }. */
export function melodyScore(g, notes0, chordFor) {
  const line = melodyLine(Array.isArray(notes0) ? notes0 : []);
  if (line.length < 4) return { score: 0, parts: {} };
  const hook = !!(g && g.hook);
  const hk = (hook && g.hk) || {};
  const char = g && g.char;

  const S = barOnsets(line);
  let rep = 0;
  for (let b = 1; b < BARS; b++) rep += jac(S[0], S[b]);
  rep /= BARS - 1;
  const motif = band(rep, 0.3, hook && hk.form === 'riff' ? 0.95 : 0.75, 0.3);
  const restate = band(jac(S[0], S[4]), 0.5, 1, 0.4);
  const answer = band((jac(S[0], S[2]) + jac(S[1], S[3])) / 2, 0.2, 0.75, 0.25);

  let hi = -Infinity;
  let lo = Infinity;
  let hiAt = 0;
  let hiCount = 0;
  for (let i = 0; i < line.length; i++) {
    const p = line[i].pitch;
    if (p > hi) {
      hi = p;
      hiAt = i;
      hiCount = 0;
    }
    if (p === hi) hiCount++;
    if (p < lo) lo = p;
  }
  const span = band(hi - lo, 7, hook ? 17 : 24, 6);
  const opening = line.filter((n) => n.tick < 2 * BAR);
  // A line that rests through bars 1-2 lifts from its first note.
  const openHi = opening.length ? Math.max(...opening.map((n) => n.pitch)) : line[0].pitch;
  const lift = band(hi - openHi, 3, 12, 3);

  const kinds = new Set(opening.map((n) => (n.dur >= 432 ? 'long' : n.dur >= 192 ? 'medium' : 'short')));
  const contrast = kinds.size >= 2 ? 1 : 0.55;
  const peak = (barOf(line[hiAt].tick) >= 2 ? 1 : 0.6) * (hiCount <= 3 ? 1 : 0.7);

  const iv = intervals(line);
  const steps = iv.filter((x) => Math.abs(x) <= 2).length / iv.length;
  const step = hook ? band(steps, 0.45, 0.85, 0.3) : band(steps, 0.1, 0.75, 0.3);
  let leaps = 0;
  let turned = 0;
  for (let i = 0; i < iv.length; i++) {
    if (Math.abs(iv[i]) < 5) continue;
    leaps++;
    const next = iv[i + 1];
    if (next !== undefined && Math.sign(next) === -Math.sign(iv[i]) && Math.abs(next) <= Math.abs(iv[i])) turned++;
  }
  const recover = leaps ? 0.4 + (0.6 * turned) / leaps : 1;

  const harmony = harmonyPart(line, chordFor);
  const [sLo, sHi] = rowFor(SYNC_W, char);
  const sync = band(line.filter((n) => !onBeat(n.tick)).length / line.length, sLo, sHi, 0.25);
  let gaps = 0;
  for (let i = 1; i < line.length; i++) if (line[i].tick - (line[i - 1].tick + line[i - 1].dur) >= 400) gaps++;
  const [gLo, gHi] = rowFor(SPACE_W, char);
  const space = band(gaps, gLo, gHi, 3);

  const last = line[line.length - 1];
  const lastChord = chordAt(chordFor, last);
  let end = 0.3;
  if (lastChord && chordHolds(lastChord, last.pitch)) end = last.dur >= 300 || (hook && hk.end === 'loop') ? 1 : 0.7;

  const parts = { motif, restate, answer, contrast, span, lift, peak, step, recover, harmony, sync, space, end };
  return { score: weighted(parts, hook ? W_HOOK : W_OTHER), parts };
}

