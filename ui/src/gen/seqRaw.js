// Renders an arp pattern's cell over the 8 bars, with its variations, into
// step records for the finishing laws.
//
// Developer notes (fixed: stored ideas depend on them):
// - A phased cell takes its position from the step within the bar, an
//   unphased one from the step over the whole idea; at normal speed the cell
//   divides the bar and both agree.
// - The riff's rhythm is the mask of the idea's own grid, read at the step's
//   position within that mask; in its half it replaces the cell's rhythm.
// - The only draws are the breath's thinning (one per playing step past its
//   point in bar 8) and, from their own source, the Colour passing steps.
// - A flipped (answering) step plays the tone of the next hit of the cell
//   (cyclic); a flipped rest, which already shows the next hit's tone, plays
//   the one after it, so the whole bar starts the order one note later.
// - The turn counts the notes it has played in its bar. The top note's lift
//   and the turn apply inside a stream; flips, ghosts, the octave variation's
//   lift and the octave answer do not.
// - Colour compares heights as k + n * oct with n = 3 * range.

import { BAR, BARS, PPQ, strength } from './time.js';
import { rng, xorSeed, SEED_XOR } from './rng.js';
import { patOf } from './patterns.js';
import { maskText } from './seqCell.js';

/** The cell positions that hold a hit. */
function hitList(g) {
  const out = [];
  for (let i = 0; i < g.L; i++) if (g.hits[i]) out.push(i);
  return out;
}

function newRecord() {
  return {
    gs: 0, bar: 0, local: 0, st: 0, k: 0, oct: 0, vel: 0, ghost: false,
    pass: 0, fill: false, tri: true, resolve: undefined, ant: undefined, dropped: undefined, peak: undefined,
  };
}

// Step strengths by step length, each list filled as its steps are first
// met (a few step lengths ever occur; odd ones are not kept).
const strengthLists = new Map();

function strengthsOf(stepT) {
  let list = strengthLists.get(stepT);
  if (list === undefined) {
    list = [];
    if (strengthLists.size < 16) strengthLists.set(stepT, list);
  }
  return list;
}

/** Step records of an arp pattern over 8 bars. */
export function seqRaw(g) {
  return seqWalk(g, false);
}

/** The steps (over the whole idea) an arp pattern plays, in order: seqRaw's gs, without the records. */
export function seqSteps(g) {
  return seqWalk(g, true);
}

// Records lent by seqLent, and the list they are lent in: rendering makes
// and drops thousands of them a fill.
const lentPool = [];
const lentList = [];
let lentHeld = false;

/**
 * fn(seqRaw's records of g), the records lent for the call alone: fn may
 * change them but must keep none (nor the list) once it returns.
 */
export function seqLent(g, fn) {
  if (lentHeld) return fn(seqWalk(g, false));
  lentHeld = true;
  try {
    return fn(seqWalk(g, false, lentPool));
  } finally {
    lentHeld = false;
  }
}

/**
 * Walks the pattern's 8 bars: the step records, or with onlySteps the played
 * steps alone. Records carry every field the finishing laws read or set, in
 * their order, so the laws can work on them without copying each one.
 */
