// The user's own presets: reading the stored list (a per-user file or local
// storage that any version, or the user, may have written), building a
// record from the page state, and the text it is stored as.

import { CHAR_NAMES } from './gen/characters.js';
import { genreOf } from './gen/styles.js';
import { GENRE } from './gen/rhythmTables.js';
import { normaliseGenome } from './gen/mend.js';
import { isObj } from './gen/helpers.js';
import { PAGES, CARDS, storedCard } from './state.js';
import { FIELDS, parseSaved, mendCards, plainData } from './stateMend.js';

/** The store keeps at most this much text; a longer list is never sent. */
export const MAX_PRESETS_TEXT = 7999999;
export const NAME_MAX = 40;

const own = (o, k) => Object.prototype.hasOwnProperty.call(o, k);
const round3 = (v) => Math.round(v * 1000) / 1000;
const knob = (v) => {
  const n = FIELDS.energy(v);
  return n === undefined ? undefined : round3(n);
};

/** The eight cards of one tab with every genome mended, or null. */
function mendTabCards(v) {
  const cards = mendCards(v);
  if (!cards) return null;
  const out = [];
  for (const c of cards) {
    const g = normaliseGenome(c.g);
    if (!g) return null;
    out.push({ g: plainData(g), locked: c.locked });
  }
  return out;
}

function mendR(r) {
  const out = {};
  if (!isObj(r)) return out;
  if (own(r, 'style')) out.style = FIELDS.rStyle(r.style) ?? 'Stabs';
  for (const k of ['density', 'human', 'sync', 'length']) {
    const v = knob(r[k]);
    if (v !== undefined) out[k] = v;
  }
  const menus = [['voice', FIELDS.rVoice], ['feel', FIELDS.rFeel], ['fx', FIELDS.rFx], ['groove', FIELDS.rGroove]];
  for (const [k, fix] of menus) {
    const v = fix(r[k]);
    if (v !== undefined) out[k] = v;
  }
  if (typeof r.genre === 'string') out.genre = own(GENRE, r.genre) ? r.genre : '';
  return out;
}

/** One stored entry brought into range, or null when it has no name or no known Character. */
export function mendPreset(p) {
  if (!isObj(p) || typeof p.n !== 'string' || !p.n.trim() || !CHAR_NAMES.includes(p.char)) return null;
  const out = { n: p.n.trim().slice(0, NAME_MAX), char: p.char };
  if (genreOf(p.agenre)) out.agenre = p.agenre;
  for (const k of ['energy', 'human', 'surprise']) {
    const v = knob(p[k]);
    if (v !== undefined) out[k] = v;
  }
  const fixes = [['range', FIELDS.range], ['rate', FIELDS.rate], ['speed', FIELDS.speed], ['fx', FIELDS.fx]];
  for (const [k, fix] of fixes) {
    const v = fix(p[k]);
    if (v !== undefined) out[k] = v;
  }
  out.r = mendR(p.r);
  if (isObj(p.cards)) {
    const cards = {};
    for (const tab of PAGES) {
      const c = mendTabCards(p.cards[tab]);
      if (c) cards[tab] = c;
    }
    if (Object.keys(cards).length) out.cards = cards;
  }
  return out;
}

/** The stored list: a JSON array of presets; anything else is an empty list. */
export function loadMy(text) {
  const v = typeof text === 'string' ? parseSaved(text) : Array.isArray(text) ? plainData(text) : null;
  if (!Array.isArray(v)) return [];
  return v.map(mendPreset).filter(Boolean);
}

/** The text the list is stored as, or null when the store could not keep it. */
export function myText(list) {
  const text = JSON.stringify(list);
  return text.length > MAX_PRESETS_TEXT ? null : text;
}

const tabCards = (slots) => (Array.isArray(slots) && slots.length === CARDS && slots.every((c) => c && c.g)
  ? slots.map((c) => JSON.parse(JSON.stringify(storedCard(c)))) : null);

/** The cards a preset keeps: the open tab's eight and every other tab's stored eight. */
export function cardsOf(S) {
  const out = {};
  const data = isObj(S.pagesData) ? S.pagesData : {};
  for (const tab of PAGES) {
    const c = tabCards(tab === S.page ? S.slots : data[tab] && data[tab].slots);
    if (c) out[tab] = c;
  }
  return out;
}

/** A user preset of the controls as they stand, with the cards when asked. */
export function presetRecord(S, name, withCards) {
  const p = { n: name };
  if (genreOf(S.aGenre)) p.agenre = S.aGenre;
  Object.assign(p, {
    char: S.char,
    energy: round3(S.energy),
    human: round3(S.human),
    surprise: round3(S.surprise),
    range: S.range,
    rate: S.rate,
    speed: S.speed,
    fx: S.fx,
    r: {
      style: S.rStyle,
      density: round3(S.rDensity),
      human: round3(S.rHuman),
      sync: round3(S.rSync),
      length: round3(S.rLength),
      voice: S.rVoice,
      feel: S.rFeel,
      fx: S.rFx,
      genre: S.rGenre || '',
      groove: S.rGroove || 'own',
    },
  });
  if (withCards) {
    const cards = cardsOf(S);
    if (Object.keys(cards).length) p.cards = cards;
  }
  return p;
}
