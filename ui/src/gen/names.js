// Idea names: two words, "Glass Tide".
import { pick } from './rng.js';

export const NAME_A = Object.freeze(['Glass', 'Low', 'Amber', 'Night', 'Velvet', 'Neon', 'Paper', 'Silver', 'Drift', 'Hollow',
  'Warm', 'Lunar', 'Copper', 'Soft', 'Static', 'Blue', 'Golden', 'Tidal', 'Quiet', 'Bright']);
export const NAME_B = Object.freeze(['Tide', 'Thread', 'Spiral', 'Pulse', 'Ladder', 'Ripple', 'Bloom', 'Circuit', 'Halo', 'Step',
  'Wave', 'Loop', 'Ember', 'Arc', 'Weave', 'Flicker', 'Orbit', 'Rain', 'Signal', 'Cascade']);

/** A new name: the first word, then the second, two draws. */
export function drawName(r) {
  const a = pick(NAME_A, r);
  const b = pick(NAME_B, r);
  return `${a} ${b}`;
}

/** The first (0) or second (1) word of a name, split at the first space. */
export function nameWord(name, which) {
  const text = typeof name === 'string' ? name : '';
  const at = text.indexOf(' ');
  if (at < 0) return which === 0 ? text : '';
  return which === 0 ? text.slice(0, at) : text.slice(at + 1);
}
