// Builds a new arp-pattern genome from the page's settings and a seed (the
// builder under the new-idea layers of newIdea.js).
//
// Developer notes on draw order (fixed: new ideas of a seed depend on it):
// - A condition written before a draw is tested first; the draw is made only
//   when it holds. The dotted-feel draw and the half-bar draw are always made
//   once their branch is reached.
// - A Character without rhythms on the grid plays "full" without a draw.
// - The Energy-driven "full" and "sparse" draws are made even when a dotted
//   feel's rhythm then overrides them; the style's rhythm draw is not.
// - An "octave" variation drawn at range 1 over the octave order counts as
//   "turn" while the variations are drawn, so the count of different ones holds.
// - The octave-answer draw is made for every order, the pulse order included;
//   only the four-tone draw leaves the pulse order out.
// - A riff that changes nothing is replaced by the next of the riff pool that
//   changes a step, trying each once, wrapping past the end of the pool.

import { BAR } from './time.js';
import { CHAR, CHAR_NAMES, GROOVE } from './characters.js';
import { rng, pick, wpick, newSeed, xorSeed, SEED_XOR } from './rng.js';
import { clamp, round } from './math.js';
import { pickFeel } from './feel.js';
import { drawName } from './names.js';
import {
  SEQ_V, SEQ_PATS, SEQ_CHAR, SEQ_MCHAR, SEQ_LEAVE1, SEQ_LEG, SEQ_RIFF, SEQ_C4, SEQ_W, SEQ_VARY,
  patOf, patFits, isOddPat, maskTableFor,
} from './patterns.js';
import { genreOf } from './styles.js';
import { seqMask, seqNotes, seqVel } from './seqCell.js';
import { seqSteps } from './seqRaw.js';

const GRID_RATES = ['240', '120', '160', '80'];

function unit(x, fallback) {
  const v = Number(x);
  return Number.isFinite(v) ? clamp(v, 0, 1) : fallback;
}

/** Settings as the builder reads them: known Character, knobs in 0..1, range 1..4. */
export function seqSettings(st) {
  const s = st && typeof st === 'object' ? st : {};
  const range = round(Number(s.range));
  return {
    char: CHAR_NAMES.includes(s.char) ? s.char : 'Pulse',
    energy: unit(s.energy, 0.5),
    human: unit(s.human, 0.5),
    surprise: unit(s.surprise, 0.5),
    colour: unit(s.colour, 0),
    range: Number.isFinite(range) ? clamp(range, 1, 4) : 2,
    rate: s.rate === undefined || s.rate === null ? 'auto' : String(s.rate),
    agenre: genreOf(s.agenre) ? s.agenre : undefined,
    fit: s.fit,
  };
}

function stepLength(st, feel, energy, r) {
  if (GRID_RATES.includes(st.rate)) return Number(st.rate);
  if (feel === 'triplet') return energy > 0.6 && st.char !== 'Flow' ? 80 : 160;
  if (feel === 'half') return 240;
  if (feel === 'double' || feel === 'dotted' || feel === 'shuffle') return 120;
  if (st.char === 'Flow') return energy > 0.55 ? 120 : pick([240, 160], r);
  return energy < 0.3 ? 240 : 120;
}

const playSteps = (g) => seqSteps(g);

// The tables are frozen, so what a Character or a music style draws from on a
// range or grid is worked out once (every candidate of a fill asks). Keyed by
// the table entry, then the range or grid, so a look-up makes no text.
const ordersFor = new Map();
const rhythmsFor = new Map();
const genreOrdersFor = new Map();
const genreRhythmsFor = new Map();
const tiersFor = new Map();

function memo(byKey, key, sub, make) {
  let bySub = byKey.get(key);
  if (!bySub) byKey.set(key, (bySub = new Map()));
  let list = bySub.get(sub);
  if (!list) bySub.set(sub, (list = Object.freeze(make())));
  return list;
}

const hasRhythm = (table, m) => !!table && Object.prototype.hasOwnProperty.call(table, m);

