// New arp ideas: the builder (makeSeq.js) wrapped by its layers. The new-idea
// defaults layer changes only ideas made with Feel on Auto and no music style:
// arp parts in real songs mostly run in eighths, play about 5 notes a bar in a
// small span and are built from 2-note figures, so Auto leans that way, and in
// the instrument edition it fits the density to the song heard on the side
// chain. The player-feel layer around it gives the idea the page's feel.
//
// Developer notes on draw order (fixed: new ideas of a seed depend on it):
// - The defaults layer draws from rng(seed XOR 0x6D2B79F5); the builder uses
//   the seed itself, so its draws are those of an ordinary idea.
// - Layer draws, in order: the eighths chance; on an eighths grid the rhythm;
//   for an even order the 2-note chance, then (only when it fails and the
//   order reaches above index 2) the compact chance and the compact order;
//   per variation, "octave" then "lift" draw as they come; the 5-notes
//   rhythm; the thinning rhythm.
// - "Even" orders are those that keep to the beat (length a multiple of 4).
// - The keep-the-fuller-rhythm draw comes from rng(seed as signed 32 bits
//   XOR 0x0F17A3), its first draw.

import { BAR } from './time.js';
import { CHAR } from './characters.js';
import { rng, pick, wpick, xorSeed, SEED_XOR } from './rng.js';
import { patOf, patFits, patTop, isOddPat, maskTableFor, maskExists, SEQ_LEAVE1 } from './patterns.js';
import { seqMask, seqNotes, seqVel } from './seqCell.js';
import { buildSeqFrom, seqSettings } from './makeSeq.js';
import { PF_N } from './playerFeel.js';

/** Two-note figures. */
export const RS_TWO = Object.freeze(['sway', 'duo', 'lean', 'swap', 'twostep', 'rockback']);
/** Orders that stay inside one octave. */
export const RS_COMPACT = Object.freeze(['alberti', 'fold', 'arch', 'rock', 'pulse', 'sway', 'duo', 'lean', 'swap']);
/** Chance that Auto goes straight to eighths, by Character. */
export const RS_P8 = Object.freeze({ Pulse: 0.8, Bounce: 0.75, Flow: 0.8, Broken: 0.8, Wild: 0.65 });
/** Chance of a 2-note figure, by Character. */
export const RS_P2 = Object.freeze({ Pulse: 0.5, Bounce: 0.5, Flow: 0.4, Broken: 0.4, Wild: 0.25 });
/** Eighth-note rhythm weights, in draw order. */
export const RS_M8 = Object.freeze([
  ['full', 1.2], ['push', 1], ['rest3', 1], ['lope', 0.9], ['call', 0.9], ['strum8', 0.8], ['gate', 0.6], ['skip', 0.6],
  ['tres', 0.6], ['offb8', 0.4],
]);
/** Most notes a bar before a new idea is thinned. */
export const RS_MAX = 7;
/** Notes a bar allowed by the song heard on the side chain. */
export const RS_FIT = Object.freeze({ busy: 5, mid: 7, sparse: 99 });

/** Rhythms a 2-note figure may take to play 5 notes a bar. */
const FIVE_RHYTHMS = Object.freeze(['full', 'push', 'skip', 'gate', 'eighths', 'gallop']);

const own = (obj, key) => typeof key === 'string' && Object.prototype.hasOwnProperty.call(obj, key);
const spbOf = (g) => BAR / g.stepT;
const hitCount = (hits) => hits.reduce((n, h) => n + (h ? 1 : 0), 0);

/** Notes a bar of a genome's cell: hits x steps a bar / cell length. */
export function notesPerBar(g) {
  return (hitCount(g.hits) * spbOf(g)) / g.L;
}

// The rhythm tables are frozen, so a rhythm's notes a bar on a cell depend on
// the grid, the cell's length and the rhythm alone: worked out once each.
const maskNotes = new Map();

