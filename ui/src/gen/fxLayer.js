// The FX layer: stutters, ghost repeats, echo throws, risers and drops, the
// lift, the breakdown and Mutate passes, laid over an idea's finished events.
// Every added note copies a tone the idea already plays, so it stays in key.
//
// Developer notes on draw order (fixed: stored ideas depend on it):
// - Each effect has its own source, so switching one off leaves the draws of
//   the others where they were: lift rng(s), stutter, ghosts, echo and riser
//   rng(s XOR their constant), s = the record's seed (1 when 0); a Mutate pass
//   draws from rng(its own seed, 1 when 0).
// - A condition written before a draw is tested first; the draw is made only
//   when it holds. The echo draw is made for each of bars 2, 4, 6 and 8 before
//   the bar's last hit is looked for; the roll's 8-or-6 draw only off triplet grids.
// - "Next" of a hit is the next hit's tick (15360 for the last) as the step
//   began: hits a step adds do not move the others' next.
// - Mutate: the chord-tone move draws its direction once per hit. A fixed hit
//   whose draw falls in a pitch case, and a repeat whose next hit is too
//   close, fall through to the next case that applies (the velocity move
//   applies always), with the same draw.
// - Lift: the octave move (draw only in bars 5-6, on a beat, not fixed), then
//   the soft repeat (draw for hits of bars 5-8 with two steps of room).
// - Ghost repeats clear the copy's anticipation and resolve; echoes keep them.
// - A stutter that cannot fit two notes of 55 ticks in its slot plays its hit unchanged.

import { BAR, LOOP, PPQ } from './time.js';
import { rng, u32, xorSeed, SEED_XOR } from './rng.js';
import { clamp, round } from './math.js';
import { stableSortByT } from './helpers.js';
import { sortOwnEvents } from './events.js';

const HALF_BAR = BAR / 2;

/**
 * A copy of an event. Every copy has the one field order of the events the
 * finishing laws and the chord-rhythm player make, all fields written at
 * once (tri and fix undefined where the event has none), so the code reading
 * events downstream sees one record shape (mixed shapes, and fields added
 * after the record was made, made that code several times slower).
 */
function copy(e) {
  // The note editor's source label travels with every copy; plain renders carry none.
  if (e.src !== undefined) {
    const c = {
      t: e.t, off: e.off, dur: e.dur, k: e.k, oct: e.oct, vel: e.vel, ghost: e.ghost, pass: e.pass,
      resolve: e.resolve, ant: e.ant, bar: e.bar, fill: e.fill, st: e.st, local: e.local, tri: e.tri, fix: e.fix,
    };
    c.src = e.src;
    return c;
  }
  // A voice-led event's copy is made with its mark, in the shape the
  // finishing laws give such events: marked later, each copy took a store
  // and a shape of its own.
  if (e.vl === 1) {
    return {
      t: e.t, off: e.off, dur: e.dur, k: e.k, oct: e.oct, vel: e.vel, ghost: e.ghost, pass: e.pass,
      resolve: e.resolve, ant: e.ant, bar: e.bar, fill: e.fill, st: e.st, local: e.local, tri: e.tri, fix: e.fix, vl: 1,
    };
  }
  return {
    t: e.t, off: e.off, dur: e.dur, k: e.k, oct: e.oct, vel: e.vel, ghost: e.ghost, pass: e.pass,
    resolve: e.resolve, ant: e.ant, bar: e.bar, fill: e.fill, st: e.st, local: e.local, tri: e.tri, fix: e.fix,
  };
}

/** A copy of an event moved to tick t, its bar and step in the bar recomputed. */
function moved(e, t, step) {
  const c = copy(e);
  c.t = t;
  c.bar = Math.floor(t / BAR);
  c.local = round((t % BAR) / step);
  return c;
}

// The hits of the events, made once and used again by every later FX pass:
// the layer needs them only while it runs, and a fill runs it thousands of times.
const hitPool = [];
let poolHeld = false;

