// The Calm-Busy control: each search slot tries several candidates and keeps
// the calmest (Calm) or the busiest (Busy).

import { round, clamp, bitCount } from './math.js';
import { BAR, BARS } from './time.js';
import { subCandidateIndex } from './rng.js';
import { ideaKind, mean } from './ideaMeasures.js';
import { judgeIdea, judgedPart, handOnJudged } from './ideaJudge.js';
import { render } from './render.js';
import { realizeIdea, realizedStartsOf } from './realizeLayer.js';

/** The most candidates made per search slot at full Calm or Busy. */
export const CALM_N = 8;

const isGenome = (g) => g !== null && typeof g === 'object' && !Array.isArray(g);

/** The page's Calm-Busy level: S.busyLvl, -1 for the older Calm flag alone, else 0. */
export function busyLvl(S) {
  const s = S && typeof S === 'object' ? S : {};
  if (s.busyLvl !== undefined && s.busyLvl !== null) {
    const v = Number(s.busyLvl);
    return Number.isFinite(v) ? clamp(v, -1, 1) : 0;
  }
  return s.calm ? -1 : 0;
}

/** The notes of each bar, in their order. */
function notesByBar(notes) {
  const bars = Array.from({ length: BARS }, () => []);
  for (const n of notes) bars[clamp(Math.floor(n.tick / BAR), 0, BARS - 1)].push(n);
  return bars;
}

/** busyness over the notes sorted into bars: any notes at all. */
function busynessByBars(part, notes) {
  const bars = notesByBar(notes);
  let onsets = 0;
  let odd = 0;
  let restBars = 0;
  let pairs = 0;
  let same = 0;
  const spans = [];
  for (let b = 0; b < BARS; b++) {
    const list = bars[b];
    // The bar's distinct 16th onsets, round(tick / 120); a bar holds few, so a list is quickest.
    const us = [];
    for (const x of list) {
      const u = round(x.tick / 120);
      if (!us.includes(u)) us.push(u);
    }
    onsets += us.length;
    for (const u of us) if (u % 2 !== 0) odd++;
    if (!list.some((x) => x.tick - b * BAR < 60)) restBars++;
    if (list.length) {
      let hi = -Infinity;
      let lo = Infinity;
      for (const x of list) {
        if (x.pitch > hi) hi = x.pitch;
        if (x.pitch < lo) lo = x.pitch;
      }
      spans.push(hi - lo);
    }
    for (let i = 1; i < list.length; i++) {
      pairs++;
      if (list[i].pitch === list[i - 1].pitch) same++;
    }
  }
  const on = onsets / BARS;
  const span = mean(spans);
  const rest1 = restBars / BARS;
  const off = onsets ? odd / onsets : 0;
  const rep = pairs ? same / pairs : 0;
  let b = Math.max(0, on - 5) / 4 + Math.max(0, 0.35 - rest1) * 0.6 + off * 0.5;
  if (ideaKind(part) !== 'rhythm') b += Math.max(0, span - 7) / 10 + Math.max(0, 0.35 - rep) * 0.8;
  return b;
}

// Per-bar scratch of the one-pass count, reused: a Busy fill counts
// thousands of candidates and lists of lists were most of the cost.
const barOnsets = new Int32Array(BARS);
const barCount = new Int32Array(BARS);
const barHi = new Float64Array(BARS);
const barLo = new Float64Array(BARS);
const barLast = new Float64Array(BARS);
const barEarly = new Uint8Array(BARS);

/**
 * How busy an idea sounds, from its realised notes (0 = calm). One pass: a
 * bar's distinct sixteenths as bits from its first; with a sixteenth outside
 * that word or a pitch that is no number, the notes take the bar lists.
 */
