// Mends genomes on their way into the generator. Genomes arrive from presets,
// stored favourites, archives and project state; a damaged one must neither
// hang the page (a zero step would loop forever) nor give NaN pitches. A
// sound genome comes back as the very same object, so it renders exactly as
// before; a damaged one comes back as a mended copy (the input is never
// changed).

import { BAR, GRID_STEPS, SPEEDS } from './time.js';
import { CHAR_NAMES } from './characters.js';
import { patOf } from './patterns.js';
import { clamp } from './math.js';
import { isObj } from './helpers.js';

/** Longest cell a genome may carry: two bars of the finest grid. */
export const MAX_L = 48;
/** Most Mutate passes an FX record keeps. */
export const MAX_MUT = 4;
/** Letters of a chord-rhythm bar. */
export const RHYTHM_LETTERS = 'XxgtBbDUfo-.';

const finite = (x) => typeof x === 'number' && Number.isFinite(x);

function nearest(x, allowed) {
  let best = allowed[0];
  for (const a of allowed) if (Math.abs(a - x) < Math.abs(best - x)) best = a;
  return best;
}

/**
 * A copy-on-write view of one record: fields are set only when they change,
 * and the copy is made on the first change.
 */
class Mender {
  constructor(src) {
    this.src = src;
    this.out = src;
  }
  set(key, value) {
    if (Object.is(this.out[key], value)) return;
    if (this.out === this.src) this.out = { ...this.src };
    this.out[key] = value;
  }
  drop(key) {
    if (!(key in this.out)) return;
    if (this.out === this.src) this.out = { ...this.src };
    delete this.out[key];
  }
  get(key) {
    return this.out[key];
  }
  // A number field: clamped into [lo, hi]; a missing or broken one takes `fallback`.
  num(key, lo, hi, fallback, optional = false) {
    const v = this.out[key];
    if (v === undefined && optional) return;
    if (finite(v)) this.set(key, clamp(v, lo, hi));
    else if (typeof v === 'string' && v.trim() !== '' && Number.isFinite(Number(v))) this.set(key, clamp(Number(v), lo, hi));
    else if (optional) this.drop(key);
    else this.set(key, fallback);
  }
  int(key, lo, hi, fallback, optional = false) {
    this.num(key, lo, hi, fallback, optional);
    const v = this.out[key];
    if (finite(v) && !Number.isInteger(v)) this.set(key, Math.round(v));
  }
  seed(key) {
    const v = this.out[key];
    if (finite(v)) return;
    const n = Number(v);
    this.set(key, Number.isFinite(n) ? n : 0);
  }
}

// Arrays of a fixed length, with each element mended; the same array when sound.
function fixArray(a, len, fix) {
  const src = Array.isArray(a) ? a : [];
  // Sound arrays (nearly all) are only looked at: no copy is made for them.
  if (src.length === len) {
    let i = 0;
    while (i < len && Object.is(fix(src[i]), src[i])) i++;
    if (i === len) return a;
  }
  const out = new Array(len);
  for (let i = 0; i < len; i++) out[i] = fix(src[i]);
  return out;
}

const asFlag = (x) => (typeof x === 'boolean' || x === 0 || x === 1 ? x : !!x);
const asInt = (lo, hi, fallback) => (x) => (finite(x) ? clamp(Math.round(x), lo, hi) : fallback);

function mendSq(sq, shape) {
  if (!isObj(sq)) return { v: 3, pat: patOf(shape) ? shape : 'up', mask: 'full', acc: 'beat', vary: [], base: 0 };
  const m = new Mender(sq);
  m.int('v', 1, 99, 3);
  if (!patOf(m.get('pat'))) m.set('pat', patOf(shape) ? shape : 'up');
  if (typeof m.get('mask') !== 'string') m.set('mask', 'full');
  if (typeof m.get('acc') !== 'string') m.set('acc', 'beat');
  const vary = m.get('vary');
  if (!Array.isArray(vary)) m.set('vary', []);
  else if (vary.length > 8 || vary.some((v) => typeof v !== 'string')) m.set('vary', vary.filter((v) => typeof v === 'string').slice(0, 8));
  m.int('base', 0, 6, 0);
  m.num('col', 0, 1, 0, true);
  if (m.get('alt') !== undefined && typeof m.get('alt') !== 'string') m.drop('alt');
  return m.out;
}

