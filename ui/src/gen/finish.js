// The finishing laws every arp goes through: phrase laws, anticipations,
// note lengths, velocities, timing and the note cap. Step records in, events
// out.
//
// Developer notes on draw order (fixed: stored ideas depend on it):
// - Performance draws come from the idea's humSeed source, four a record at
//   most, in this order: length, velocity jitter, ghost velocity (ghosts only),
//   drift. The jitter draw is made for ghosts too, then replaced.
// - Anticipations draw from their own source. A bar whose last step holds no
//   record, or holds a ghost, makes no draw; the downbeat-drop draw is made
//   only after an anticipation and only when the next downbeat has a record.
//   With a chance of 0 no anticipation can happen, so nothing is drawn.
// - The leap law measures height as k + 4 * oct for every idea, triad-counted
//   patterns included, and sees records already moved by it.
// - The position within the beat is floor((tick mod 480) / step), so grids
//   whose beat is not a whole number of steps still have sub-beat indices;
//   swing needs a whole, even number of steps a beat.

import { BAR, BARS, PPQ, STRONG } from './time.js';
import { charOf, DYN } from './characters.js';
import { SEQ_DYN } from './patterns.js';
import { rng, xorSeed, SEED_XOR } from './rng.js';
import { clamp, round } from './math.js';
import { stableSortBy } from './helpers.js';

const height = (r) => r.k + 4 * r.oct;

function lastInBar(recs, bar) {
  for (let i = recs.length - 1; i >= 0; i--) if (recs[i].bar === bar) return recs[i];
  return undefined;
}

function applyPhraseLaws(recs) {
  for (let i = 2; i < recs.length; i++) {
    const a = height(recs[i - 2]);
    const b = height(recs[i - 1]);
    const c = height(recs[i]);
    if (Math.abs(c - b) >= 4 && Math.abs(b - a) >= 4) recs[i].oct = recs[i - 1].oct;
  }
  for (const bar of [3, 7]) {
    const r = lastInBar(recs, bar);
    if (r) {
      r.resolve = true;
      r.pass = 0;
      r.ghost = false;
    }
  }
  for (const r of recs) if (r.st >= STRONG) r.pass = 0;
}

function applyAnticipations(g, recs, spb) {
  const p = g.hook ? 0 : g.ant * (0.45 + 0.55 * g.surprise) * (g.simple ? 0.5 : 1);
  if (!(p > 0)) return;
  const ra = rng(xorSeed(g.evoSeed, SEED_XOR.anticipation));
  // The record of each step (the later one where two share a step): the
  // records are in step order, so it is found by halving.
  if (!recs.every((r) => Number.isFinite(r.gs))) {
    const at = [];
    for (const r of recs) at[r.gs] = r;
    return anticipate(recs, (s) => at[s], spb, p, ra);
  }
  return anticipate(recs, (s) => {
    let lo = 0;
    let hi = recs.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (recs[mid].gs <= s) lo = mid + 1;
      else hi = mid;
    }
    return lo > 0 && recs[lo - 1].gs === s ? recs[lo - 1] : undefined;
  }, spb, p, ra);
}

function anticipate(recs, byStep, spb, p, ra) {
  for (const bar of [0, 1, 2, 4, 5, 6]) {
    const last = byStep(bar * spb + spb - 1);
    if (!last || last.ghost || last.dropped) continue;
    if (ra() < p) {
      last.ant = true;
      last.pass = 0;
      last.resolve = false;
      const down = byStep((bar + 1) * spb);
      if (down && ra() < 0.55) down.dropped = true;
    }
  }
}

/**
 * A copy of a step record with every field the laws read or set, in one
 * order: records of one shape keep the loop below fast (records that grew
 * fields as the laws marked them made it several times slower).
 */
function ownRecord(r) {
  return {
    gs: r.gs, bar: r.bar, local: r.local, st: r.st, k: r.k, oct: r.oct, vel: r.vel, ghost: r.ghost, pass: r.pass,
    fill: r.fill, tri: r.tri, resolve: r.resolve, ant: r.ant, dropped: r.dropped, peak: r.peak,
  };
}

/** Importance of an event when the note cap must drop some. */
export function importance(e) {
  return (e.local === 0 ? 100 : 0) + (e.resolve ? 100 : 0) + (e.ant ? 20 : 0) + 10 * e.st + e.vel / 40
    - (e.fill ? 8 : 0) - (e.ghost ? 6 : 0);
}

/** Keeps the maxNotes most important events (ties: the earlier goes first), in their order. */
export function capNotes(events, maxNotes) {
  if (!(maxNotes >= 1) || events.length <= maxNotes) return events;
  const ranked = stableSortBy(events.map((e, i) => ({ e, i })), (x) => importance(x.e));
  const drop = new Set(ranked.slice(0, events.length - maxNotes).map((x) => x.i));
  return events.filter((_, i) => !drop.has(i));
}

