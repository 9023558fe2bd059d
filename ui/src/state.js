// The page state record S: every key with its default, the keys a new
// instance takes from the last settings, and the compact text in which the
// state is saved (into the project through "sync", or into local storage).

import { PRESETS } from './gen/chordTables.js';

/** The three tabs, each with its own eight cards. */
export const PAGES = Object.freeze(['arp', 'rhythm', 'mix']);

export const CARDS = 8;

/** The first cards a page ever shows come from this fill seed. */
export const FIRST_SEED = 20261022;

/** Browser local storage keys. */
export const STORE_KEY = 'tarovin-proto-v2';
export const PRESETS_KEY = 'tarovin-presets-v1';
export const LOVED_KEY = 'tarovin-loved-v1';

/** The settings a new instance takes from the last one: never chords, key, source or cards. */
export const LAST_KEYS = Object.freeze([
  'pf', 'mixBal', 'ilock', 'aGenre', 'char', 'energy', 'human', 'surprise', 'colour', 'range', 'rate', 'speed',
  'fx', 'rFx', 'page', 'rStyle', 'rGenre', 'rDensity', 'rHuman', 'rSync', 'rLength', 'rVoice', 'rFeel', 'rGroove',
  'skin', 'look21', 'look27', 'f102', 'w', 'latch', 'syncAud', 'kbOpen',
]);

/** Style variables that colour each Character. */
export const CHAR_VAR = Object.freeze({
  Pulse: '--c-pulse', Flow: '--c-flow', Bounce: '--c-bounce', Broken: '--c-broken', Wild: '--c-wild',
});

const emptyCards = () => Array.from({ length: CARDS }, () => ({ g: null, locked: false }));

/**
 * A fresh state with every default, in the record's key order. Inside the
 * plug-in the chords follow the input ("live"); in a browser they come from
 * the typed progression.
 */
export function defaultState(plugin) {
  return {
    char: 'Pulse',
    energy: 0.58,
    human: 0.66,
    surprise: 0.5,
    colour: 0,
    range: 2,
    rate: 'auto',
    speed: 1,
    fx: 'auto',
    rFx: 'auto',
    pf: 'off',
    page: 'arp',
    pagesData: {},
    rStyle: 'Stabs',
    rGenre: '',
    aGenre: '',
    rDensity: 0.55,
    rHuman: 0.6,
    rSync: 0.45,
    rLength: 0.5,
    rVoice: 'auto',
    rFeel: 'auto',
    bpm: 122,
    sound: 'pluck',
    pad: true,
    thru: false,
    thruLvl: 0.7,
    syncAud: true,
    skin: 'clean',
    look21: true,
    look27: true,
    f102: true,
    cap: null,
    take: null,
    mixBal: 0.5,
    src: plugin ? 'live' : 'prog',
    keyOv: -1,
    prog: [...PRESETS[0].chords],
    preset: 0,
    latch: false,
    slots: emptyCards(),
    sel: 0,
    playing: 0,
    kbOct: 0,
    w: '1200',
    pick: '',
  };
}

/** The page's view of the processor, filled from "tick". */
export function defaultStatus() {
  return {
    tick: -1,
    at: 0,
    running: false,
    host: false,
    lastHost: false,
    bpm: 120,
    held: [],
    key: 0,
    audition: false,
    slot: -1,
    pending: -1,
    sc: null,
    hb: -1,
    sig: '',
    vl: { raw: 0, ok: false, r: 0, o: 0 },
    now: true,
  };
}

export const RHY = (S) => S.page === 'rhythm';
export const MIXP = (S) => S.page === 'mix';

/** A card as it is stored: its genome and whether it is hearted, nothing cached. */
export const storedCard = (c) => ({ g: c && c.g !== undefined ? c.g : null, locked: !!(c && c.locked) });

/**
 * The state as compact JSON: {"v":1,"s":...}, cards reduced to {g, locked}
 * and the open tab left out of pagesData (its cards are the state's own).
 * JSON.stringify writes the latch marker as "f102":true, the exact text the
 * processor looks for before it honours Latch.
 */
export function stateJson(S) {
  const s = {};
  for (const key of Object.keys(S)) {
    const v = S[key];
    if (key === 'slots') s.slots = Array.isArray(v) ? v.map(storedCard) : v;
    else if (key === 'pagesData' && v && typeof v === 'object') {
      const others = {};
      for (const p of Object.keys(v)) if (p !== S.page) others[p] = v[p];
      s.pagesData = others;
    } else s[key] = v;
  }
  return JSON.stringify({ v: 1, s });
}

/** The last-settings text: {"v":1,"on":remember,"s":every LAST_KEYS key that is set}. */
export function lastSettingsJson(S, on) {
  const s = {};
  for (const key of LAST_KEYS) if (S[key] !== undefined) s[key] = S[key];
  return JSON.stringify({ v: 1, on: !!on, s });
}

/**
 * The label under a card's name: a chord rhythm shows its music style or
 * else its style, an Arp + Chords idea its Character, "+" and its chord
 * style, any other idea its Character.
 */
export function charLabel(g) {
  if (!g || typeof g !== 'object') return '';
  if (g.kind === 'rhythm') return String(g.genre || g.style || '');
  if (g.kind === 'mix') {
    const a = g.a && typeof g.a === 'object' ? g.a : {};
    const c = g.c && typeof g.c === 'object' ? g.c : {};
    return `${a.char || 'Pulse'} + ${c.style || 'Stabs'}`;
  }
  return String(g.char || '');
}
