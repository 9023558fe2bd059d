// What a picked section plays: the section's events and notes over the
// page's chords, the way cardPlay gives them for a card, so the roll, the
// browser preview, the "sync" message and the files all hear the same notes.

import { secOf } from './gen/secNotes.js';
import { vlWord } from './gen/voiceLeading.js';
import { chordSource, progChordFor } from './gen/chordSources.js';
import { chordCtx, chordKey, realizeCard } from './cardPlay.js';

/**
 * Card i's section `key` as the processor is to play it, or null: { g (the
 * section genome), ev, notes (with the "live" source, over the typed
 * progression), shown (over the chord source) }. `carry(events, g,
 * sectionGenome)` brings the card's note edits onto the section's events.
 */
export function secPlay(i, key, S, liveChord = null, liveState = null, carry = null) {
  const slot = S.slots[i];
  const g = slot && slot.g;
  const ctx = chordCtx(S, liveChord);
  const live = S.src === 'live' ? liveState : null;
  const withEd = typeof carry === 'function' ? (ev, sg) => carry(ev, g, sg) : null;
  const sec = secOf(i, g, key, {
    speed: S.speed,
    carry: withEd,
    chordFor: chordSource(ctx),
    chordKey: `${chordKey(ctx)}|${vlWord(live)}`,
    realizeWith: (ev, chordFor, range) => realizeCard(ev, chordFor, range, live),
  });
  if (!sec) return null;
  if (S.src !== 'live') return { g: sec.g, ev: sec.ev, notes: sec.notes, shown: sec.notes };
  const prog = secOf(i, g, key, {
    speed: S.speed,
    carry: withEd,
    chordFor: (bar) => progChordFor(ctx, bar),
    chordKey: `prog|${(S.prog || []).join(',')}|${S.keyOv}`,
    realizeWith: (ev, chordFor, range) => realizeCard(ev, chordFor, range),
  });
  return { g: sec.g, ev: sec.ev, notes: prog.notes, shown: sec.notes };
}
