// Takes: four new versions of an arp-pattern card (Tight, Flowing,
// Syncopated, Expressive), with intent locks that keep the parts of the
// source idea the user likes. A take is always a new card; the source idea
// is never changed.
//
// Developer notes on draw order (fixed: takes of a seed depend on it):
// - Every draw comes from rng(seed), in the order the take's steps are
//   listed below: Tight draws only its new order; Flowing its order;
//   Syncopated its rhythm, then its accent scheme; Expressive its order.
// - A new order is drawn among the Character's orders that qualify (the
//   tiers asked for, fit the range, fit a phased cell, differ from the
//   current one); when none of them qualifies, among the library's.
// - A take whose locks are still broken after three rounds of putting parts
//   back is not offered: a lock is a promise, not a preference.

import { BAR } from './time.js';
import { rng, pick, takeSeed } from './rng.js';
import { clamp, round } from './math.js';
import { isObj } from './helpers.js';
import { SEQ_PATS, SEQ_CHAR, SEQ_LEAVE1, patOf, patFits, maskTableFor } from './patterns.js';
import { seqMask, seqNotes, seqVel } from './seqCell.js';
import { seqSteps } from './seqRaw.js';
import { normaliseGenome } from './mend.js';
import { render } from './render.js';
import { gravMapOf } from './gravMap.js';
import { isMix, mixPart, mixBal } from './mixLayer.js';
import { mkMix } from './mix.js';

export const TAKE_IDS = Object.freeze(['tight', 'flow', 'sync', 'expr']);
export const TAKE_N = Object.freeze({ tight: 'Tight', flow: 'Flowing', sync: 'Syncopated', expr: 'Expressive' });
export const TAKE_D = Object.freeze({
  tight: 'on the grid, plainer notes, even accents',
  flow: 'long, smooth lines that ring into each other',
  sync: 'pushes and off-beats that dance around the beat',
  expr: 'more human, wider and more alive',
});

export const LOCK_IDS = Object.freeze(['h', 'g', 'a', 'v', 'r']);
export const LOCK_N = Object.freeze({ h: 'Harmony', g: 'Groove', a: 'Accents', v: 'Voicing', r: 'Range' });

/** Harmony variations and groove variations of an arp pattern. */
export const TK_H = Object.freeze(['lift', 'top', 'octave', 'turn', 'answer']);
export const TK_G = Object.freeze(['breath', 'riff']);

/** The genome fields each lock puts back from the source idea. */
export const TK_FIELDS = Object.freeze({
  g: Object.freeze(['stepT', 'L', 'phase', 'hits', 'ghost', 'swing', 'ant', 'feel', 'human', 'humSeed', 'evoSeed', 'maxNotes', 'simple']),
  h: Object.freeze(['ks', 'oct', 'shape', 'range']),
  a: Object.freeze(['vel', 'accent', 'human']),
  v: Object.freeze(['vl']),
  r: Object.freeze(['range', 'ks', 'oct']),
});

const TIGHT_MASKS = ['push', 'off', 'tres2', 'ghost', 'gallop', 'gate', 'pairs', 'run', 'answer', 'lead', 'sparse', 'pickup', 'after1', 'offbeat', 'twofour'];
const FLOW_PATS = ['updown', 'updown8', 'arch', 'ripple', 'fold', 'ballad', 'roll'];
const SYNC_MASKS = {
  16: ['push', 'off', 'tres', 'tres8', 'offbeat', 'answer', 'pairs', 'tres2'],
  8: ['tres', 'push', 'skip'],
  12: ['lilt', 'swing', 'sparse'],
  24: ['lilt', 'gate'],
};

const copy = (x) => (x === undefined ? undefined : JSON.parse(JSON.stringify(x)));
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const lockOn = (lock, id) => isObj(lock) && (lock[id] === 1 || lock[id] === true);

/** Whether a card offers takes: an arp pattern, not a chord rhythm, not a stored hook. */
export function takeAble(g) {
  return isObj(g) && isObj(g.sq) && g.kind !== 'rhythm' && !g.hook;
}