/** Notes a bar the cell would play with rhythm `mask` (step 0 forced as rsRemake does). */
function maskNotesPerBar(g, mask) {
  const key = `${g.baseStepT || g.stepT}|${g.stepT}|${g.L}|${mask}`;
  let n = maskNotes.get(key);
  if (n === undefined) {
    const { hits } = seqMask(g, mask);
    if (!SEQ_LEAVE1.includes(mask) && mask !== 'offb8') hits[0] = true;
    maskNotes.set(key, (n = (hitCount(hits) * spbOf(g)) / g.L));
  }
  return n;
}

/**
 * The genome with a new rhythm and/or note order: a rhythm's hits and ghosts
 * (a ghost only where the Character plays them), step 0 forced unless the
 * rhythm leaves the downbeat; an order (and shape), its start tone above 1
 * back to 0 unless it is pulse. Tones and velocities are worked out again.
 */
export function rsRemake(g0, st, mask, order) {
  const g = { ...g0, sq: { ...g0.sq } };
  if (mask !== undefined) {
    const m = seqMask(g, mask);
    const C = CHAR[g.char] || CHAR.Pulse;
    const keepGhost = C.ghost + 0.2 * (Number(st && st.human) || 0) > 0.05;
    g.hits = m.hits;
    g.ghost = m.ghost.map((x) => x && keepGhost);
    if (!SEQ_LEAVE1.includes(mask) && mask !== 'offb8') g.hits[0] = true;
    g.sq.mask = mask;
  }
  if (order !== undefined) {
    g.sq.pat = order;
    g.shape = order;
    if (g.sq.base > 1 && order !== 'pulse') g.sq.base = 0;
  }
  const notes = seqNotes(g, g.sq.pat, g.sq.base);
  g.ks = notes.ks;
  g.oct = notes.oct;
  g.vel = seqVel(g);
  return g;
}

/**
 * Thins a busy new idea: above its limit (the song fit's, else 7, or 99 for
 * one idea in three, which keeps the fuller rhythm) it takes a rhythm of the
 * grid with 4-6 notes a bar (5-6 for a 2-note figure).
 */
export function rsThin(g, st, r, seed) {
  const nab = notesPerBar(g);
  const fit = st && own(RS_FIT, st.fit) ? st.fit : undefined;
  let limit;
  if (fit !== undefined) limit = RS_FIT[fit];
  else limit = rng(xorSeed(seed, SEED_XOR.keepFull))() < 1 / 3 ? 99 : RS_MAX;
  if (nab <= limit) return g;
  const table = maskTableFor(spbOf(g));
  if (!table) return g;
  const lo = RS_TWO.includes(g.sq.pat) ? 5 : 4;
  const hi = Math.min(6, Math.max(lo, limit));
  const within = (a, b) => Object.keys(table).filter((m) => {
    const n = maskNotesPerBar(g, m);
    return n >= a && n <= b;
  });
  let pool = within(lo, hi);
  if (!pool.length && hi < 6) pool = within(lo, 6);
  if (!pool.length) return g;
  return rsRemake(g, st, pick(pool, r));
}

/**
 * How busy the song heard on the side chain is: "busy", "mid" or "sparse";
 * undefined outside the instrument edition or without signal, 8 onsets and a
 * groove list.
 */
export function songFit(ctx = {}) {
  const sc = ctx && ctx.sc;
  if (!ctx.inst || !sc || !sc.signal || !(Number(sc.onsets) >= 8) || !Array.isArray(sc.groove) || !sc.groove.length) return undefined;
  const f = sc.groove.filter((x) => Number(x) >= 0.4).length / sc.groove.length;
  if (f >= 0.55) return 'busy';
  if (f <= 0.25) return 'sparse';
  return 'mid';
}

// The tables are frozen: what they offer on a grid or range is worked out once.
let eighths = null;
const fitting = new Map();

