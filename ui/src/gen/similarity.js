// The print of an idea and how alike two prints are. Two ideas whose prints
// are close count as the same idea, whatever their genomes say.

import { BAR } from './time.js';
import { round, bitCount } from './math.js';

/**
 * on: the note onsets on a 60-tick grid; mel: the pitch intervals between
 * successive notes of bars 1-4 (the opening phrase carries the idea).
 */
export function ideaPrint(notes0) {
  const notes = Array.isArray(notes0) ? notes0 : [];
  const on = new Set();
  const mel = [];
  let prev = null;
  for (const n of notes) {
    on.add(round(n.tick / 60));
    if (n.tick < 4 * BAR) {
      if (prev !== null) mel.push(n.pitch - prev);
      prev = n.pitch;
    }
  }
  return { on, mel };
}

// A print's onsets as bits, made once per print: the selection compares each
// candidate with every card kept and chosen. Onsets of an 8-bar idea lie in
// 0..256; a print with any other onset compares by its set.
const WORDS = 9;
const bitSets = new WeakMap();

function bitsOf(print) {
  let bits = bitSets.get(print);
  if (bits === undefined) {
    bits = new Uint32Array(WORDS);
    for (const x of print.on) {
      if (!Number.isInteger(x) || x < 0 || x >= 32 * WORDS) {
        bits = null;
        break;
      }
      bits[x >> 5] |= 1 << (x & 31);
    }
    bitSets.set(print, bits);
  }
  return bits;
}

/**
 * Half onset overlap, half melodic agreement: positions whose intervals
 * share their sign and differ by at most 2 semitones. Two identical prints
 * are always 1, also when they hold no onsets or no intervals.
 */
export function similarity(a, b) {
  let inter = 0;
  const ba = bitsOf(a);
  const bb = ba && bitsOf(b);
  if (bb) {
    for (let i = 0; i < WORDS; i++) inter += bitCount(ba[i] & bb[i]);
  } else {
    const [small, big] = a.on.size <= b.on.size ? [a.on, b.on] : [b.on, a.on];
    for (const x of small) if (big.has(x)) inter++;
  }
  const union = a.on.size + b.on.size - inter;
  const onPart = union === 0 ? 1 : inter / union;
  const la = a.mel.length;
  const lb = b.mel.length;
  let melPart;
  if (la === 0 && lb === 0) melPart = 1;
  else {
    let same = 0;
    const m = Math.min(la, lb);
    for (let i = 0; i < m; i++) {
      const x = a.mel[i];
      const y = b.mel[i];
      if (Math.sign(x) === Math.sign(y) && Math.abs(x - y) <= 2) same++;
    }
    melPart = same / Math.max(la, lb);
  }
  return 0.5 * onPart + 0.5 * melPart;
}