/** The name without a trailing " · " and take label. */
export function takeBase(name) {
  const text = typeof name === 'string' ? name : '';
  for (const id of TAKE_IDS) {
    const suffix = ` · ${TAKE_N[id]}`;
    if (text.endsWith(suffix)) return text.slice(0, -suffix.length);
  }
  return text;
}

const spbOf = (g) => BAR / g.stepT;
const hasVary = (g, v) => g.sq.vary.includes(v);

function dropVary(g, ...names) {
  g.sq.vary = g.sq.vary.filter((v) => !names.includes(v));
  if (names.includes('riff')) delete g.sq.alt;
}

function addVary(g, v) {
  if (!hasVary(g, v)) g.sq.vary = [...g.sq.vary, v];
}

/** Changes the cell's rhythm to mask m. */
function setMask(g, m) {
  const mm = seqMask(g, m);
  g.hits = mm.hits;
  g.ghost = mm.ghost;
  if (!SEQ_LEAVE1.includes(m)) g.hits[0] = true;
  if (g.hits.filter(Boolean).length < 2) {
    g.hits[0] = true;
    g.hits[Math.floor(g.L / 2)] = true;
  }
  g.sq.mask = m;
  if (g.sq.alt === m) dropVary(g, 'riff');
  delete g.maxNotes;
}

/** Draws a new note order of the given tiers (and keys, when listed); none when nothing qualifies. */
function newOrder(g, tiers, r, keys) {
  const ok = (p) => p && tiers.includes(p.tier) && (!keys || keys.includes(p.key)) && patFits(p, g.range)
    && (!g.phase || p.order.length === g.L || p.order.length === 3) && p.key !== g.sq.pat;
  const own = (SEQ_CHAR[g.char] || []).map(patOf).filter(ok);
  const list = own.length ? own : SEQ_PATS.filter(ok);
  if (!list.length) return false;
  g.sq.pat = pick(list, r).key;
  if (g.sq.pat === 'pulse') addVary(g, 'top');
  return true;
}

const maskOnGrid = (g, m) => {
  const table = maskTableFor(spbOf(g));
  return !!table && Object.prototype.hasOwnProperty.call(table, m);
};

function changeMaskTo(g, m) {
  if (m !== g.sq.mask) setMask(g, m);
}

function noGhosts(g) {
  g.ghost = g.ghost.map(() => false);
}

const playSteps = (g) => seqSteps(g);

/** The notes follow the rhythm: the source's notes while nothing they depend on moved, else laid anew. */
function followNotes(g, src) {
  const keep = g.sq.pat === src.sq.pat && g.sq.base === src.sq.base && g.range === src.range && g.L === src.L
    && same(g.hits, src.hits);
  if (keep) {
    g.ks = src.ks.slice();
    g.oct = src.oct.slice();
    g.shape = src.shape;
  } else {
    const notes = seqNotes(g, g.sq.pat, g.sq.base);
    g.ks = notes.ks;
    g.oct = notes.oct;
    g.shape = g.sq.pat;
  }
}

function dropIdleRiff(g) {
  if (!hasVary(g, 'riff') || typeof g.sq.alt !== 'string') return;
  const plain = { ...g, sq: { ...g.sq, vary: g.sq.vary.filter((v) => v !== 'riff') } };
  if (same(playSteps(g), playSteps(plain))) dropVary(g, 'riff');
}

