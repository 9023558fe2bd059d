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
