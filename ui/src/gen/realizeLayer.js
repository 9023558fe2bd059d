// The realisation every card and judgement goes through, in layers: an Arp +
// Chords card realises part by part (outermost); a voice-led idea (Voicing
// on, no fixed step) plays through voice leading; every other idea exactly as
// plain realisation makes it.

import { realize, realizedStarts } from './realize.js';
import { vlOn, vlRealize, vlCopy, vlFresh } from './voiceLeading.js';
import { mixRealize, hasPartMarks } from './mixLayer.js';

function voiced(events, chordFor, range, liveState) {
  if (!vlOn(events)) return realize(events, chordFor, range);
  return vlRealize(events, chordFor, range, liveState ? vlCopy(liveState) : vlFresh());
}

/**
 * The notes of an idea's events over chordFor(bar, tick). `liveState` is the
 * voice state the live input is played in (only for the live chord source);
 * without it a voice-led idea starts from a fresh state, its first chord at
 * its own voicing. The state given is never changed. An Arp + Chords card's
 * arp (voice-led when it qualifies) and chords realise with their own ranges,
 * the arp raised by its shift, joined in order of tick, then pitch.
 */
export function realizeIdea(events, chordFor, range, liveState = null) {
  return mixRealize(
    events,
    range,
    (ev, r) => voiced(ev, chordFor, r, liveState),
    (ev, r) => realize(ev, chordFor, r),
  );
}

/**
 * The start ticks of the notes realizeIdea makes of `events` over chordFor
 * (any order), when they are realised plainly, one note an event; null for an
 * Arp + Chords card or a voice-led idea, whose notes only realizeIdea gives.
 */
export function realizedStartsOf(events, chordFor) {
  if (hasPartMarks(events) || vlOn(events)) return null;
  return realizedStarts(events, chordFor);
}
