// Arithmetic shared by every generator module. Stored ideas must render the
// same forever, so rounding and sorting are fixed here once.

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

/**
 * Stable sort by a numeric key (ascending); returns a new array. Array.sort is
 * stable in every engine we run on, but ties must keep their earlier order by
 * contract, so the index breaks them explicitly.
 */
export function stableSortBy(list, key) {
  const keys = list.map(key);
  let i = 1;
  while (i < keys.length && keys[i - 1] <= keys[i]) i++;
  if (i >= keys.length) return list.slice();
  return list
    .map((item, j) => ({ item, j, k: keys[j] }))
    .sort((a, b) => a.k - b.k || a.j - b.j)
    .map((x) => x.item);
}

/**
 * Stable sort by a comparator; returns a new array. A list already in order
 * (the usual case for events made step by step) is copied without sorting,
 * which gives the same result.
 */
export function stableSort(list, cmp) {
  let i = 1;
  while (i < list.length && cmp(list[i - 1], list[i]) <= 0) i++;
  if (i >= list.length) return list.slice();
  return list
    .map((item, j) => ({ item, j }))
    .sort((a, b) => cmp(a.item, b.item) || a.j - b.j)
    .map((x) => x.item);
}
