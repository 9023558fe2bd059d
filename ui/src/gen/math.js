// Arithmetic shared by every generator module. Stored ideas must render the
// same forever, so rounding is fixed here once (sorting in helpers.js).

/** Rounds half up: floor(x + 0.5), so 2.5 -> 3 and -2.5 -> -2. */
export function round(x) {
  return Math.floor(x + 0.5);
}

/** max(a, min(b, x)). */
export function clamp(x, a, b) {
  return Math.max(a, Math.min(b, x));
}

/** The number of set bits of a 32-bit word. */
export function bitCount(x0) {
  let x = x0 - ((x0 >>> 1) & 0x55555555);
  x = (x & 0x33333333) + ((x >>> 2) & 0x33333333);
  return Math.imul((x + (x >>> 4)) & 0x0f0f0f0f, 0x01010101) >>> 24;
}

/** Mathematical modulo: the result has the sign of m. */
export function mod(x, m) {
  return ((x % m) + m) % m;
}

/**
 * Deep copy through JSON: the copy shares nothing with its source and fields
 * holding undefined vanish, exactly as a stored idea would come back.
 */
export function clone(g) {
  return g === undefined ? undefined : JSON.parse(JSON.stringify(g));
}
