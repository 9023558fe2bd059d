// Restoring a saved state safely. Saved states come back from the host
// project, the last-settings file and local storage, any of which may be old,
// damaged or hand-edited. Only known keys are taken, each brought into its
// range (a tempo of 0 would later divide by zero), and no "__proto__" key
// ever reaches an object merge.

import { CHAR_NAMES } from './gen/characters.js';
import { PRESETS } from './gen/chordTables.js';
import { isObj } from './gen/helpers.js';
import { songParts } from './gen/song.js';
import { mendEd } from './gen/noteEdit.js';
import { PAGES, CARDS, defaultState } from './state.js';

const own = (o, k) => Object.prototype.hasOwnProperty.call(o, k);

/**
 * JSON text to a value, or null when it is missing or unreadable. Keys that
 * could reach an object's prototype are dropped while parsing.
 */
export function parseSaved(text) {
  if (typeof text !== 'string' || text === '') return null;
  try {
    return JSON.parse(text, (k, v) => (k === '__proto__' ? undefined : v));
  } catch {
    return null;
  }
}

/** A plain-data copy without prototype keys (for values that did not come through parseSaved). */
export function plainData(v, depth = 0) {
  if (depth > 64) return undefined;
  if (Array.isArray(v)) return v.map((x) => plainData(x, depth + 1));
  if (isObj(v)) {
    const out = {};
    for (const k of Object.keys(v)) {
      if (k === '__proto__') continue;
      const x = plainData(v[k], depth + 1);
      if (x !== undefined) out[k] = x;
    }
    return out;
  }
  if (typeof v === 'number') return Number.isFinite(v) ? v : undefined;
  if (typeof v === 'string' || typeof v === 'boolean' || v === null) return v;
  return undefined;
}

// Field fixers: each returns the value brought into range, or undefined to
// leave the current value as it is.
const toNum = (v) => (typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN);

const unit = (lo = 0, hi = 1) => (v) => {
  const n = toNum(v);
  return Number.isFinite(n) ? Math.min(hi, Math.max(lo, n)) : undefined;
};
const int = (lo, hi) => (v) => {
  const n = toNum(v);
  return Number.isFinite(n) ? Math.min(hi, Math.max(lo, Math.floor(n + 0.5))) : undefined;
};
const oneOf = (...values) => (v) => (values.includes(v) ? v : values.includes(String(v)) ? String(v) : undefined);
const bool = () => (v) => (typeof v === 'boolean' ? v : v === 1 || v === 0 ? !!v : undefined);
const text = (max) => (v) => (typeof v === 'string' ? v.slice(0, max) : undefined);
const anyData = () => (v) => plainData(v);

const FX = ['auto', 'off', 'subtle', 'stutter', 'echo', 'fill', 'ghost', 'heavy'];
const RATES = ['auto', 'half', '240', '120', 'double', 'dotted', '160', '80', 'shuffle', 'mix'];
const FEEL_PF = ['off', 'gravity', 'time', 'noflam', 'breath', 'moves', 'all'];
/** The chord-rhythm players. */
export const RSTYLES = Object.freeze(['Stabs', 'Comp', 'Gate', 'Skank', 'Funk', 'Strum', 'Keys']);
const LOCKS = ['h', 'g', 'a', 'v', 'r'];
const TAKE_BARS = [1, 2, 4, 8];

function width(v) {
  if (['960', '1200', '1480', 'full'].includes(v)) return v;
  const n = toNum(v);
  return Number.isFinite(n) ? String(Math.min(1800, Math.max(360, Math.floor(n + 0.5)))) : undefined;
}

/** The four chord boxes: extra entries dropped, missing ones empty, anything but text empty. */
function progression(v) {
  if (!Array.isArray(v)) return undefined;
  const boxes = v.slice(0, 4).map((t) => (typeof t === 'string' ? t.slice(0, 32) : typeof t === 'number' ? String(t) : ''));
  while (boxes.length < 4) boxes.push('');
  return boxes;
}

/** A key the menu offers (−1 Auto, 0..11), or Auto. */
function keyChoice(v) {
  const n = Math.floor(toNum(v) + 0.5);
  return Number.isInteger(n) && n >= -1 && n <= 11 ? n : -1;
}

/** A genome is plain data; render mends its fields, and its note edits are mended here. A card without one is no card. */
export function mendCard(c) {
  if (!isObj(c) || !isObj(c.g)) return null;
  return { g: mendEd(plainData(c.g)), locked: !!c.locked };
}

/** Exactly eight cards, each with a genome, or null. */
export function mendCards(v) {
  if (!Array.isArray(v) || v.length !== CARDS) return null;
  const cards = v.map(mendCard);
  return cards.every(Boolean) ? cards : null;
}

const cardIndex = int(0, CARDS - 1);

function pagesData(v) {
  if (!isObj(v)) return undefined;
  const out = {};
  for (const p of PAGES) {
    const d = v[p];
    if (!isObj(d)) continue;
    const slots = mendCards(d.slots);
    if (!slots) continue;
    out[p] = { slots, sel: cardIndex(d.sel) ?? 0, playing: cardIndex(d.playing) ?? 0, secK: text(64)(d.secK) ?? '' };
  }
  return out;
}

