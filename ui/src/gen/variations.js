// The shaping variations: More like this, Simplify, keep the rhythm, keep the
// notes, a radical departure, and the FX actions. Each builds a new genome
// from the selected one (a copy: the card's idea is never changed in place).
// Chord rhythms have their own versions (rhythm.js); an Arp + Chords card
// shapes both its parts with the same arguments (mix.js); a stored hook
// becomes an arp pattern first.
//
// Developer notes on draw order (fixed: a variation of a seed depends on it):
// - vLike, per cell position: the index move (hits only, then its size), the
//   toggle (positions other than 0), the octave reset; then evoSeed, humSeed
//   and the new second name word.
// - vKeepRhythm: an arp pattern draws its new order, then the first name
//   word; a classic cell draws each try's contours (the try k at surprise
//   + 0.15 k), then the name word.
// - vKeepNotes: an arp pattern draws its rhythm, then its accent scheme; a
//   classic cell draws the length change (and the length), the energy offset
//   (up or down 0.15), the hit tries, velocities and ghosts. Both then draw
//   humSeed and the second name word.
// - vSurprise: the Character, the Energy, then the new pattern's seed.

import { BAR, strength } from './time.js';
import { CHAR_NAMES, charOf, FEEL_N } from './characters.js';
import { rng, pick, newSeed } from './rng.js';
import { clamp, clone, round } from './math.js';
import { stableSortBy } from './helpers.js';
import { NAME_A, NAME_B, nameWord } from './names.js';
import { SEQ_PATS, patOf, patFits, maskTableFor } from './patterns.js';
import { seqMask, seqNotes, seqVel } from './seqCell.js';
import { cellOptions, genContour, genHits, genVel } from './classic.js';
import { makeGenome } from './newIdea.js';
import { render } from './render.js';
import { normaliseGenome } from './mend.js';
import { fxAction, fxCalm } from './fx.js';
import { rLike, rSimplify, rNewVoicing, rNewGroove, rSurprise } from './rhythm.js';
import { isMix } from './mixLayer.js';
import { mixApply, mixSurprise } from './mix.js';

const isRhythm = (g) => g.kind === 'rhythm';
const ACCENTS = ['beat', 'off', '332', 'soft'];

function sound(g0) {
  const g = normaliseGenome(g0);
  if (!g) throw new Error('no idea to shape');
  return withoutEdits(g);
}

/** A genome without its note edits: variations start from the idea as generated. */
export function withoutEdits(g) {
  if (!g || typeof g !== 'object' || !Object.prototype.hasOwnProperty.call(g, 'ed')) return g;
  const out = { ...g };
  delete out.ed;
  return out;
}

/**
 * A stored hook idea as a new arp pattern from its Character, Energy, Human,
 * Surprise, range (1-3, 2 when missing) and feel (its own unless "mix").
 */
export function fromHook(g, seed, origin) {
  const range = Number.isFinite(Number(g.range)) ? clamp(round(Number(g.range)), 1, 3) : 2;
  const feel = typeof g.feel === 'string' && g.feel !== 'mix' && Object.prototype.hasOwnProperty.call(FEEL_N, g.feel) ? g.feel : 'auto';
  const out = makeGenome({ char: g.char, energy: g.energy, human: g.human, surprise: g.surprise, range, rate: feel }, seed);
  out.origin = origin;
  return out;
}

const unhooked = (g, seed, origin) => (g.hook ? fromHook(g, seed, origin) : clone(g));

const hitCount = (g) => g.hits.reduce((n, h) => n + (h ? 1 : 0), 0);

/** More like this: a few indices moved, a few hits toggled, a few octaves reset. */
export function vLike(g0, seed) {
  const src = sound(g0);
  if (isMix(src)) return mixApply(src, (p) => vLike(p, seed), (p) => vLike(p, seed));
  if (isRhythm(src)) return rLike(src, seed);
  const g = unhooked(src, seed, 'like');
  const r = rng(seed);
  const kmax = (g.sq ? 3 : 4) * g.range - 1;
  const hits = g.hits.slice();
  const ks = g.ks.slice();
  const oct = g.oct.slice();
  for (let i = 0; i < g.L; i++) {
    if (hits[i] && r() < 0.3) ks[i] = clamp(ks[i] + pick([-2, -1, 1, 2], r), 0, kmax);
    if (i !== 0 && r() < 0.1) hits[i] = !hits[i];
    if (r() < 0.08) oct[i] = 0;
  }
  if (hits.filter(Boolean).length < 2) {
    hits[0] = true;
    hits[Math.floor(g.L / 2)] = true;
  }
  Object.assign(g, { hits, ks, oct });
  g.evoSeed = newSeed(r);
  g.humSeed = newSeed(r);
  g.name = `${nameWord(g.name, 0)} ${pick(NAME_B, r)}`;
  g.origin = 'like';
  return g;
}

