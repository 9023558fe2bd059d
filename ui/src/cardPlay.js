// What each card plays: its events and its notes over the page's chords, as
// the roll shows them and the "sync" message carries them. Events and notes
// come from the card cache; the chords come from the page's chord source.

import { slotNotes } from './gen/cardNotes.js';
import { realize, clampRange } from './gen/realize.js';
import { realizeIdea } from './gen/realizeLayer.js';
import { vlWord } from './gen/voiceLeading.js';
import { chordSource, progChordFor } from './gen/chordSources.js';
import { stableSort } from './gen/helpers.js';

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

export const hasPartMarks = (ev) => ev.some((e) => e.mx === 0 || e.mx === 1);

/** Arp and chord events of an Arp + Chords card, with each part's range and the arp's shift. */
export function mixParts(ev) {
  const arp = ev.filter((e) => e.mx === 0);
  const chords = ev.filter((e) => e.mx === 1);
  return {
    arp,
    chords,
    range: arp.length ? clampRange(arp[0].mrg) : 2,
    range2: chords.length ? clampRange(chords[0].mrg) : 2,
    shift: arp.length && Number(arp[0].msh) === 12 ? 12 : 0,
  };
}

/**
 * A card's notes: its idea's realisation (voice-led when the idea leads its
 * voices, from `liveState` over the live chord), or for an Arp + Chords card
 * each part with its own range, only the arp voice-led, the arp raised by its
 * shift (at most 127), joined and ordered by tick, then pitch.
 */
export function realizeCard(ev, chordFor, range, liveState = null) {
  if (!hasPartMarks(ev)) return realizeIdea(ev, chordFor, range, liveState);
  const p = mixParts(ev);
  const arp = realizeIdea(p.arp, chordFor, p.range, liveState).map((n) => ({ ...n, pitch: Math.min(127, n.pitch + p.shift) }));
  const chords = realize(p.chords, chordFor, p.range2);
  return stableSort([...arp, ...chords], (a, b) => a.tick - b.tick || a.pitch - b.pitch);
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
    chordFor: chordSource(ctx),
    chordKey: `${chordKey(ctx)}|${vlWord(live)}`,
    realizeWith: (events, chordFor, range) => realizeCard(events, chordFor, range, live),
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