function mendFx(fx) {
  if (!isObj(fx)) return undefined;
  const m = new Mender(fx);
  m.seed('seed');
  for (const key of ['st', 'echo', 'ghost']) m.num(key, 0, 1, 0);
  const mut = m.get('mut');
  if (mut !== undefined) {
    if (!Array.isArray(mut)) m.drop('mut');
    else {
      // The newest passes are the ones kept, as a further Mutate would keep them.
      const seeds = mut.map((s) => (finite(s) ? s : Number.isFinite(Number(s)) ? Number(s) : 0)).slice(-MAX_MUT);
      if (seeds.length !== mut.length || seeds.some((s, i) => !Object.is(s, mut[i]))) m.set('mut', seeds);
    }
  }
  return m.out;
}

const HK_FORMS = ['classic', 'sequence', 'contrast', 'riff'];

/** Motif steps within two bars of `spb` steps: whole, distinct, in order; undefined when none remain. */
function motifRhythm(v, spb) {
  if (!Array.isArray(v)) return undefined;
  const steps = [...new Set(v.filter((s) => finite(s)).map((s) => Math.round(s)).filter((s) => s >= 0 && s < 2 * spb))]
    .sort((a, b) => a - b);
  return steps.length ? steps : undefined;
}

function sameList(a, b) {
  return Array.isArray(a) && Array.isArray(b) && a.length === b.length && a.every((x, i) => Object.is(x, b[i]));
}

/** A stored hook's fields, each within its values; the same object when sound. */
function mendHk(hk, spb) {
  const m = new Mender(hk);
  m.int('v', 1, 99, 1, true);
  if (m.get('feel') !== undefined && typeof m.get('feel') !== 'string') m.drop('feel');
  if (!HK_FORMS.includes(m.get('form'))) m.set('form', 'classic');
  for (const key of ['rhy', 'rhy2']) {
    const v = m.get(key);
    if (v === undefined) continue;
    const steps = motifRhythm(v, spb);
    if (steps === undefined) m.drop(key);
    else if (!sameList(steps, v)) m.set(key, steps);
  }
  const line = Array.isArray(m.get('line')) ? m.get('line') : [];
  const values = line.map((x) => (finite(x) ? x : typeof x === 'string' && x.trim() !== '' ? Number(x) : NaN))
    .filter(Number.isFinite).map((x) => clamp(Math.round(x), 0, 10));
  if (!values.length) values.push(0);
  if (!sameList(values, line)) m.set('line', values);
  if (m.get('peak') !== 5 && m.get('peak') !== 6) m.set('peak', 6);
  if (m.get('end') !== 'loop' && m.get('end') !== 'long') m.set('end', 'long');
  m.num('app', 0, 0.8, 0);
  m.int('shift', 0, 2, 1);
  m.num('pickup', 0, 1, 0);
  if (m.get('home') !== 0 && m.get('home') !== 2) m.set('home', 0);
  if (m.get('rest') !== undefined && typeof m.get('rest') !== 'boolean') m.set('rest', asFlag(m.get('rest')));
  return m.out;
}

function mendCommon(m) {
  m.set('char', CHAR_NAMES.includes(m.get('char')) ? m.get('char') : 'Pulse');
  m.num('energy', 0, 1, 0.5);
  m.num('human', 0, 1, 0.5);
  m.num('surprise', 0, 1, 0.5);
  const step = Number(m.get('stepT'));
  m.set('stepT', Number.isFinite(step) ? nearest(step, GRID_STEPS) : 120);
  const speed = m.get('speed');
  if (speed !== undefined) {
    const s = Number(speed);
    m.set('speed', Number.isFinite(s) ? nearest(s, SPEEDS) : 1);
  }
  if (m.get('baseStepT') !== undefined) m.drop('baseStepT');
  m.seed('evoSeed');
  m.seed('humSeed');
  m.num('swing', 0, 1, 0);
  m.num('ant', 0, 1, 0);
  m.int('maxNotes', 1, 100000, 1, true);
  if (m.get('fx') !== undefined) {
    const fx = mendFx(m.get('fx'));
    if (fx === undefined) m.drop('fx');
    else m.set('fx', fx);
  }
}