/**
 * Simplify: the weakest hits go, no ghosts or octave jumps, longer notes, and
 * a note cap below the source. The cap counts notes before the FX layer: the
 * echo throws and fills that fxCalm keeps come on top of it.
 */
export function vSimplify(g0) {
  const src = sound(g0);
  if (isMix(src)) return mixApply(src, vSimplify, vSimplify);
  if (isRhythm(src)) return fxCalm(rSimplify(src));
  const g = src.hook ? fromHook({ ...src, energy: 0.6 * src.energy }, src.evoSeed, 'simplify') : clone(src);
  const n = hitCount(g);
  const keep = Math.max(2, round(0.6 * n));
  const score = (i) => (i === 0 ? 9 : 0) + 3 * strength(i, g.stepT) - (g.ghost[i] ? 2 : 0) - (g.oct[i] !== 0 ? 0.5 : 0);
  const hitSteps = [];
  for (let i = 0; i < g.L; i++) if (g.hits[i]) hitSteps.push({ i, s: score(i) });
  const ranked = stableSortBy(hitSteps, (h) => h.s);
  const hits = g.hits.slice();
  for (let j = 0; j < ranked.length - keep; j++) hits[ranked[j].i] = false;
  g.hits = hits;
  g.ghost = g.ghost.map(() => false);
  g.oct = g.oct.map(() => 0);
  g.simple = true;
  g.legato = Math.min(1.6, 1.15 * g.legato);
  const plain = { ...src };
  delete plain.fx;
  // A missing cap is no cap: Math.min with undefined would give NaN and lift the cap altogether.
  const oldCap = Number.isFinite(src.maxNotes) ? src.maxNotes : Infinity;
  g.maxNotes = Math.max(1, Math.min(oldCap, Math.floor(0.85 * render(plain).length)));
  g.origin = 'simplify';
  return fxCalm(g);
}

const samePitches = (a, b, hits) => hits.every((h, i) => !h || (a.ks[i] === b.ks[i] && a.oct[i] === b.oct[i]));

/** A new note order over the same rhythm; fills, gaps and timing replay exactly. */
export function vKeepRhythm(g0, seed) {
  const src = sound(g0);
  if (isMix(src)) return mixApply(src, (p) => vKeepRhythm(p, seed), (p) => vKeepRhythm(p, seed));
  if (isRhythm(src)) return rNewVoicing(src, seed);
  const g = unhooked(src, seed, 'rhythm');
  const r = rng(seed);
  if (g.sq) {
    const others = SEQ_PATS.filter((p) => p.key !== g.sq.pat && patFits(p, g.range)
      && (!g.phase || p.order.length === g.L || p.order.length === 3));
    if (others.length) {
      const pat = pick(others, r).key;
      g.sq = { ...g.sq, pat };
      const notes = seqNotes(g, pat, g.sq.base);
      g.ks = notes.ks;
      g.oct = notes.oct;
      g.shape = pat;
    }
  } else {
    const C = charOf(g.char);
    const old = { ks: g.ks, oct: g.oct };
    for (let tryNo = 1; tryNo <= 6; tryNo++) {
      const c = genContour(g.L, g.hits, C, g.surprise + 0.15 * tryNo, g.range, r);
      if (tryNo >= 5) {
        let j = 0;
        for (let i = 0; i < g.L; i++) if (g.hits[i]) c.ks[i] += j++ % 2 === 1 ? 2 : 1;
      }
      g.ks = c.ks;
      g.oct = c.oct;
      g.shape = c.shape;
      if (!samePitches(g, old, g.hits)) break;
    }
  }
  g.name = `${pick(NAME_A, r)} ${nameWord(g.name, 1)}`;
  g.origin = 'rhythm';
  return g;
}