/** The Character's note orders that fit the range, in draw order (not to be changed). */
function charOrders(char, range) {
  return memo(ordersFor, char, range, () => (SEQ_CHAR[char] || SEQ_CHAR.Pulse).filter((k) => patFits(patOf(k), range)));
}

/** The tier of each of the Character's orders on a range, in the same order. */
function charTiers(char, range) {
  return memo(tiersFor, char, range, () => charOrders(char, range).map((k) => patOf(k).tier));
}

/** The Character's rhythms on the grid's table, in draw order (not to be changed). */
function charRhythms(char, spb, table) {
  return memo(rhythmsFor, char, spb, () => SEQ_MCHAR[char].filter((m) => hasRhythm(table, m)));
}

/** A music style's own orders that fit the range, in its order. */
function genreOrders(genre, range) {
  return memo(genreOrdersFor, genre, range, () => genre.pats.filter((k) => patFits(patOf(k), range)));
}

/** A music style's own rhythms on the grid's table, in its order. */
function genreRhythms(genre, spb, table) {
  return memo(genreRhythmsFor, genre, spb, () => genre.masks.filter((m) => hasRhythm(table, m)));
}

// The weights of one order draw, filled in place: wpick reads the first list.length.
const tierWeights = [];
const sameList = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);

function withRiff(g, alt) {
  const vary = g.sq.vary.filter((v) => v !== 'riff');
  const sq = { ...g.sq, vary: alt === undefined ? vary : [...vary, 'riff'] };
  if (alt === undefined) delete sq.alt;
  else sq.alt = alt;
  return { ...g, sq };
}

/**
 * The arp-pattern builder: a new genome, every draw from rng(seed) in a fixed
 * order. New ideas come through its layers (newIdea.js), which wrap it.
 */
export function buildSeq(settings, seed) {
  return buildSeqFrom(seqSettings(settings), seed);
}

