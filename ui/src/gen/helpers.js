// Small helpers the whole page shares: the plain-record test and the sorts whose
// ties keep their order. Stored ideas must render the same forever, so a tie is
// broken by position explicitly rather than left to the engine's sort.

/** A plain record: an object that is neither null nor an array. */
export const isObj = (x) => x !== null && typeof x === 'object' && !Array.isArray(x);

/**
 * A new array sorted by `cmp`; items that compare equal keep their order. A list
 * already in order (the usual case for events made step by step) is copied
 * without sorting, which gives the same result.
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

/** A new array sorted by a numeric key, ascending; equal keys keep their order. */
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
