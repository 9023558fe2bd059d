// Seeded random sources and the seed rules. Every random draw of the
// generator comes from a source made here, so an idea's seeds fix its events.

/** A seed as the unsigned 32-bit word the generator uses (modulo 2^32). */
export function u32(seed) {
  return Number(seed) >>> 0;
}

/** XOR of a seed with a constant, both taken as signed 32-bit, read unsigned. */
export function xorSeed(seed, constant) {
  return ((Number(seed) | 0) ^ (constant | 0)) >>> 0;
}

/** Sum of seeds modulo 2^32. */
export function addSeeds(...parts) {
  let s = 0;
  for (const p of parts) s = (s + (Number(p) >>> 0)) >>> 0;
  return s;
}

/** Mulberry32: a function of no arguments returning doubles in [0, 1). */
export function rng(seed) {
  // The state is kept as a signed 32-bit word: every step reads it only
  // through 32-bit operations, so the draws are those of the unsigned word,
  // and a small integer is stored without a number box of its own per draw.
  let a = u32(seed) | 0;
  return function next() {
    a = (a + 0x6d2b79f5) | 0;
    let t = Math.imul(a ^ (a >>> 15), a | 1);
    t = (t + Math.imul(t ^ (t >>> 7), t | 61)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** The element at floor(r() * length). One draw. */
export function pick(list, r) {
  return list[Math.floor(r() * list.length)];
}

/**
 * Weighted choice: walk the list subtracting weights from r() * sum and take
 * the first element at which the rest is <= 0, else the last. One draw. A draw
 * exactly on a boundary takes the earlier element; all weights 0 give the first.
 */
export function wpick(list, weights, r) {
  let s = 0;
  for (let i = 0; i < list.length; i++) s += weights[i];
  let x = r() * s;
  for (let i = 0; i < list.length; i++) {
    x -= weights[i];
    if (x <= 0) return list[i];
  }
  return list[list.length - 1];
}

// Page-wide counter mixed into fresh seeds; not stored, starts at 1 per page.
let seedCounter = 1;

/**
 * A fresh seed: floor(u * 2147483647) XOR (n * 0x9E3779B1 mod 2^32) on signed
 * 32-bit integers, so it may be negative (users reduce it modulo 2^32). u comes
 * from r when given, else from the platform's unseeded random numbers.
 */
export function newSeed(r) {
  const u = typeof r === 'function' ? r() : Math.random();
  const n = seedCounter++;
  return Math.floor(u * 2147483647) ^ Math.imul(n, 0x9e3779b1);
}

/** Puts the fresh-seed counter back (to 1 unless told), as at page load. */
export function resetSeedCounter(n = 1) {
  seedCounter = n;
}

/** The counter's next value, for tests and diagnostics. */
export function seedCounterValue() {
  return seedCounter;
}

// Constants that derive one part's seed from another, so changing one part of
// an idea leaves the random draws of the others where they were.
export const SEED_XOR = Object.freeze({
  fxRecipe: 0x2c1b3c6d,
  seqExtra: 0x7f4a7c15,
  defaults: 0x6d2b79f5,
  keepFull: 0x0f17a3,
  anticipation: 0x5bd1e995,
  colour: 0x5c0105,
  hook: 0x2f6b1a9d,
  fxStutter: 0x51ed27,
  fxGhost: 0x7f4a7c15,
  fxEcho: 0x3c6ef372,
  fxRiser: 0x1b873593,
  radical: 0x2545f491,
});

/** Seed of candidate k of a page fill (k may carry a sub-candidate offset). */
export function candidateSeed(fillSeed, k) {
  return addSeeds(fillSeed, k * 7919);
}

/** Candidate index of Calm/Busy sub-candidate j of candidate k. */
export function subCandidateIndex(k, j) {
  return k + j * 100003;
}

/** Seed of take k of take i. */
export function takeSeed(seed, k, i) {
  return addSeeds(seed, k * 7919, i * 104729);
}
