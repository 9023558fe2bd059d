// The card cache: each card's events and its notes over the current chords,
// made on demand and never stored. Plain module state, keyed by what the
// values are made from: a card's events follow its genome and the page-wide
// speed; its notes are dropped by invalidateNotes whenever the chords, key or
// input source change (or follow a chord key the caller gives).

import { render } from './render.js';
import { realize, clampRange } from './realize.js';
import { SPEEDS } from './time.js';

const slots = new Map();

const speedOf = (speed) => (SPEEDS.includes(speed) ? speed : 1);

/**
 * A card's events: its genome rendered (at the page-wide speed when that is
 * not 1), then the card's own note edits applied by `applyEd(events, g)`
 * when given.
 */
export function cardEv(g, { speed = 1, applyEd = null } = {}) {
  const sp = speedOf(speed);
  const events = render(sp !== 1 && g && typeof g === 'object' ? { ...g, speed: sp } : g);
  return typeof applyEd === 'function' ? applyEd(events, g) : events;
}

function entryFor(i, g, speed) {
  const evKey = `${JSON.stringify(g ?? null)}|${speed}`;
  let entry = slots.get(i);
  if (!entry || entry.evKey !== evKey) {
    entry = { evKey, ev: null, notes: null, notesKey: undefined };
    slots.set(i, entry);
  }
  return entry;
}

/**
 * Card i's cached events and notes, made when missing: { ev, notes }.
 * Options: speed and applyEd (as cardEv); chordFor(bar, tick), the chord
 * source; chordKey, any value naming the chords in use (notes are remade
 * when it changes); realizeWith(ev, chordFor, range, g) in place of plain
 * realisation (voice-led and Arp + Chords ideas); tag(notes, ev, chordFor,
 * range), which indexes the notes for the note editor.
 */
export function slotNotes(i, g, opts = {}) {
  const speed = speedOf(opts.speed);
  const entry = entryFor(i, g, speed);
  if (!entry.ev) entry.ev = cardEv(g, { speed, applyEd: opts.applyEd });
  if (entry.notes && opts.chordKey !== undefined && entry.notesKey !== opts.chordKey) entry.notes = null;
  if (!entry.notes) {
    const chordFor = typeof opts.chordFor === 'function' ? opts.chordFor : () => null;
    const range = clampRange(g && g.range);
    const made = typeof opts.realizeWith === 'function'
      ? opts.realizeWith(entry.ev, chordFor, range, g)
      : realize(entry.ev, chordFor, range);
    entry.notes = typeof opts.tag === 'function' ? opts.tag(made, entry.ev, chordFor, range) : made;
    entry.notesKey = opts.chordKey;
  }
  return { ev: entry.ev, notes: entry.notes };
}

/** Drops every card's cached notes (not its events): the chords, key or input source changed. */
export function invalidateNotes() {
  for (const entry of slots.values()) entry.notes = null;
}

/** Drops a card's events and notes (or every card's, without an index): speed or edits changed. */
export function invalidateCard(i) {
  if (i === undefined) slots.clear();
  else slots.delete(i);
}