function hitsOf(events, pool) {
  if (pool) return pooledHitsOf(events, pool);
  const hits = [];
  let cur = null;
  for (let i = 0; i < events.length; i++) {
    const e = events[i];
    if (!cur || cur.t !== e.t) {
      cur = { t: e.t, evs: [], count: 1, fixed: false };
      hits.push(cur);
    }
    cur.evs.push(e);
    if (e.fix) cur.fixed = true;
  }
  return hits;
}

/** hitsOf with the hits taken from the pool, in a list made at its length. */
function pooledHitsOf(events, pool) {
  let count = 0;
  for (let i = 0; i < events.length; i++) if (i === 0 || events[i].t !== events[i - 1].t) count++;
  const hits = new Array(count);
  let n = 0;
  for (let i = 0; i < events.length; i++) {
    const e = events[i];
    if (pool.length <= n) pool.push({ t: 0, evs: [], count: 1, fixed: false });
    const cur = pool[n];
    cur.t = e.t;
    // The hit's events are those up to the next tick; a list of that
    // length is kept (shortening a list costs more than a new one).
    let m = i + 1;
    while (m < events.length && events[m].t === e.t) m++;
    if (cur.evs.length !== m - i) cur.evs = new Array(m - i);
    const evs = cur.evs;
    let fixed = false;
    for (let j = i; j < m; j++) {
      evs[j - i] = events[j];
      if (events[j].fix) fixed = true;
    }
    cur.count = 1;
    cur.fixed = fixed;
    hits[n++] = cur;
    i = m - 1;
  }
  return hits;
}

/** Hit i's next tick as the list stands (no step changes its list while it reads it). */
const nextTick = (hits, i) => (i + 1 < hits.length ? hits[i + 1].t : LOOP);

const byTick = (hits) => stableSortByT(hits);

function hit(t, evs, fixed) {
  return { t, evs, count: 1, fixed };
}

function breakdown(hits) {
  const kept = [];
  let lastBar = -1;
  hits.forEach((h, i) => {
    const bar = Math.floor(h.t / BAR);
    if (h.t % HALF_BAR === 0 || i === 0 || bar !== lastBar) kept.push(h);
    lastBar = bar;
  });
  kept.forEach((h, i) => {
    const hold = round(0.95 * Math.min(nextTick(kept, i) - h.t, BAR));
    h.evs = h.evs.map((e) => {
      const c = copy(e);
      c.dur = Math.max(e.dur, hold);
      c.ghost = false;
      c.vel = Math.max(e.vel, 70);
      return c;
    });
  });
  return kept;
}

function mutatePass(hits, seed, step) {
  const r = rng(u32(seed) || 1);
  const out = [];
  hits.forEach((h, i) => {
    out.push(h);
    if (h.t % BAR === 0 || r() > 0.2) return;
    const x = r();
    if (x < 0.2) {
      out.pop();
      return;
    }
    if (x < 0.42) {
      h.count = r() < 0.7 ? 2 : 3;
      return;
    }
    if (x < 0.66 && !h.fixed) {
      const d = r() < 0.5 ? 1 : -1;
      h.evs = h.evs.map((e) => {
        const c = copy(e);
        c.k = Math.max(0, e.k + d);
        c.pass = 0;
        return c;
      });
      return;
    }
    if (x < 0.8 && !h.fixed) {
      h.evs = h.evs.map((e) => {
        const c = copy(e);
        c.oct = e.oct >= 1 ? e.oct - 1 : e.oct + 1;
        return c;
      });
      return;
    }
    if (x < 0.9 && nextTick(hits, i) - h.t >= 2 * step) {
      const t = h.t + step;
      const len = round(0.6 * step);
      out.push(hit(t, h.evs.map((e) => {
        const c = moved(e, t, step);
        c.dur = len;
        c.vel = Math.max(24, e.vel - 12);
        c.ghost = false;
        c.ant = false;
        return c;
      }), h.fixed));
      return;
    }
    const dv = r() < 0.5 ? 14 : -14;
    h.evs = h.evs.map((e) => {
      const c = copy(e);
      c.vel = clamp(e.vel + dv, 24, 127);
      return c;
    });
  });
  return byTick(out);
}

