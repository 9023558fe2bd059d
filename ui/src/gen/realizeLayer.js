// The realisation every card and judgement goes through: a voice-led idea
// (Voicing on, no fixed step) plays through voice leading, every other idea
// exactly as plain realisation makes it.

import { realize } from './realize.js';
import { vlOn, vlRealize, vlCopy, vlFresh } from './voiceLeading.js';

/**
 * The notes of an idea's events over chordFor(bar, tick). `liveState` is the
 * voice state the live input is played in (only for the live chord source);
 * without it a voice-led idea starts from a fresh state, its first chord at
 * its own voicing. The state given is never changed.
 */
export function realizeIdea(events, chordFor, range, liveState = null) {
  if (!vlOn(events)) return realize(events, chordFor, range);
  return vlRealize(events, chordFor, range, liveState ? vlCopy(liveState) : vlFresh());
}
