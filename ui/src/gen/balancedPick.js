// Fills a page role by role, so eight cards offer a simple idea, a groove,
// a varied one and an adventurous one rather than eight of the same kind.

import { round, clamp, bitCount } from './math.js';
import { BAR, BARS } from './time.js';
import { ideaKind } from './ideaMeasures.js';
import { judgeIdea } from './ideaJudge.js';

/**
 * The per-bar counts of ideaTraits with each bar's sixteenths as bits (equal
 * sets, equal bits); null when a sixteenth falls outside 0..30 or a pitch is
 * no number.
 */
function barCounts(notes) {
  const masks = new Int32Array(BARS);
  const count = new Int32Array(BARS);
  const hi = new Float64Array(BARS);
  const lo = new Float64Array(BARS);
  const last = new Float64Array(BARS);
  let pairs = 0;
  let same = 0;
  for (const n of notes) {
    const b = clamp(Math.floor(n.tick / BAR), 0, BARS - 1);
    const u = round((n.tick - b * BAR) / 120);
    const p = n.pitch;
    if (!(u >= 0 && u <= 30 && (u | 0) === u) || typeof p !== 'number') return null;
    masks[b] |= 1 << u;
    if (count[b]) {
      hi[b] = Math.max(hi[b], p);
      lo[b] = Math.min(lo[b], p);
      pairs++;
      if (p === last[b]) same++;
    } else hi[b] = lo[b] = p;
    last[b] = p;
    count[b]++;
  }
  let onsets = 0;
  let odd = 0;
  let late = 0;
  let span = 0;
  let stays = 0;
  let used = 0;
  let before = 0;
  for (let b = 0; b < BARS; b++) {
    if (!count[b]) continue;
    const m = masks[b];
    onsets += bitCount(m);
    odd += bitCount(m & 0xaaaaaaaa);
    if (!(m & 1)) late++;
    span += hi[b] - lo[b];
    if (used > 0 && m === before) stays++;
    before = m;
    used++;
  }
  return { nb: used, onsets, odd, late, span, pairs, same, stays };
}

/** ideaTraits' per-bar counts from each bar's set of sixteenths. */
function barCountsBySets(notes) {
  const bars = Array.from({ length: BARS }, () => []);
  for (const n of notes) bars[clamp(Math.floor(n.tick / BAR), 0, BARS - 1)].push(n);
  const used = [];
  for (let b = 0; b < BARS; b++) {
    if (!bars[b].length) continue;
    const list = bars[b];
    const set = new Set(list.map((n) => round((n.tick - b * BAR) / 120)));
    used.push({ list, set, key: [...set].sort((x, y) => x - y).join(',') });
  }
  let onsets = 0;
  let odd = 0;
  let late = 0;
  let span = 0;
  let pairs = 0;
  let same = 0;
  let stays = 0;
  used.forEach((bar, i) => {
    onsets += bar.set.size;
    for (const u of bar.set) if (u % 2 !== 0) odd++;
    if (Math.min(...bar.set) !== 0) late++;
    const pitches = bar.list.map((n) => n.pitch);
    span += Math.max(...pitches) - Math.min(...pitches);
    for (let j = 1; j < pitches.length; j++) {
      pairs++;
      if (pitches[j] === pitches[j - 1]) same++;
    }
    if (i > 0 && bar.key === used[i - 1].key) stays++;
  });
  return { nb: used.length, onsets, odd, late, span, pairs, same, stays };
}

/** Traits of an idea from its realised notes, per bar that has notes. */
export function ideaTraits(part, notes0) {
  const notes = Array.isArray(notes0) ? notes0 : [];
  const { nb, onsets, odd, late, span, pairs, same, stays } = barCounts(notes) || barCountsBySets(notes);
  const t = {
    on: nb ? onsets / nb : 0,
    off: onsets ? odd / onsets : 0,
    r1: nb ? late / nb : 0,
    span: nb ? span / nb : 0,
    rep: pairs ? same / pairs : 0,
    stay: nb > 1 ? stays / (nb - 1) : 1,
    surprise: Number(part && part.surprise) || 0,
    feel: part && part.feel,
    rhythm: ideaKind(part) === 'rhythm',
  };
  // A machine loop: the same dense bar again and again, never repeating a pitch.
  t.mechanical = !t.rhythm && t.on >= 11 && t.stay >= 0.85 && t.rep < 0.08;
  return t;
}

/** The roles a page is filled by, in turn. */
export const ROLES = Object.freeze([
  Object.freeze({ name: 'simple', fits: (t) => t.on <= 7 && t.span <= 12 }),
  Object.freeze({ name: 'groove', fits: (t) => (t.off >= 0.35 || t.r1 >= 0.4) && t.on <= 10 }),
  Object.freeze({ name: 'varied', fits: (t) => t.stay <= 0.7 }),
  Object.freeze({
    name: 'adventurous',
    fits: (t) => t.span >= 14 || t.surprise >= 0.6 || (t.feel !== 'straight' && t.feel !== 'triplet'),
  }),
]);

/**
 * `count` of the ranked genomes, chosen role by role, returned in rank order.
 * known, when given, maps a genome to its ideaTraits over chordFor, worked
 * out before; the others are judged here.
 */
export function balancedPick(genomes0, count0, chordFor, known) {
  const genomes = Array.isArray(genomes0) ? genomes0 : [];
  const count = Math.max(0, Math.floor(Number(count0) || 0));
  if (genomes.length <= count) return [...genomes];
  const ideas = genomes.map((g, rank) => {
    let t = known && known.get(g);
    if (!t) {
      const j = judgeIdea(g, chordFor);
      t = ideaTraits(j.part, j.notes);
    }
    return { g, rank, t };
  });
  const others = ideas.filter((x) => !x.t.mechanical);
  const pool = others.length >= count ? others : ideas;

  const taken = new Set();
  for (let turn = 0; turn < 2 * count && taken.size < count; turn++) {
    const role = ROLES[turn % ROLES.length];
    let pickIdea = pool.find((x) => !taken.has(x) && role.fits(x.t));
    // From the ninth turn on a role with nothing fitting takes the best left.
    if (!pickIdea && turn >= 8) pickIdea = pool.find((x) => !taken.has(x));
    if (pickIdea) taken.add(pickIdea);
  }
  for (const x of pool) {
    if (taken.size >= count) break;
    taken.add(x);
  }
  return pool.filter((x) => taken.has(x)).map((x) => x.g);
}
