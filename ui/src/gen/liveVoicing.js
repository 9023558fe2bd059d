// The voicing the live input plays in. Inside the plug-in the processor
// voice-leads the held chords itself and reports its turn and octave in the
// "tick" word; a page in a plain browser keeps its own state, VL_LIVE, moved
// on every new held chord as the processor would move its own.

import { vlFresh, vlCopy, vlStep, vlRefOf, vlOn, chordKey } from './voiceLeading.js';
import { usableChord } from './realize.js';

/** The browser's live voice state (read only; vlLiveMove and vlLiveReset change it). */
export let VL_LIVE = vlFresh();

const onChord = (state, chord) => !!state.pc && chordKey(state.pc) === chordKey(chord);

/**
 * The voice state a card plays the live chord in: { plugin, vl (the decoded
 * "tick" word), liveChord }. In the plug-in the reported turn and octave over
 * the live chord, or a fresh state when none is reported; in a browser a copy
 * of VL_LIVE while it stands on the live chord, else a fresh state.
 */
export function vlLiveState({ plugin = false, vl = null, liveChord = null } = {}) {
  const chord = usableChord(liveChord);
  if (!chord) return vlFresh();
  if (plugin) {
    if (!vl || !vl.ok) return vlFresh();
    return { pc: chord, r: vl.r, o: vl.o, hc: chord, mem: [] };
  }
  return onChord(VL_LIVE, chord) ? vlCopy(VL_LIVE) : vlFresh();
}

/**
 * A new held chord in the browser: when the playing card voice-leads with
 * steps that are not triad-counted, VL_LIVE steps to it over the card's
 * reference events. Returns VL_LIVE.
 */
export function vlLiveMove(events, liveChord, range) {
  const chord = usableChord(liveChord);
  if (chord && vlOn(events) && !events.some((e) => e && e.tri)) vlStep(VL_LIVE, chord, vlRefOf(events), range);
  return VL_LIVE;
}

/** Forgets the browser's live voicing (the preview starts again from its first chord). */
export function vlLiveReset() {
  VL_LIVE = vlFresh();
}