export function busyness(part, notes0) {
  const notes = Array.isArray(notes0) ? notes0 : [];
  barOnsets.fill(0);
  barCount.fill(0);
  barEarly.fill(0);
  let pairs = 0;
  let same = 0;
  for (let i = 0; i < notes.length; i++) {
    const x = notes[i];
    const tick = x.tick;
    const pitch = x.pitch;
    const b = clamp(Math.floor(tick / BAR), 0, BARS - 1);
    const rel = round(tick / 120) - 16 * b;
    if (!(rel >= 0 && rel < 31) || typeof pitch !== 'number' || pitch !== pitch) return busynessByBars(part, notes);
    barOnsets[b] |= 1 << rel;
    if (tick - b * BAR < 60) barEarly[b] = 1;
    if (barCount[b] === 0) {
      barHi[b] = pitch;
      barLo[b] = pitch;
    } else {
      if (pitch > barHi[b]) barHi[b] = pitch;
      if (pitch < barLo[b]) barLo[b] = pitch;
      pairs++;
      if (pitch === barLast[b]) same++;
    }
    barLast[b] = pitch;
    barCount[b]++;
  }
  let b = timingBusyness();
  if (ideaKind(part) !== 'rhythm') {
    let spanSum = 0;
    let spanBars = 0;
    for (let bar = 0; bar < BARS; bar++) {
      if (barCount[bar]) {
        spanSum += barHi[bar] - barLo[bar];
        spanBars++;
      }
    }
    const span = spanBars ? spanSum / spanBars : 0;
    const rep = pairs ? same / pairs : 0;
    b += Math.max(0, span - 7) / 10 + Math.max(0, 0.35 - rep) * 0.8;
  }
  return b;
}

/** The terms of busyness that count onsets and rests, from the bars' sixteenth bits and early marks. */
function timingBusyness() {
  let onsets = 0;
  let odd = 0;
  let restBars = 0;
  for (let b = 0; b < BARS; b++) {
    onsets += bitCount(barOnsets[b]);
    odd += bitCount(barOnsets[b] & 0xaaaaaaaa);
    if (!barEarly[b]) restBars++;
  }
  const on = onsets / BARS;
  const rest1 = restBars / BARS;
  const off = onsets ? odd / onsets : 0;
  return Math.max(0, on - 5) / 4 + Math.max(0, 0.35 - rest1) * 0.6 + off * 0.5;
}

/**
 * busyness of a chord rhythm (which has no pitch terms) from the start ticks
 * of its notes alone, in any order: the same figure busyness gives its notes.
 */
export function startsBusyness(starts) {
  barOnsets.fill(0);
  barEarly.fill(0);
  for (let i = 0; i < starts.length; i++) {
    const tick = starts[i];
    const b = clamp(Math.floor(tick / BAR), 0, BARS - 1);
    const rel = round(tick / 120) - 16 * b;
    if (!(rel >= 0 && rel < 31)) return busyness({ kind: 'rhythm' }, starts.map((t) => ({ tick: t, pitch: 0 })));
    barOnsets[b] |= 1 << rel;
    if (tick - b * BAR < 60) barEarly[b] = 1;
  }
  return timingBusyness();
}

/**
 * How a variant is weighed: { judged } realised in full, or for a chord
 * rhythm realised plainly { part, events } alone, its busyness read from the
 * starts of its notes (most variants are thrown away, their notes unused).
 */
function weigh(g, chordFor) {
  const part = judgedPart(g);
  if (g === part && ideaKind(part) === 'rhythm' && typeof chordFor === 'function') {
    const events = render(part);
    const starts = realizedStartsOf(events, chordFor);
    if (starts) return { part, events, judged: null, b: startsBusyness(starts) };
  }
  const judged = judgeIdea(g, chordFor);
  return { part: judged.part, events: judged.events, judged, b: busyness(judged.part, judged.notes) };
}

/**
 * A maker whose candidate k is the calmest (level < 0) or busiest (level > 0)
 * of 1 + round(|level| x 7) variants make(k + j x 100003); level 0 is make
 * itself. Ties keep the first variant.
 */
export function calmMake(make, chordFor, level0) {
  const level = Number.isFinite(Number(level0)) ? clamp(Number(level0), -1, 1) : 0;
  if (level === 0) return make;
  const n = 1 + round(Math.min(1, Math.abs(level)) * (CALM_N - 1));
  const calm = level < 0;
  return (k) => {
    let best;
    let bestW;
    for (let j = 0; j < n; j++) {
      const g = make(subCandidateIndex(k, j));
      if (!isGenome(g)) continue;
      const w = weigh(g, chordFor);
      if (best === undefined || (calm ? w.b < bestW.b : w.b > bestW.b)) {
        best = g;
        bestW = w;
      }
    }
    if (best === undefined) return best;
    // The winner alone is realised in full, for the selection to judge.
    const judged = bestW.judged || { part: bestW.part, events: bestW.events, notes: realizeIdea(bestW.events, chordFor, bestW.part.range) };
    handOnJudged(best, chordFor, judged);
    return best;
  };
}
