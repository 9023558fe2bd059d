// How well a chord rhythm works as a groove: hits per bar that suit its
// style, a bar that comes back, some development, accents that can be felt,
// clean low voicings and a top line that moves little.

import { round } from './math.js';
import { stableSortByTick } from './helpers.js';
import { BAR, BARS } from './time.js';
import { band, barOf, jac, mean, stdDev, weighted } from './ideaMeasures.js';

/** Hits a bar per style on a 16-step bar; other styles take R_HITS_NONE. */
export const R_HITS = Object.freeze({
  Stabs: [3, 7], Comp: [3, 8], Gate: [8, 16], Skank: [3, 8], Funk: [5, 11], Strum: [5, 12], Keys: [1, 4],
});
const R_HITS_NONE = [3, 10];

const WEIGHTS = Object.freeze({
  density: 0.18, clarity: 0.18, develop: 0.1, accents: 0.12, clean: 0.14, lead: 0.12, register: 0.1, fill: 0.06,
});

const stepOf = (g) => {
  const s = Number(g && (g.baseStepT || g.stepT));
  return s > 0 ? s : 120;
};

/** Notes grouped into hits: each hit holds the notes within 40 ticks of its first. */
export function chordHits(notes) {
  // Realised notes come in tick order: a stable sort of finite ticks (the
  // engine's sort is stable) finds that without sorting.
  const finite = notes.every((n) => Number.isFinite(n.tick));
  const sorted = finite ? stableSortByTick(notes) : [...notes].sort((a, b) => a.tick - b.tick);
  const hits = [];
  let cur = null;
  for (const n of sorted) {
    if (!cur || n.tick - cur.tick > 40) {
      cur = { tick: n.tick, notes: [] };
      hits.push(cur);
    }
    cur.notes.push(n);
  }
  return hits;
}

// Two voices below E3 within a major third of each other blur into mud.
// (Two different low pitches within 4 of each other: then two neighbours in
// their sorted list are too, so no list need be made and sorted.)
function muddy(hit) {
  const ns = hit.notes;
  for (let i = 0; i < ns.length; i++) {
    const a = ns[i].pitch;
    if (!(a < 52)) continue;
    for (let j = i + 1; j < ns.length; j++) {
      const b = ns[j].pitch;
      if (b < 52 && a !== b && Math.abs(a - b) <= 4) return true;
    }
  }
  return false;
}

/** The largest of a field over a hit's notes (as Math.max over them all). */
function most(notes, key) {
  let m = -Infinity;
  for (const n of notes) m = Math.max(m, n[key]);
  return m;
}

/** Score of a chord rhythm: { score, parts, issues }. */
export function grooveScore(g, notes0) {
  const hits = chordHits(Array.isArray(notes0) ? notes0 : []);
  if (!hits.length) return { score: 0, parts: {}, issues: ['repetitive'] };
  const stepT = stepOf(g);
  const scale = BAR / stepT / 16;
  const [lo0, hi0] = (g && Object.prototype.hasOwnProperty.call(R_HITS, g.style) && R_HITS[g.style]) || R_HITS_NONE;
  const lo = lo0 * scale;
  const hi = hi0 * scale;

  const perBar = new Array(BARS).fill(0);
  const sets = Array.from({ length: BARS }, () => new Set());
  for (const h of hits) {
    const b = barOf(h.tick);
    perBar[b]++;
    sets[b].add(round((h.tick - b * BAR) / stepT));
  }
  const keys = sets.map((s) => [...s].sort((a, b) => a - b).join(','));

  const density = mean(perBar.map((c) => band(c, lo, hi, 2)));
  const clarity = band((jac(sets[0], sets[2]) + jac(sets[0], sets[4]) + jac(sets[0], sets[6])) / 3, 0.6, 1, 0.4);
  const develop = band(new Set(keys).size, 2, 5, 2);
  const loudest = hits.map((h) => most(h.notes, 'vel'));
  const style = g && g.style;
  const accents = style === 'Keys' || style === 'Gate' ? 1 : band(stdDev(loudest), 8, 35, 8);
  const clean = 1 - Math.min(1, (2 * hits.filter(muddy).length) / hits.length);
  const tops = hits.map((h) => most(h.notes, 'pitch'));
  const moves = [];
  for (let i = 1; i < tops.length; i++) if (tops[i] !== tops[i - 1]) moves.push(Math.abs(tops[i] - tops[i - 1]));
  const lead = moves.length ? band(mean(moves), 0, 5, 7) : 1;
  const register = band(Math.max(...tops) - Math.min(...tops), 0, 14, 8);
  const fill = keys[7] !== keys[6] ? 1 : 0.6;

  const parts = { density, clarity, develop, accents, clean, lead, register, fill };
  const issues = [];
  if (hits.length / BARS > hi * 1.4 + 1) issues.push('busy');
  if (clean < 0.5) issues.push('muddy');
  return { score: weighted(parts, WEIGHTS), parts, issues };
}