// ---- A quick look at a sound genome ----------------------------------------------------
// New ideas are sound as made and are mended on every render; reading each
// field once by name costs a fraction of the Mender's keyed reads. Each check
// holds exactly when the Mender would leave that field as it is.

/** A number clamp(v, lo, hi) gives back as itself: in range and, at lo 0, not -0. */
const keeps = (v, lo, hi) => typeof v === 'number' && v >= lo && v <= hi && (v !== 0 || lo !== 0 || 1 / v > 0);
/** A whole number the Mender's int() keeps. */
const keepsInt = (v, lo, hi) => keeps(v, lo, hi) && Number.isInteger(v);
const keepsOptional = (v, lo, hi) => v === undefined || keeps(v, lo, hi);

function flagsKept(a, len) {
  if (!Array.isArray(a) || a.length !== len) return false;
  for (let i = 0; i < len; i++) {
    const x = a[i];
    if (x !== true && x !== false && x !== 0 && x !== 1) return false;
  }
  return true;
}

function intsKept(a, len, lo, hi) {
  if (!Array.isArray(a) || a.length !== len) return false;
  for (let i = 0; i < len; i++) {
    const x = a[i];
    if (!((x | 0) === x && x >= lo && x <= hi && (x !== 0 || lo !== 0 || 1 / x > 0))) return false;
  }
  return true;
}

function sqKept(sq) {
  if (!isObj(sq)) return false;
  if (!keepsInt(sq.v, 1, 99) || !patOf(sq.pat) || typeof sq.mask !== 'string' || typeof sq.acc !== 'string') return false;
  const vary = sq.vary;
  if (!Array.isArray(vary) || vary.length > 8) return false;
  for (let i = 0; i < vary.length; i++) if (typeof vary[i] !== 'string') return false;
  return keepsInt(sq.base, 0, 6) && keepsOptional(sq.col, 0, 1) && (sq.alt === undefined || typeof sq.alt === 'string');
}

/**
 * Whether mendFields would give the cell genome back as it is. Genomes with
 * FX or a stored hook are left to mendFields (false), as is anything in doubt.
 */
export function soundCell(g) {
  if (g.fx !== undefined || (g.hook && g.hk !== undefined)) return false;
  if (!CHAR_NAMES.includes(g.char)) return false;
  if (!keeps(g.energy, 0, 1) || !keeps(g.human, 0, 1) || !keeps(g.surprise, 0, 1)) return false;
  if (typeof g.stepT !== 'number' || !GRID_STEPS.includes(g.stepT)) return false;
  if (g.speed !== undefined && (typeof g.speed !== 'number' || !SPEEDS.includes(g.speed))) return false;
  if (g.baseStepT !== undefined) return false;
  if (!finite(g.evoSeed) || !finite(g.humSeed)) return false;
  if (!keeps(g.swing, 0, 1) || !keeps(g.ant, 0, 1)) return false;
  if (g.maxNotes !== undefined && !keepsInt(g.maxNotes, 1, 100000)) return false;
  if (!keepsInt(g.range, 1, 4) || !keeps(g.legato, 0, 4) || typeof g.feel !== 'string') return false;
  const L = g.L;
  if (!keepsInt(L, 1, MAX_L)) return false;
  if (!flagsKept(g.hits, L) || !flagsKept(g.ghost, L)) return false;
  if (!intsKept(g.ks, L, -48, 48) || !intsKept(g.oct, L, -4, 4) || !intsKept(g.vel, L, 1, 127)) return false;
  const acc = g.accent;
  if (acc !== undefined) {
    if (!Array.isArray(acc)) return false;
    for (let i = 0; i < acc.length; i++) if (!finite(acc[i])) return false;
  }
  return g.sq === undefined || sqKept(g.sq);
}