/** buildSeq over settings as seqSettings reads them (reading them again changes nothing). */
export function buildSeqFrom(st, seed) {
  const r = rng(seed);
  const char = st.char;
  const C = CHAR[char];

  const energy = clamp(st.energy + (r() - 0.5) * 0.24, 0, 1);
  const surprise = clamp(st.surprise + (r() - 0.5) * 0.24, 0, 1);
  const feel = pickFeel(st, r);
  const stepT = stepLength(st, feel, energy, r);
  const spb = BAR / stepT;
  const name = drawName(r);
  const evoSeed = newSeed(r);
  const humSeed = newSeed(r);

  // Note order.
  const range = st.range;
  const n = 3 * range;
  const genre = genreOf(st.agenre);
  const candidates = charOrders(char, range);
  const tiers = charTiers(char, range);
  const tierW0 = 1.5 - surprise;
  const tierW2 = 0.25 + 1.1 * surprise;
  for (let i = 0; i < tiers.length; i++) tierWeights[i] = tiers[i] === 0 ? tierW0 : tiers[i] === 1 ? 0.9 : tierW2;
  let pat = wpick(candidates, tierWeights, r);
  if (genre) {
    const own = genreOrders(genre, range);
    if (own.length && r() < 0.65) pat = pick(own, r);
  }

  // Cell.
  let L = spb;
  let dotted = null;
  if (feel === 'dotted') {
    const d = r();
    if (d < 0.65 || char === 'Broken' || char === 'Bounce') {
      dotted = 'dot';
      pat = pick(['up', 'alberti', 'updown', 'pedal'].filter((k) => k === 'up' || candidates.includes(k)), r);
    } else {
      dotted = 'full';
      pat = pick(['tri', 'tri', 'tridown'], r);
    }
  } else if (spb === 16 && r() < C.odd * (0.25 + 0.6 * surprise)) {
    const odd = SEQ_PATS.filter((p) => isOddPat(p) && patFits(p, range) && (n < 6 || p.order.length > 3));
    pat = pick(odd, r).key;
  } else if (r() < 0.45 && spb >= 8 && !isOddPat(patOf(pat))) {
    L = spb / 2;
  }

  // Rhythm.
  const table = maskTableFor(spb);
  const charMasks = charRhythms(char, spb, table);
  let mask = charMasks.length ? pick(charMasks, r) : 'full';
  if (energy > 0.8 && r() < 0.5) mask = 'full';
  if (energy < 0.3 && hasRhythm(table, 'sparse') && r() < 0.5) mask = 'sparse';
  if (dotted) mask = dotted;
  const genreMasks = genre ? genreRhythms(genre, spb, table) : [];
  if (genreMasks.length && !dotted && r() < 0.7) mask = pick(genreMasks, r);

  // Accent scheme.
  const odd = isOddPat(patOf(pat));
  let acc;
  if (odd && mask === 'full') acc = 'cycle';
  else if (char === 'Bounce') acc = 'off';
  else if (spb === 16 && mask === 'full' && r() < 0.35) acc = '332';
  else if (char === 'Flow') acc = 'soft';
  else acc = 'beat';

  // Variations.
  const nv = 1 + (surprise > 0.4 ? 1 : 0) + (surprise > 0.75 ? 1 : 0);
  const vary = [];
  while (vary.length < nv) {
    let v = pick(SEQ_VARY, r);
    if (v === 'octave' && range === 1 && pat === 'octave') v = 'turn';
    if (!vary.includes(v)) vary.push(v);
  }
  if (pat === 'pulse' && !vary.includes('top')) vary[0] = 'top';
  if (pat !== 'pulse' && r() < 0.6) vary.push('answer');

  const sq = { v: SEQ_V, pat, mask, acc, vary, base: pat === 'pulse' ? pick([1, 2, 3], r) : pick([0, 0, 1], r) };

  const r2 = rng(xorSeed(seed, SEED_XOR.seqExtra));
  if (pat !== 'pulse' && r2() < (SEQ_C4[char] ?? 0.6)) sq.c4 = 1;
  if (range >= 2) {
    const wChance = genre && genre.w !== undefined ? genre.w : SEQ_W[char] ?? 0.4;
    if (r2() < wChance) sq.w = 1;
  }
  if (st.colour >= 0.02) sq.col = round(st.colour * 100) / 100;

  // A riff is drawn for from the style's and the Character's rhythms, on 16 steps only.
  let riffChoices = null;
  if (spb === 16 && !dotted && r() < SEQ_RIFF[char]) {
    riffChoices = [...new Set([...genreMasks, ...charMasks])].filter((m) => m !== mask && m !== 'full' && m !== 'ghost');
    if (riffChoices.length) {
      sq.alt = pick(riffChoices, r);
      vary.push('riff');
    }
  }

  let g = {
    char, energy, human: st.human, surprise, range, stepT, L, phase: false, feel,
    origin: 'new', simple: false, name, evoSeed, humSeed, sq,
  };
  const m = seqMask(g, mask);
  const keepGhost = C.ghost + 0.2 * st.human > 0.05;
  g.hits = m.hits;
  g.ghost = m.ghost.map((x) => x && keepGhost);
  if (!SEQ_LEAVE1.includes(mask)) g.hits[0] = true;
  const notes = seqNotes(g, pat, sq.base);
  g.ks = notes.ks;
  g.oct = notes.oct;
  g.vel = seqVel(g);
  g.shape = pat;

  const groove = GROOVE[char];
  g.swing = feel === 'shuffle' ? 0.3 + r() * 0.12 : groove.swing[0] + r() * (groove.swing[1] - groove.swing[0]) * 0.7;
  g.accent = acc === 'beat' ? [0] : [];
  g.ant = groove.ant * 0.5;
  let legato = SEQ_LEG[char] * (0.85 + r() * 0.3) * (1 + (1 - energy) * 0.25);
  if (feel === 'half') legato = Math.max(legato, 1.05);
  g.legato = legato;
  if (genre) g.agenre = st.agenre;

  if (typeof sq.alt === 'string') {
    const plain = playSteps(withRiff(g, undefined));
    const start = Math.max(0, riffChoices.indexOf(sq.alt));
    let keep;
    for (let i = 0; i < riffChoices.length && keep === undefined; i++) {
      const alt = riffChoices[(start + i) % riffChoices.length];
      if (!sameList(playSteps(withRiff(g, alt)), plain)) keep = alt;
    }
    g = withRiff(g, keep);
  }
  return g;
}
