// The section cache: for each card, the section genomes made from its idea,
// their events and their notes over the chords in use. Never stored. A
// card's entry goes when its idea changes (an edit changes the idea too);
// its events are remade when the speed changes and its notes when the
// chords do.

import { cardEv } from './cardNotes.js';
import { secMake, secVel } from './sections.js';
import { realize, clampRange } from './realize.js';
import { isObj } from './helpers.js';
import { SEC_IDS } from './song.js';

const cards = new Map();
// Notes over at most this many chord settings per section (the roll's, the sync's, the live ones).
const NOTE_KEYS = 4;

/** The card's idea without its note edits: sections are made from the idea itself. */
export function bareIdea(g) {
  if (!isObj(g) || !Object.prototype.hasOwnProperty.call(g, 'ed')) return g;
  const { ed, ...rest } = g;
  return rest;
}

function entryFor(i, g, speed) {
  const gKey = JSON.stringify(g ?? null);
  let entry = cards.get(i);
  if (!entry || entry.gKey !== gKey) {
    entry = { gKey, speed, secs: new Map() };
    cards.set(i, entry);
  }
  if (entry.speed !== speed) {
    // Same idea at another speed: the genomes stay, events and notes are remade.
    for (const s of entry.secs.values()) {
      s.ev = null;
      s.notes.clear();
    }
    entry.speed = speed;
  }
  return entry;
}

/**
 * Card i's section `key` ({ g, ev, notes }), made when missing; null for no
 * idea or an unknown section. Options: speed; chordKey, any value naming the
 * chords (notes are made once per value); chordFor(bar, tick);
 * carry(events, sectionGenome), which brings the card's note edits onto the
 * section's events; realizeWith(events, chordFor, range, sectionGenome) in
 * place of plain realisation.
 */
export function secOf(i, g, key, opts = {}) {
  if (!SEC_IDS.includes(key) || !isObj(g)) return null;
  const speed = opts.speed ?? 1;
  const entry = entryFor(i, g, speed);
  let s = entry.secs.get(key);
  if (!s) {
    const sg = secMake(bareIdea(g), key);
    if (!sg) return null;
    s = { g: sg, ev: null, notes: new Map() };
    entry.secs.set(key, s);
  }
  if (!s.ev) {
    let ev = cardEv(s.g, { speed });
    if (typeof opts.carry === 'function') ev = opts.carry(ev, s.g);
    s.ev = secVel(key, ev);
  }
  const nk = opts.chordKey === undefined ? '' : String(opts.chordKey);
  let notes = s.notes.get(nk);
  if (!notes) {
    const chordFor = typeof opts.chordFor === 'function' ? opts.chordFor : () => null;
    const range = clampRange(s.g.range);
    notes = typeof opts.realizeWith === 'function' ? opts.realizeWith(s.ev, chordFor, range, s.g) : realize(s.ev, chordFor, range);
    if (s.notes.size >= NOTE_KEYS) s.notes.clear();
    s.notes.set(nk, notes);
  }
  return { g: s.g, ev: s.ev, notes };
}

/** Drops card i's sections (every card's without an index): its idea or its edits changed. */
export function invalidateSec(i) {
  if (i === undefined) cards.clear();
  else cards.delete(i);
}

/** The same, by the name the note editor calls. */
export const dropSecCache = invalidateSec;

/** Drops every card's section notes (not their genomes): the chords changed. */
export function invalidateSecNotes() {
  for (const entry of cards.values()) for (const s of entry.secs.values()) s.notes.clear();
}
