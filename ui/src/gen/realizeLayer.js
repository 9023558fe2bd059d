// The realisation every card and judgement goes through, in layers: an Arp +
// Chords card realises part by part (outermost); a voice-led idea (Voicing
// on, no fixed step) plays through voice leading; every other idea exactly as
// plain realisation makes it.

import { realize } from './realize.js';
import { vlOn, vlRealize, vlCopy, vlFresh } from './voiceLeading.js';
import { mixRealize } from './mixLayer.js';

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