/** The take's own changes to a copy of the source idea; returns whether new velocities are due. */
function shape(g, id, free, r) {
  const { H, G, A, V, R, HU } = free;
  const spb = spbOf(g);
  let newVel = false;
  if (id === 'tight') {
    if (G) {
      g.swing *= 0.3;
      g.ant = 0;
      dropVary(g, 'breath', 'riff');
      if (spb === 16 && !g.phase && TIGHT_MASKS.includes(g.sq.mask)) changeMaskTo(g, g.energy > 0.6 ? 'full' : 'eighths');
      noGhosts(g);
    }
    if (A) {
      g.sq.acc = 'beat';
      g.accent = [0];
      newVel = true;
    }
    if (HU) g.human *= 0.4;
    if (H) {
      newOrder(g, [0], r);
      dropVary(g, 'turn', 'octave');
    }
    g.legato = Math.max(0.3, 0.7 * g.legato);
  } else if (id === 'flow') {
    if (H) {
      newOrder(g, [0, 1, 2], r, FLOW_PATS);
      dropVary(g, 'turn');
    }
    if (G) {
      g.ant *= 0.5;
      dropVary(g, 'riff');
      if (!g.phase) {
        let want = 'full';
        if (spb === 16 && g.energy < 0.45) want = 'eighths';
        else if (spb === 16) want = 'full';
        else if (maskOnGrid(g, 'lilt') && g.feel === 'shuffle') want = 'lilt';
        changeMaskTo(g, want);
      }
      noGhosts(g);
    }
    if (A) {
      g.sq.acc = 'soft';
      g.accent = [];
      newVel = true;
    }
    if (V) g.vl = 1;
    g.legato = Math.min(1.6, Math.max(1.05, 1.45 * g.legato));
  } else if (id === 'sync') {
    if (G) {
      if (!g.phase) {
        const options = (SYNC_MASKS[spb] || []).filter((m) => maskOnGrid(g, m) && m !== g.sq.mask && m !== g.sq.alt);
        if (options.length) changeMaskTo(g, pick(options, r));
      }
      g.ant = Math.min(0.6, g.ant + 0.3);
    }
    if (A) {
      const schemes = ['off', '332'].filter((s) => (s !== '332' || spb === 16) && s !== g.sq.acc);
      g.sq.acc = schemes.length ? pick(schemes, r) : 'off';
      g.accent = [];
      newVel = true;
    }
    g.legato = Math.max(0.3, 0.85 * g.legato);
  } else {
    if (HU) g.human = Math.min(1, g.human + 0.35);
    if (H) {
      if (!newOrder(g, [2], r)) newOrder(g, [1], r);
      addVary(g, 'lift');
      addVary(g, 'turn');
    }
    if (H && R && g.range < 3) g.range += 1;
    if (G) {
      addVary(g, 'breath');
      g.ant = Math.min(0.6, g.ant + 0.15);
    }
    if (A) {
      if (g.sq.acc !== 'cycle') g.sq.acc = 'beat';
      g.accent = [0];
      newVel = true;
    }
    g.legato = Math.min(1.6, 1.1 * g.legato);
  }
  return newVel;
}

function finishTake(g, src, id, newVel) {
  followNotes(g, src);
  if (newVel) {
    g.vel = seqVel(g);
    if (id === 'expr') g.vel = g.vel.map((v) => round(clamp(80 + (v - 80) * 1.35, 40, 124)));
  } else if (g.sq.acc === 'cycle' && !same(g.hits, src.hits)) {
    g.vel = seqVel(g);
  }
  dropIdleRiff(g);
}

const plainEvents = (g) => {
  const plain = { ...g };
  delete plain.fx;
  return render(plain);
};

const varyOf = (g, names) => names.filter((v) => hasVary(g, v));

/** The locks the take breaks, judged on both ideas rendered without FX. */
export function brokenLocks(src, take, lock) {
  const a = plainEvents(src);
  const b = plainEvents(take);
  const onsets = (ev) => ev.map((e) => e.t + e.off);
  const broken = [];
  const G = lockOn(lock, 'g');
  if (G && !same(onsets(a), onsets(b))) broken.push('g');
  if (lockOn(lock, 'h')) {
    const tones = (ev) => ev.map((e) => [e.k, e.oct]);
    if (src.sq.pat !== take.sq.pat || src.sq.base !== take.sq.base || !same(varyOf(src, TK_H), varyOf(take, TK_H))
      || (G && !same(tones(a), tones(b)))) broken.push('h');
  }
  if (lockOn(lock, 'a')) {
    const vels = (ev) => ev.map((e) => e.vel);
    if (src.sq.acc !== take.sq.acc || !same(src.accent, take.accent) || (G && !same(vels(a), vels(b)))) broken.push('a');
  }
  if (lockOn(lock, 'v') && !!src.vl !== !!take.vl) broken.push('v');
  if (lockOn(lock, 'r') && src.range !== take.range) broken.push('r');
  return broken;
}