/** The eighth-note rhythms of the 8-step grid and their weights, in draw order. */
function eighthRhythms() {
  if (!eighths) {
    const m8 = RS_M8.filter(([m]) => maskExists(8, m));
    eighths = Object.freeze({ masks: Object.freeze(m8.map(([m]) => m)), weights: Object.freeze(m8.map(([, w]) => w)) });
  }
  return eighths;
}

/** The two-note figures and the compact orders (pulse left out) that fit a range. */
function ordersFitting(range) {
  let o = fitting.get(range);
  if (!o) {
    const fits = (key) => patFits(patOf(key), range);
    o = Object.freeze({
      two: Object.freeze(RS_TWO.filter(fits)),
      compact: Object.freeze(RS_COMPACT.filter((k) => k !== 'pulse' && fits(k))),
    });
    fitting.set(range, o);
  }
  return o;
}

function withDefaults(st, seed) {
  const r = rng(xorSeed(seed, SEED_XOR.defaults));
  const char = st.char;
  let g = buildSeqFrom(r() < (own(RS_P8, char) ? RS_P8[char] : 0.8) ? { ...st, rate: '240' } : st, seed);
  g = { ...g, sq: { ...g.sq } };
  delete g.sq.w;
  if (g.feel === 'dotted' || g.feel === 'mix') return g;

  let mask;
  let order;
  if (g.stepT === 240 && !g.phase) {
    const m8 = eighthRhythms();
    mask = wpick(m8.masks, m8.weights, r);
    if (g.sq.acc === 'cycle') {
      g.sq.acc = 'beat';
      g.accent = [0];
    }
  }
  const p = patOf(g.sq.pat) || patOf('up');
  if (!isOddPat(p)) {
    const orders = ordersFitting(g.range);
    if (r() < (own(RS_P2, char) ? RS_P2[char] : 0.3)) order = pick(orders.two, r);
    else if (patTop(p) > 2 && r() < 0.7) order = pick(orders.compact, r);
  }

  const vary = [];
  for (const v of g.sq.vary) {
    if (v === 'octave' && r() < 0.7) vary.push(vary.includes('breath') || g.sq.vary.includes('breath') ? 'top' : 'breath');
    else if (v === 'lift' && r() < 0.5) continue;
    else vary.push(v);
  }
  const finalOrder = order !== undefined ? order : g.sq.pat;
  if ((finalOrder === 'duo' || finalOrder === 'sway') && !vary.includes('top') && !vary.includes('answer')) vary.push('answer');
  g.sq.vary = vary.filter((v, i) => vary.indexOf(v) === i);

  g = rsRemake(g, st, mask, order);

  if (RS_TWO.includes(g.sq.pat) && notesPerBar(g) < 5) {
    const spb = spbOf(g);
    const five = FIVE_RHYTHMS.filter((m) => maskExists(spb, m) && maskNotesPerBar(g, m) >= 5);
    if (five.length) g = rsRemake(g, st, pick(five, r));
  }
  if (hitCount(g.hits) === 0) g = rsRemake(g, st, 'full');
  return rsThin(g, st, r, seed);
}

/** The player feel a new idea takes from its settings, or none ("off", unknown). */
export function pfOf(settings) {
  const pf = settings && settings.pf;
  return own(PF_N, pf) && pf !== 'off' ? pf : undefined;
}

/** The genome with the settings' player feel, or unchanged when there is none. */
export function withPf(g, settings) {
  const pf = pfOf(settings);
  return pf && g && typeof g === 'object' ? { ...g, pf } : g;
}

/** A new arp pattern: the builder under the new-idea defaults and the player feel. */
export function makeSeq(settings, seed) {
  const st = seqSettings(settings);
  const plain = st.rate !== 'auto' || st.agenre || (settings && settings.classic);
  return withPf(plain ? buildSeqFrom(st, seed) : withDefaults(st, seed), settings);
}

/** A new idea's genome. New ideas are always arp patterns. */
export function makeGenome(settings, seed) {
  return makeSeq(settings, seed);
}