// The passes below walk their lists with plain loops: a fill runs them
// thousands of times, and a function made per hit or per pass was most of
// what they left behind.

function lift(hits, r, step, added) {
  for (let i = 0; i < hits.length; i++) {
    const h = hits[i];
    if (h.t < 4 * BAR) continue;
    if (h.t < 6 * BAR && h.t % PPQ === 0 && !h.fixed && r() < 0.55) {
      const evs = new Array(h.evs.length);
      for (let j = 0; j < evs.length; j++) {
        const e = h.evs[j];
        const c = copy(e);
        c.oct = e.oct + 1;
        evs[j] = c;
      }
      h.evs = evs;
    }
    if (nextTick(hits, i) - h.t >= 2 * step && r() < 0.45) {
      const t = h.t + step;
      const len = round(0.5 * step);
      const evs = new Array(h.evs.length);
      for (let j = 0; j < evs.length; j++) {
        const e = h.evs[j];
        const c = moved(e, t, step);
        c.dur = len;
        c.vel = Math.max(24, round(0.55 * e.vel));
        c.ghost = true;
        c.ant = false;
        evs[j] = c;
      }
      added.push(hit(t, evs, h.fixed));
    }
  }
}

function stutters(hits, amount, r, step) {
  for (let i = 0; i < hits.length; i++) {
    const h = hits[i];
    if (h.count === 1 && nextTick(hits, i) - h.t <= 2 * step && r() < amount * 0.35) h.count = r() < 0.7 ? 2 : 3;
  }
}

function ghosts(hits, amount, r, step, added) {
  for (let i = 0; i < hits.length; i++) {
    const h = hits[i];
    const t = h.t + step;
    if (nextTick(hits, i) - h.t < 2 * step || t % PPQ === 0 || !(r() < amount * 0.6)) continue;
    const len = round(0.5 * step);
    const evs = new Array(h.evs.length);
    for (let j = 0; j < evs.length; j++) {
      const c = moved(h.evs[j], t, step);
      c.dur = len;
      c.vel = 32 + Math.floor(r() * 12);
      c.ghost = true;
      c.ant = false;
      c.resolve = false;
      evs[j] = c;
    }
    added.push(hit(t, evs, h.fixed));
  }
}

function echoes(hits, amount, r, step, spb, added) {
  const d = (spb >= 16 ? 3 : 2) * step;
  for (const bar of [1, 3, 5, 7]) {
    if (!(r() <= amount)) continue;
    let last = -1;
    for (let i = 0; i < hits.length; i++) if (Math.floor(hits[i].t / BAR) === bar) last = i;
    if (last < 0 || hits[last].count > 1) continue;
    const h = hits[last];
    const limit = Math.min((bar + 1) * BAR, nextTick(hits, last)) - 30;
    for (let k = 1; h.t + k * d <= limit; k++) {
      const t = h.t + k * d;
      const f = 0.62 ** k;
      const evs = new Array(h.evs.length);
      for (let j = 0; j < evs.length; j++) {
        const e = h.evs[j];
        const c = moved(e, t, step);
        c.dur = Math.max(30, round(Math.min(e.dur, 0.7 * d)));
        c.vel = Math.max(24, round(e.vel * f));
        c.ghost = false;
        evs[j] = c;
      }
      added.push(hit(t, evs, h.fixed));
    }
  }
}