function restoreVary(g, src, names) {
  const keep = g.sq.vary.filter((v) => !names.includes(v));
  g.sq.vary = [...keep, ...src.sq.vary.filter((v) => names.includes(v))];
}

function restore(g, src, id) {
  for (const key of TK_FIELDS[id]) {
    if (src[key] === undefined) delete g[key];
    else g[key] = copy(src[key]);
  }
  if (id === 'g') {
    g.sq.mask = src.sq.mask;
    if (src.sq.alt === undefined) delete g.sq.alt;
    else g.sq.alt = src.sq.alt;
    restoreVary(g, src, TK_G);
  } else if (id === 'h') {
    g.sq.pat = src.sq.pat;
    g.sq.base = src.sq.base;
    restoreVary(g, src, TK_H);
  } else if (id === 'a') {
    g.sq.acc = src.sq.acc;
  }
}

/**
 * Puts back every part a lock promised to keep, at most three rounds; then
 * the take, or null when a lock is still broken.
 */
export function checkLocks(src, take, lock) {
  const g = take;
  for (let round3 = 0; round3 < 3; round3++) {
    const broken = brokenLocks(src, g, lock);
    if (!broken.length) return g;
    for (const id of broken) restore(g, src, id);
    followNotes(g, src);
  }
  return brokenLocks(src, g, lock).length ? null : g;
}

/** One take of the idea, or null (not takeable, not a take, all five locks on, or a lock it cannot keep). */
export function makeTake(g0, id, lock, seed) {
  if (!takeAble(g0) || !TAKE_IDS.includes(id)) return null;
  if (LOCK_IDS.every((l) => lockOn(lock, l))) return null;
  const card = normaliseGenome(g0);
  if (!card) return null;
  if (isMix(card)) {
    const arp = mixPart(card, 'a');
    if (!arp) return null;
    const t = makeTake({ ...arp, name: card.name }, id, lock, seed);
    return t ? mkMix(t, card.c, mixBal(card), { take: id }) : null;
  }
  const src = copy(card);
  delete src.ed;
  if (!takeAble(src)) return null;
  const g = copy(src);
  const free = {};
  for (const l of LOCK_IDS) free[l.toUpperCase()] = !lockOn(lock, l);
  free.HU = free.G && free.A;
  const newVel = shape(g, id, free, rng(seed));
  finishTake(g, src, id, newVel);
  // Gravity moves onsets by loudness: with the Groove locked the take lands
  // where the source did, so it plays by the source's map.
  const map = (src.pf === 'gravity' || src.pf === 'all') && lockOn(lock, 'g') ? gravMapOf(src) : null;
  if (map) g.gravMap = map;
  else delete g.gravMap;
  if (!checkLocks(src, g, lock)) return null;
  g.origin = 'take';
  g.take = id;
  g.name = `${takeBase(src.name)} · ${TAKE_N[id]}`;
  return g;
}

/** What an idea plays for telling takes apart: its events without FX, its voicing switch and range. */
function signature(g) {
  const rows = plainEvents(g).map((e) => [e.t + e.off, e.dur, e.k, e.oct, e.vel]);
  return JSON.stringify([rows, !!g.vl, g.range]);
}

/** The four takes, in order; a take that always comes out the same as the source or an earlier take is left out. */
export function makeTakes(g, lock, seed) {
  if (!takeAble(g)) return [];
  const src = normaliseGenome(g);
  if (!src) return [];
  const seen = new Set([signature(src)]);
  const out = [];
  TAKE_IDS.forEach((id, i) => {
    for (let k = 0; k <= 5; k++) {
      const t = makeTake(src, id, lock, takeSeed(seed, k, i));
      if (!t) continue;
      const sig = signature(t);
      if (seen.has(sig)) continue;
      seen.add(sig);
      out.push(t);
      return;
    }
  });
  return out;
}