function mendCell(g) {
  return soundCell(g) ? g : mendFields(g);
}

/** The cell genome mended field by field: the same object when nothing needs mending. */
export function mendFields(g) {
  const m = new Mender(g);
  mendCommon(m);
  m.int('range', 1, 4, 2);
  m.num('legato', 0, 4, 0.6);
  if (typeof m.get('feel') !== 'string') m.set('feel', 'straight');
  const hits = m.get('hits');
  const spb = BAR / m.get('stepT');
  let L = Math.round(Number(m.get('L')));
  if (!Number.isFinite(L) || L < 1) L = Array.isArray(hits) && hits.length ? hits.length : spb;
  m.set('L', clamp(L, 1, MAX_L));
  L = m.get('L');
  m.set('hits', fixArray(hits, L, (x) => (x === undefined ? false : asFlag(x))));
  m.set('ghost', fixArray(m.get('ghost'), L, (x) => (x === undefined ? false : asFlag(x))));
  m.set('ks', fixArray(m.get('ks'), L, asInt(-48, 48, 0)));
  m.set('oct', fixArray(m.get('oct'), L, asInt(-4, 4, 0)));
  m.set('vel', fixArray(m.get('vel'), L, asInt(1, 127, 90)));
  const acc = m.get('accent');
  if (acc !== undefined && (!Array.isArray(acc) || acc.some((x) => !finite(x)))) {
    if (Array.isArray(acc)) m.set('accent', acc.filter(finite));
    else m.drop('accent');
  }
  if (m.get('sq') !== undefined) m.set('sq', mendSq(m.get('sq'), m.get('shape')));
  if (m.get('hook') && m.get('hk') !== undefined) {
    const hk = isObj(m.get('hk')) ? mendHk(m.get('hk'), BAR / m.get('stepT')) : undefined;
    if (hk === undefined) m.drop('hk');
    else m.set('hk', hk);
  }
  return m.out;
}

function mendBar(s, spb) {
  const text = typeof s === 'string' ? s : '';
  // A sound bar (nearly all) is its own mended form: no new text for it.
  if (text.length === spb) {
    let i = 0;
    while (i < spb && RHYTHM_LETTERS.includes(text[i])) i++;
    if (i === spb) return text;
  }
  let out = '';
  for (let i = 0; i < spb; i++) {
    const c = text[i];
    out += c !== undefined && RHYTHM_LETTERS.includes(c) ? c : '.';
  }
  return out;
}

function mendRhythm(g) {
  const m = new Mender(g);
  mendCommon(m);
  m.int('range', 1, 4, 2);
  const spb = BAR / m.get('stepT');
  m.set('bars', fixArray(m.get('bars'), 8, (s) => mendBar(s, spb)));
  m.set('push', fixArray(m.get('push'), 8, (x) => (x === undefined ? false : asFlag(x))));
  for (const key of ['tmap', 'vmap', 'vpat']) {
    const a = m.get(key);
    if (a !== undefined) {
      if (!Array.isArray(a)) m.drop(key);
      else m.set(key, fixArray(a, Math.min(a.length, 4 * spb), (x) => (finite(x) ? x : 0)));
    }
  }
  return m.out;
}

function mendMix(g) {
  const m = new Mender(mendCell(g));
  const a = normaliseGenome(m.get('a'));
  const c = normaliseGenome(m.get('c'));
  if (a) m.set('a', a);
  else m.drop('a');
  if (c) m.set('c', c);
  else m.drop('c');
  m.num('bal', 0, 1, 0.5, true);
  return m.out;
}

/**
 * The genome mended for the generator, or null when it is no genome at all.
 * Sound genomes come back unchanged (the same object).
 */
export function normaliseGenome(g) {
  if (!isObj(g)) return null;
  if (g.kind === 'mix') return mendMix(g);
  if (g.kind === 'rhythm') return mendRhythm(g);
  return mendCell(g);
}