/** A new rhythm under the same notes. */
export function vKeepNotes(g0, seed) {
  const src = sound(g0);
  if (isMix(src)) return mixApply(src, (p) => vKeepNotes(p, seed), (p) => vKeepNotes(p, seed));
  if (isRhythm(src)) return rNewGroove(src, seed);
  const g = unhooked(src, seed, 'notes');
  const r = rng(seed);
  if (g.sq && !g.phase) {
    const table = maskTableFor(BAR / g.stepT) || maskTableFor(16);
    const mask = pick(Object.keys(table).filter((m) => m !== g.sq.mask), r);
    const acc = pick(ACCENTS.filter((a) => a !== g.sq.acc), r);
    g.sq = { ...g.sq, mask, acc };
    const m = seqMask(g, mask);
    g.hits = m.hits;
    g.ghost = m.ghost;
    g.hits[0] = true;
    const notes = seqNotes(g, g.sq.pat, g.sq.base);
    g.ks = notes.ks;
    g.oct = notes.oct;
    g.vel = seqVel(g);
    g.accent = acc === 'beat' ? [0] : [];
  } else {
    const C = charOf(g.char);
    const spb = BAR / g.stepT;
    const seq = [];
    for (let i = 0; i < g.L; i++) if (g.hits[i]) seq.push([g.ks[i], g.oct[i]]);
    if (!seq.length) seq.push([0, 0]);
    let L = g.L;
    if (r() < 0.5) {
      const { even, odd } = cellOptions(spb);
      L = pick(even.filter((n) => n >= Math.min(4, spb)).concat(odd), r);
    }
    const energy = clamp(g.energy + (r() < 0.5 ? 0.15 : -0.15), 0, 1);
    const need = 0.6 * Math.min(seq.length, L);
    let hits = genHits(C, L, g.stepT, spb, energy, r, g.char);
    for (let k = 0; k < 20 && hits.filter(Boolean).length < need; k++) hits = genHits(C, L, g.stepT, spb, energy, r, g.char);
    const ks = new Array(L);
    const oct = new Array(L);
    let j = 0;
    let last = seq[0][0] - 1;
    for (let i = 0; i < L; i++) {
      if (hits[i]) {
        [ks[i], oct[i]] = seq[j % seq.length];
        last = ks[i];
        j++;
      } else {
        ks[i] = last + 1;
        oct[i] = 0;
      }
    }
    const v = genVel(L, hits, C, g.stepT, spb, g.human, r);
    Object.assign(g, { L, phase: spb % L !== 0, hits, ks, oct, vel: v.vel, ghost: v.ghost });
  }
  g.humSeed = newSeed(r);
  g.name = `${nameWord(g.name, 0)} ${pick(NAME_B, r)}`;
  g.origin = 'notes';
  return g;
}

/**
 * A radical departure: a new arp pattern in another Character, Surprise at
 * least 0.65, Feel Auto. The caller adds FX by the page's FX mode. An Arp +
 * Chords card gets a new arp and chords fitted to it from `chordSettings`
 * (the page's chord-rhythm settings).
 */
export function vSurprise(g0, settings, seed, chordSettings = {}) {
  const src = sound(g0);
  if (isMix(src)) return mixSurprise(src, (p) => vSurprise(p, settings, seed), chordSettings, seed);
  if (isRhythm(src)) return rSurprise(src, settings, seed);
  const r = rng(seed);
  const st = settings && typeof settings === 'object' ? settings : {};
  const char = pick(CHAR_NAMES.filter((c) => c !== src.char), r);
  const surprise = Math.max(0.65, Number.isFinite(Number(st.surprise)) ? Number(st.surprise) : 0.5);
  const energy = 0.3 + 0.6 * r();
  const made = { ...st, char, surprise, energy, rate: 'auto' };
  // A music style's orders and rhythms belong to its own Character.
  delete made.agenre;
  const g = makeGenome(made, newSeed(r));
  g.origin = 'surprise';
  g.vl = 1;
  return g;
}

/** The FX actions: "mutate", "lift", "fill", "breakdown", "stutter", "echo", "ghost", "clean". */
export function vFx(g0, what, seed) {
  const src = sound(g0);
  if (isMix(src)) return mixApply(src, (p) => vFx(p, what, seed), (p) => vFx(p, what, seed));
  return fxAction(src, what, seed, fromHook);
}