/** A take of captured chords: segments with note lists; a usable length and tempo. */
export function mendTake(v) {
  if (v === null) return null;
  if (!isObj(v) || !Array.isArray(v.segs)) return undefined;
  const segs = [];
  for (const s of v.segs.slice(0, 256)) {
    if (!isObj(s) || !Array.isArray(s.notes)) continue;
    const t = toNum(s.t);
    const notes = s.notes.map(toNum).filter((n) => Number.isInteger(n) && n >= 0 && n <= 127).slice(0, 128);
    if (!Number.isFinite(t) || t < 0 || notes.length === 0) continue;
    segs.push({ t: Math.floor(t), notes, name: typeof s.name === 'string' ? s.name.slice(0, 32) : '' });
  }
  if (segs.length === 0) return undefined;
  const start = toNum(v.start);
  const bpm = toNum(v.bpm);
  const gen = toNum(v.gen);
  return {
    segs,
    bars: TAKE_BARS.includes(v.bars) ? v.bars : 8,
    start: Number.isFinite(start) && start >= 0 ? start : 0,
    startBar: int(1, 1e6)(v.startBar) ?? 1,
    host: !!v.host,
    bpm: Number.isFinite(bpm) && bpm >= 20 && bpm <= 400 ? bpm : 120,
    done: v.done === undefined ? true : !!v.done,
    gen: Number.isFinite(gen) ? Math.trunc(gen) : 0,
  };
}

function locks(v) {
  if (!isObj(v)) return undefined;
  const out = {};
  for (const k of LOCKS) if (v[k]) out[k] = 1;
  return out;
}

function busy(v) {
  const n = toNum(v);
  return Number.isFinite(n) ? Math.min(1, Math.max(-1, Math.floor(n * 4 + 0.5) / 4)) : undefined;
}

function edLoved(v) {
  if (!isObj(v)) return undefined;
  const out = {};
  for (const k of Object.keys(v).slice(0, 64)) {
    const e = v[k];
    if (isObj(e) && (typeof e.id === 'string' || typeof e.id === 'number')) out[k] = { core: plainData(e.core), id: e.id };
  }
  return out;
}

/** Every key a saved state may carry, with the rule that brings it into range. */
export const FIELDS = Object.freeze({
  char: oneOf(...CHAR_NAMES),
  energy: unit(),
  human: unit(),
  surprise: unit(),
  colour: unit(),
  range: int(1, 4),
  rate: oneOf(...RATES),
  speed: (v) => ([0.5, 1, 2].includes(toNum(v)) ? toNum(v) : undefined),
  fx: oneOf(...FX),
  rFx: oneOf(...FX),
  pf: oneOf(...FEEL_PF),
  page: oneOf(...PAGES),
  pagesData,
  rStyle: oneOf(...RSTYLES),
  rGenre: text(64),
  aGenre: text(64),
  rDensity: unit(),
  rHuman: unit(),
  rSync: unit(),
  rLength: unit(),
  rVoice: oneOf('auto', 'close', 'spread', 'split', 'shell', 'high'),
  rFeel: oneOf('auto', 'straight', 'shuffle', 'triplet'),
  bpm: int(60, 180),
  sound: oneOf('pluck', 'glass', 'soft'),
  pad: bool(),
  thru: bool(),
  thruLvl: unit(0.1, 1),
  syncAud: bool(),
  skin: text(64),
  look21: bool(),
  look27: bool(),
  f102: bool(),
  cap: mendTake,
  take: mendTake,
  mixBal: unit(),
  src: oneOf('live', 'prog', 'cap'),
  keyOv: keyChoice,
  prog: progression,
  preset: int(-1, PRESETS.length - 1),
  latch: bool(),
  slots: (v) => mendCards(v) ?? undefined,
  sel: cardIndex,
  playing: cardIndex,
  kbOct: int(-1, 2),
  w: width,
  pick: text(200),
  busyLvl: busy,
  calm: bool(),
  ilock: locks,
  rGroove: oneOf('own', 'lock', 'answer'),
  kbOpen: bool(),
  uiMore: bool(),
  // Any other span is dropped and the roll shows 8 bars (spanOf in gen/rollMath.js).
  rollBars: (v) => (TAKE_BARS.includes(toNum(v)) ? toNum(v) : undefined),
  rollPage: int(0, 7),
  secOn: bool(),
  secK: text(64),
  song: songParts,
  songOn: bool(),
  songPa: bool(),
  songStart: int(1, 999),
  edLoved,
});

/**
 * Copies the known keys of `src` (all of FIELDS, or only `keys`) into S,
 * each brought into range; unknown keys and values that cannot be read are
 * left out, so S keeps its own value there. Returns the keys taken.
 */
export function mergeKnown(S, src, keys = Object.keys(FIELDS)) {
  const taken = [];
  if (!isObj(src)) return taken;
  for (const key of keys) {
    if (!own(FIELDS, key) || !own(src, key)) continue;
    const v = FIELDS[key](src[key]);
    if (v === undefined) continue;
    S[key] = v;
    taken.push(key);
  }
  return taken;
}

/** Older looks: a state from before the look21 marker that used no look or "night" gets "aurora". */
export function look21(S, src) {
  if (!isObj(src)) return;
  if (!src.look21 && (src.skin === undefined || src.skin === 'night')) S.skin = 'aurora';
  S.look21 = true;
}

/** Before the look27 marker every state starts in "clean"; before f102 Latch starts off. */
export function look27(S, src) {
  if (!isObj(src)) return;
  if (!src.look27) S.skin = 'clean';
  if (!src.f102) S.latch = false;
  S.look27 = true;
  S.f102 = true;
}

/** The state a browser page starts with: the defaults, then what local storage holds at v 1. */
export function browserStart(savedText) {
  const S = defaultState(false);
  const saved = parseSaved(savedText);
  if (isObj(saved) && saved.v === 1 && isObj(saved.s)) mergeKnown(S, saved.s);
  return S;
}

/** True when S holds eight cards, each with a genome. */
export const hasCards = (S) => mendCards(S.slots) !== null;