/** Hits in strictly rising tick order (as hits are kept between the steps). */
function inRisingOrder(hits) {
  for (let i = 0; i < hits.length; i++) {
    if (!Number.isFinite(hits[i].t)) return false;
    if (i > 0 && !(hits[i - 1].t < hits[i].t)) return false;
  }
  return true;
}

const finiteTicks = (hits) => hits.every((h) => Number.isFinite(h.t));

/**
 * The hits with the added ones joined, in order of tick: an added hit joins
 * on a tick no hit nor earlier added hit holds. The list given may be reused.
 */
export function joinAdded(hits, added) {
  if (!added.length) return hits;
  if (!inRisingOrder(hits) || !finiteTicks(added)) return joinAddedPlain(hits, added);
  // In order of tick (equal ticks in the order added), the first added on a
  // tick joins unless a hit is there; every tick is then taken once, so the
  // joined list is the two merged, from the end, in the list itself (a list
  // made for this pass).
  const more = byTick(added);
  const join = [];
  let i = 0;
  let lastT = NaN;
  for (const h of more) {
    if (h.t === lastT) continue;
    lastT = h.t;
    while (i < hits.length && hits[i].t < h.t) i++;
    if (i < hits.length && hits[i].t === h.t) continue;
    join.push(h);
  }
  let a = hits.length - 1;
  let b = join.length - 1;
  for (let j = 0; j <= b; j++) hits.push(null);
  for (let k = hits.length - 1; b >= 0; k--) hits[k] = a >= 0 && hits[a].t > join[b].t ? hits[a--] : join[b--];
  return hits;
}

/** joinAdded for any hits: the joined list sorted. */
export function joinAddedPlain(hits, added) {
  const taken = new Set();
  for (const h of hits) taken.add(h.t);
  const join = [];
  for (const h of added) {
    if (taken.has(h.t)) continue;
    taken.add(h.t);
    join.push(h);
  }
  return byTick(hits.concat(join));
}

function tripletGrid(step) {
  return (BAR / step) % 3 === 0 || step === 160 || step === 80;
}

/** A roll's copy of an event at t: plain, no offset, `len` long. */
function rollNote(e, t, step, len) {
  const c = moved(e, t, step);
  c.off = 0;
  c.dur = len;
  c.ghost = false;
  c.ant = false;
  c.resolve = false;
  return c;
}

/** Replaces the hits of the last beat of `bar` with a roll; rising or falling. */
function roll(hits, bar, rising, r, step) {
  const start = bar * BAR + BAR - PPQ;
  let src = null;
  for (const h of hits) if (h.t < start) src = h;
  if (!src) return hits;
  const n = tripletGrid(step) ? 6 : r() < 0.5 ? 8 : 6;
  const len = round((0.7 * PPQ) / n);
  // A fixed hit rolls all its voices under its loudest; another its top note alone.
  let loud = -Infinity;
  let top = null;
  if (src.fixed) for (const e of src.evs) loud = Math.max(loud, e.vel);
  else {
    top = src.evs[0];
    for (const e of src.evs) if (e.k + 3 * e.oct > top.k + 3 * top.oct) top = e;
  }
  const notes = new Array(n);
  for (let i = 0; i < n; i++) {
    const t = round(start + (i * PPQ) / n);
    const u = i / (n - 1);
    const vel = rising ? round(58 + 52 * u) : round(110 - 50 * u);
    let evs;
    if (src.fixed) {
      evs = new Array(src.evs.length);
      for (let j = 0; j < evs.length; j++) {
        const e = src.evs[j];
        const c = rollNote(e, t, step, len);
        c.vel = clamp(vel + (e.vel - loud), 24, 127);
        evs[j] = c;
      }
    } else {
      const e = rollNote(top, t, step, len);
      e.vel = vel;
      e.pass = 0;
      const q = Math.floor((4 * i) / n);
      if (top.tri) e.k = rising ? top.k + q : top.k + 3 - q;
      else if (rising ? i >= n / 2 : i < n / 2) e.oct = top.oct + 1;
      evs = [e];
    }
    notes[i] = hit(t, evs, src.fixed);
  }
  if (!inRisingOrder(hits)) return byTick(hits.filter((h) => h.t < start || h.t >= start + PPQ).concat(notes));
  // The roll's notes rise through the beat, and no kept hit is inside it:
  // they take the beat's place in the list itself (a list made for this pass).
  let from = 0;
  while (from < hits.length && hits[from].t < start) from++;
  let to = from;
  while (to < hits.length && hits[to].t < start + PPQ) to++;
  hits.splice(from, to - from, ...notes);
  return hits;
}