function seqWalk(g, onlySteps, pool = null) {
  const stepT = g.stepT;
  const spb = BAR / stepT;
  const L = g.L;
  const n = 3 * g.range;
  const sq = g.sq;
  const order = (patOf(sq.pat) || patOf(g.shape) || patOf('up')).order;
  const base = sq.base;
  const vary = Array.isArray(sq.vary) ? sq.vary : [];
  const hits = hitList(g);
  const ks = g.ks;
  const octs = g.oct;
  const idxAt = (pos) => ks[pos] + 3 * octs[pos];

  let hiK = 0;
  if (hits.length) {
    hiK = -Infinity;
    for (const q of hits) {
      hiK = Math.max(hiK, idxAt(q));
    }
  }

  const nextHit = (pos) => {
    for (const q of hits) if (q > pos) return q;
    return hits[0];
  };
  const flipIndex = (pos) => {
    if (!hits.length) return idxAt(pos);
    let q = nextHit(pos);
    if (!g.hits[pos]) q = nextHit(q);
    return idxAt(q);
  };

  const riff = typeof sq.alt === 'string' && vary.includes('riff') ? maskText(g, sq.alt) : null;
  const stream = g.feel === 'mix' && !g.simple;
  const c4 = !!sq.c4;
  const tri = c4 ? 2 : true;
  const w = !!sq.w;
  const quarter = spb * 0.75;
  const half = spb / 2;
  const r = rng(g.evoSeed);
  const vLift = vary.includes('lift');
  const vTop = vary.includes('top');
  const vTurn = vary.includes('turn');
  const vOctave = vary.includes('octave');
  const vBreath = vary.includes('breath');
  const vAnswer = vary.includes('answer');
  const phase = g.phase;
  const gHits = g.hits;
  const gVel = g.vel;
  const gGhost = g.ghost;
  // A step's strength depends on its place in the bar alone.
  const stAt = strengthsOf(stepT);

  const out = pool ? lentList : [];
  let count = 0;
  for (let bar = 0; bar < BARS; bar++) {
    const shift = vLift && (bar === 4 || bar === 5) ? 1 : 0;
    const topBar = vTop && (bar === 2 || bar === 3 || bar === 6);
    const endBar = bar === 3 || bar === 7;
    const turnBar = vTurn && endBar;
    const octBar = vOctave && endBar;
    const breath = vBreath && bar === 7;
    const answerBar = bar % 2 === 1;
    const flip = vAnswer && answerBar;
    const inStreamBar = stream && bar >= 6;
    let turnJ = 0;
    for (let local = 0; local < spb; local++) {
      const gs = bar * spb + local;
      const pos = phase ? local % L : gs % L;
      const inRiff = !!riff && answerBar && local >= half;
      let plays;
      if (inStreamBar) plays = true;
      else if (inRiff) {
        const rp = phase ? local % riff.length : gs % riff.length;
        plays = riff[rp] !== '.';
      } else plays = !!gHits[pos];
      if (!plays) continue;
      if (breath && local >= quarter && r() < 0.6) continue;
      if (onlySteps) {
        out[count++] = gs;
        continue;
      }

      let idx = inStreamBar ? order[local % order.length] + base : flip ? flipIndex(pos) : idxAt(pos);
      const inTurn = turnBar && local >= quarter;
      if (inTurn) idx = hiK - turnJ++;
      if (topBar && idx === hiK) idx += 1;
      idx += shift;
      if (octBar && !inTurn && !inStreamBar && local >= quarter) idx += 3;
      // The tone and octave, the tone brought into 0..n-1 by whole triads.
      let k = Math.max(0, idx);
      let o = 0;
      while (k >= n) {
        k -= 3;
        o += 1;
      }
      const beat = Math.floor((local * stepT) / PPQ);
      if (w && !inStreamBar && (beat === 1 || beat === 3) && k + 3 <= n) {
        k += 3;
        while (k >= n) {
          k -= 3;
          o += 1;
        }
      }

      const vel = inStreamBar && !gHits[pos] ? gVel[pos] - 8 : gVel[pos];
      const ghost = !inStreamBar && !inRiff && !!gGhost[pos];
      let st = stAt[local];
      if (st === undefined) stAt[local] = st = strength(local, stepT);
      if (pool) {
        if (pool.length <= count) pool.push(newRecord());
        const rec = pool[count];
        rec.gs = gs;
        rec.bar = bar;
        rec.local = local;
        rec.st = st;
        rec.k = k;
        rec.oct = o;
        rec.vel = vel;
        rec.ghost = ghost;
        rec.pass = 0;
        rec.fill = false;
        rec.tri = tri;
        rec.resolve = undefined;
        rec.ant = undefined;
        rec.dropped = undefined;
        rec.peak = undefined;
        out[count++] = rec;
      } else {
        out[count++] = {
          gs, bar, local, st, k, oct: o, vel, ghost,
          pass: 0, fill: false, tri, resolve: undefined, ant: undefined, dropped: undefined, peak: undefined,
        };
      }
    }
  }
  // The lent list keeps its room between renders; it holds only this render's records.
  if (out.length !== count) out.length = count;
  if (onlySteps) return out;

  if (sq.col > 0) {
    const rc = rng(xorSeed(g.evoSeed, SEED_XOR.colour));
    for (let i = 0; i + 1 < out.length; i++) {
      const rec = out[i];
      if (rec.st > 0.5 || rec.ghost || rec.local === 0) continue;
      const next = out[i + 1];
      const a = rec.k + n * rec.oct;
      const b = next.k + n * next.oct;
      if (a === b || next.gs - rec.gs > 4) continue;
      if (rc() < sq.col * 0.55) rec.pass = b > a ? 1 : -1;
    }
  }
  return out;
}
