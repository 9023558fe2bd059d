// What each card plays: its events and its notes over the page's chords, as
// the roll shows them and the "sync" message carries them. Events and notes
// come from the card cache; the chords come from the page's chord source.

import { slotNotes } from './gen/cardNotes.js';
import { clampRange } from './gen/realize.js';
import { realizeIdea } from './gen/realizeLayer.js';
import { vlWord } from './gen/voiceLeading.js';
import { chordSource, progChordFor, progChords, capChords } from './gen/chordSources.js';
import { cardEv } from './gen/cardNotes.js';
import { applyEd, tagIdx } from './gen/noteEdit.js';

/** A card's events at the page's speed with its note edits (numbered for the note editor). */
export function editedEv(g, S) {
  return cardEv(g, { speed: S.speed, applyEd: (ev, idea) => applyEd(ev, idea, S.speed) });
}

/** The chord context of the chord-source functions, from the page state. */
export function chordCtx(S, liveChord = null) {
  return { src: S.src, prog: S.prog, cap: S.cap, keyOv: S.keyOv, liveChord };
}

/** A text naming the chords in use: the card notes are remade when it changes. */
export function chordKey(ctx) {
  const cap = ctx.cap && Array.isArray(ctx.cap.segs) ? JSON.stringify(ctx.cap.segs) : '';
  const live = ctx.liveChord ? JSON.stringify(ctx.liveChord) : '';
  return `${ctx.src}|${(ctx.prog || []).join(',')}|${ctx.keyOv}|${cap}|${live}`;
}

export { hasPartMarks, mixSplit as mixParts } from './gen/mixLayer.js';

/**
 * A card's notes: its idea's realisation through the generator's layers
 * (Arp + Chords part by part; voice-led when the idea leads its voices, from
 * `liveState` over the live chord).
 */
export function realizeCard(ev, chordFor, range, liveState = null) {
  return realizeIdea(ev, chordFor, range, liveState);
}

const progCache = new Map();

/**
 * Card i as the processor is to play it: its events, and its finished notes.
 * With the "live" source the processor realises the events itself over the
 * held chord (in `liveState`, the voicing it reports); the notes sent then are
 * the events over the typed progression. Otherwise they are the notes the roll
 * shows. `shown` is always what the roll shows: the notes over the chord source.
 */
export function cardPlay(i, S, liveChord = null, liveState = null) {
  const slot = S.slots[i];
  const g = slot && slot.g;
  const ctx = chordCtx(S, liveChord);
  // Over the live chord a card plays in the live voicing, so that names its notes too.
  const live = S.src === 'live' ? liveState : null;
  const { ev, notes } = slotNotes(i, g, {
    speed: S.speed,
    applyEd: (events, idea) => applyEd(events, idea, S.speed),
    chordFor: chordSource(ctx),
    chordKey: `${chordKey(ctx)}|${vlWord(live)}`,
    realizeWith: (events, chordFor, range) => realizeCard(events, chordFor, range, live),
    // The roll's notes carry their event numbers, so the note editor can pick them.
    tag: (made, events, chordFor, range) => tagIdx(made, events, chordFor, range, live),
  });
  if (S.src !== 'live') return { g, ev, notes, shown: notes };
  const key = `${JSON.stringify(g ?? null)}|${S.speed}|${(S.prog || []).join(',')}|${S.keyOv}`;
  let progNotes = progCache.get(i);
  if (!progNotes || progNotes.key !== key) {
    progNotes = { key, notes: realizeCard(ev, (bar) => progChordFor(ctx, bar), clampRange(g && g.range)) };
    progCache.set(i, progNotes);
  }
  return { g, ev, notes: progNotes.notes, shown: notes };
}

/**
 * The chords in use by source (the live chord, the captured chords or the
 * typed progression) for ideas that are on no card: { names, realize(g) },
 * or null when there are none. `live` gives the held chord and its voicing.
 */
export function packChords(S, live) {
  const chord = S.src === 'live' ? live.chord() : null;
  const ctx = chordCtx(S, chord);
  let list = [];
  if (S.src === 'live') list = chord ? [chord] : [];
  else if (S.src === 'cap') list = capChords(ctx) || [];
  else list = progChords(ctx).filter(Boolean);
  if (!list.length) return null;
  const chordFor = chordSource(ctx);
  const state = S.src === 'live' ? live.state() : null;
  return {
    names: list.map((c) => String(c.name || '')),
    realize: (g) => realizeCard(editedEv(g, S), chordFor, clampRange(g.range), state),
  };
}