/** Step records -> events, through the finishing laws. */
export function finish(g, raw) {
  // Own copies, in step order: the caller's records stay as they were.
  return finishOwn(g, stableSortBy(raw, (r) => r.gs).map(ownRecord));
}

/**
 * finish over records the laws may change in place: made for this call
 * alone, with every field ownRecord writes, in its order (as seqRaw makes
 * them). Records out of step order are put in order first. With vl the
 * events carry the voice-leading mark (vl 1) as their last field.
 */
export function finishOwn(g, own, vl = false) {
  const stepT = g.stepT;
  const spb = BAR / stepT;
  const total = BARS * spb;
  const human = g.human;
  const energy = g.energy;
  const C = charOf(g.char);
  const dyn = g.sq ? SEQ_DYN : DYN;
  const accent = Array.isArray(g.accent) ? g.accent : [0];
  const hk = g.hook && g.hk && typeof g.hk === 'object' ? g.hk : null;
  const lenCap = hk && Array.isArray(hk.rhy) ? 8 : 4;
  const legato = g.legato;
  const beatSteps = PPQ / stepT;
  const swingOn = Number.isInteger(beatSteps) && beatSteps % 2 === 0;
  const lim = Math.floor(stepT * 0.35);

  let inOrder = true;
  for (let i = 1; i < own.length && inOrder; i++) if (!(own[i - 1].gs <= own[i].gs)) inOrder = false;
  const recs = inOrder ? own : stableSortBy(own, (r) => r.gs);
  applyPhraseLaws(recs);
  applyAnticipations(g, recs, spb);
  let kept = recs;
  for (const rec of recs) {
    if (rec.dropped) {
      kept = recs.filter((r) => !r.dropped);
      break;
    }
  }

  const r = rng(g.humSeed);
  // Read once: the draws between them are calls the engine cannot see through.
  const plainCell = !g.sq;
  const swing = g.swing;
  const push = C.push;
  const dynScale = 0.6 + 0.6 * energy;
  let drift = 0;
  // One event a record: the list is made at its length.
  const events = new Array(kept.length);
  for (let i = 0; i < kept.length; i++) {
    const rec = kept[i];
    const gap = (i + 1 < kept.length ? kept[i + 1].gs : total) - rec.gs;
    const local = rec.local;
    const sub = Math.floor(((local * stepT) % PPQ) / stepT);

    let dur = legato > 1 ? Math.min(gap * legato, gap + 2) * stepT : Math.min(gap, lenCap) * legato * stepT;
    dur *= 1 + (r() - 0.5) * human * 0.4;
    if (rec.ghost) dur *= 0.6;
    if (rec.ant) dur = Math.max(dur, gap * stepT * 0.9);
    if (hk) {
      if (i === kept.length - 1 && hk.end !== 'loop') dur = Math.max(dur, Math.min(gap * stepT, BAR / 2));
      if (rec.peak) dur = Math.max(dur, Math.min(gap * stepT, PPQ));
    }
    dur = Math.max(30, round(dur));

    let vel = rec.vel + (accent.includes(sub) ? 9 : 0) + (local === 0 ? 5 : 0) + dyn[rec.bar] * dynScale
      + (rec.ant ? 8 : 0) + (r() - 0.5) * 2 * human * 9;
    if (plainCell && rec.bar === 6) vel += (local / spb) * 6;
    if (rec.ghost) vel = 30 + r() * 12;
    vel = clamp(round(vel), 20, 127);
    if (hk && rec.peak) vel = Math.min(127, vel + 10);

    drift = drift * 0.82 + (r() - 0.5) * 2 * human * 6;
    let off = drift + push * (0.4 + 0.6 * human);
    if (swingOn && sub % 2 === 1) off += swing * stepT * (0.7 + 0.3 * human);
    off = round(clamp(off, -lim, lim));
    if (local === 0) off = clamp(off, 0, 3);

    const t = rec.gs * stepT;
    // A voice-led idea's events are made with their mark: added later, it cost a store of its own per event.
    const e = vl
      ? {
        t, off, dur, k: rec.k, oct: rec.oct, vel,
        ghost: !!rec.ghost, pass: rec.pass || 0, resolve: !!rec.resolve, ant: !!rec.ant,
        bar: rec.bar, fill: !!rec.fill, st: rec.st, local, tri: rec.tri, fix: undefined, vl: 1,
      }
      : {
        t, off, dur, k: rec.k, oct: rec.oct, vel,
        ghost: !!rec.ghost, pass: rec.pass || 0, resolve: !!rec.resolve, ant: !!rec.ant,
        bar: rec.bar, fill: !!rec.fill, st: rec.st, local, tri: rec.tri, fix: undefined,
      };
    events[i] = e;
  }
  return g.maxNotes !== undefined ? capNotes(events, g.maxNotes) : events;
}
