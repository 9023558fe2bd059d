// The cards as they sound over the live input. The processor reports the notes
// it holds, the key it uses and the voicing it plays in; the page forms the same
// chord from them and realises each card there, so the roll shows what is heard.
// Outside the plug-in the page has no processor: it moves its own live voicing
// with every new held chord.

import { formChord, liveKeyMask } from './gen/keys.js';
import { clampRange } from './gen/realize.js';
import { vlLiveState, vlLiveMove, vlLiveReset } from './gen/liveVoicing.js';
import { cardPlay } from './cardPlay.js';

/**
 * Live cards over the page state S and status mirror NB (held notes, key word
 * and voicing word, as the "tick" message fills them).
 */
export function makeLiveCards({ S, NB, plugin }) {
  let chord = null;
  let heldKey = '';
  // The processor reports the key it uses; a browser page keeps its own chord memory for one.
  const history = plugin ? null : [];

  /** The chord the processor forms from the held notes, with the key it reports. */
  function formLive() {
    const key = `${NB.held.join(',')}|${NB.key}`;
    if (key === heldKey) return false;
    heldKey = key;
    chord = NB.held.length ? formChord(NB.held, history, NB.key).chord : null;
    return true;
  }

  return {
    /** After a "tick": true when the live cards' notes may have changed. */
    onTick(ch) {
      const moved = ch.held ? formLive() : false;
      if (moved && !plugin && chord && Number.isInteger(S.playing) && S.playing >= 0) {
        const play = cardPlay(S.playing, S);
        vlLiveMove(play.ev, chord, clampRange(play.g && play.g.range));
      }
      return moved || !!ch.vl;
    },
    /** The held chord, or null. */
    chord: () => chord,
    /** The key heard: the processor's key word, or the browser's own memory of chords. */
    keyMask: () => (history ? liveKeyMask(history) : NB.key),
    /** The voice state a card plays the live chord in. */
    state: () => vlLiveState({ plugin, vl: NB.vl, liveChord: chord }),
    /** Card i's notes as the roll shows them. */
    shown(i) {
      return cardPlay(i, S, S.src === 'live' ? chord : null, this.state()).shown;
    },
    /** The transport started again: the browser's own voicing starts from the next chord. */
    restart() {
      if (!plugin) vlLiveReset();
    },
  };
}