/** The hits' events with the stutters played out; nothing at or past the loop's end. */
function expand(hits, step) {
  // Made at its most (every stutter played in full) and cut to what is
  // played: one list, where growing it note by note made several.
  let most = 0;
  for (const h of hits) most += h.evs.length * Math.max(1, h.count);
  const out = new Array(most);
  let w = 0;
  for (let i = 0; i < hits.length; i++) {
    const h = hits[i];
    let c = h.count;
    if (c > 1) {
      const slot = Math.min(nextTick(hits, i) - h.t, 2 * step);
      while (c > 1 && slot / c < 55) c--;
      if (c > 1) {
        const len = Math.max(30, round((0.62 * slot) / c));
        for (let j = 0; j < c; j++) {
          const t = round(h.t + (j * slot) / c);
          for (const e of h.evs) {
            if (!((j === 0 ? e.t : t) < LOOP)) continue;
            const n = j === 0 ? copy(e) : moved(e, t, step);
            n.dur = len;
            if (j > 0) {
              n.vel = Math.max(24, e.vel - (6 + 4 * j));
              n.ant = false;
            }
            out[w++] = n;
          }
        }
        continue;
      }
    }
    for (const e of h.evs) if (e.t < LOOP) out[w++] = e;
  }
  out.length = w;
  return out;
}

/**
 * The FX layer over a genome's finished events (the last step of core
 * rendering). g is the genome as rendered (its step after any speed change).
 * A genome without an FX record keeps its events.
 */
export function applyFx(g, events) {
  const fx = g && g.fx;
  if (!fx || typeof fx !== 'object' || !events.length) return events;
  if (poolHeld) return fxPasses(g, fx, events, null);
  poolHeld = true;
  try {
    return fxPasses(g, fx, events, hitPool);
  } finally {
    poolHeld = false;
  }
}

function fxPasses(g, fx, events, pool) {
  const step = g.stepT;
  const spb = BAR / step;
  const s = u32(fx.seed) || 1;
  // Each effect's source is made only when the effect plays: no draws are shared.

  let hits = hitsOf(events, pool);
  if (fx.brk) hits = breakdown(hits);
  if (Array.isArray(fx.mut)) for (const seed of fx.mut) hits = mutatePass(hits, seed, step);

  const added = [];
  if (fx.lift) lift(hits, rng(s), step, added);
  if (fx.st > 0) stutters(hits, fx.st, rng(xorSeed(s, SEED_XOR.fxStutter)), step);
  if (fx.ghost > 0) ghosts(hits, fx.ghost, rng(xorSeed(s, SEED_XOR.fxGhost)), step, added);
  if (fx.echo > 0) echoes(hits, fx.echo, rng(xorSeed(s, SEED_XOR.fxEcho)), step, spb, added);
  hits = joinAdded(hits, added);

  const riser = fx.fill2 || fx.fill === 'up' || fx.fill === 'drop';
  const rRiser = riser ? rng(xorSeed(s, SEED_XOR.fxRiser)) : null;
  if (fx.fill2) hits = roll(hits, 3, true, rRiser, step);
  if (fx.fill === 'up' || fx.fill === 'drop') hits = roll(hits, 7, fx.fill === 'up', rRiser, step);

  const out = expand(hits, step);
  return sortOwnEvents(out);
}
