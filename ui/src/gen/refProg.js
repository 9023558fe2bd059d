// The reference progression: the chords candidates are judged over while the
// page has none of its own.

import { parseChord } from './chords.js';
import { annotateKey } from './keys.js';
import { mod } from './math.js';

/** Am7, Fmaj7, Cmaj7, G. */
export const REF_PROG = Object.freeze(['Am7', 'Fmaj7', 'Cmaj7', 'G']);

/** The reference chords, parsed and given their passing sets from their key. */
export function refChords() {
  return annotateKey(REF_PROG.map(parseChord));
}

/** A chord source over a list of chords: bar b plays item b modulo its length. */
export function listChordFor(chords) {
  const list = Array.isArray(chords) ? chords.filter((c) => c && Array.isArray(c.tones)) : [];
  return (bar) => (list.length ? list[mod(Math.trunc(Number(bar)) || 0, list.length)] : null);
}

/** The reference progression as a chord source. */
export function refChordFor() {
  return listChordFor(refChords());
}
