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

/**
 * stableSort for records ordered by a numeric field, then optionally a
 * second one (each compared by difference): the same order, made without the
 * general sort's wrappers (a stable merge sort; the order of a stable sort is
 * unique). A list with a field that is not a finite number takes the general
 * sort.
 */
export function stableSortNum(list, key, key2) {
  const n = list.length;
  let sorted = true;
  for (let i = 0; i < n; i++) {
    const x = list[i];
    if (!Number.isFinite(x[key]) || (key2 !== undefined && !Number.isFinite(x[key2]))) return stableSort(list, byFields(key, key2));
    if (sorted && i > 0 && after(list[i - 1], x, key, key2)) sorted = false;
  }
  let a = list.slice();
  if (sorted) return a;
  // Runs of RUN by insertion, then merged pairwise; a later item goes before an earlier one only when strictly less.
  const RUN = 12;
  for (let lo = 0; lo < n; lo += RUN) {
    const hi = Math.min(n, lo + RUN);
    for (let j = lo + 1; j < hi; j++) {
      const x = a[j];
      let k = j - 1;
      while (k >= lo && after(a[k], x, key, key2)) {
        a[k + 1] = a[k];
        k--;
      }
      a[k + 1] = x;
    }
  }
  let b = new Array(n);
  for (let width = RUN; width < n; width *= 2) {
    for (let lo = 0; lo < n; lo += 2 * width) {
      const mid = Math.min(n, lo + width);
      const hi = Math.min(n, lo + 2 * width);
      let i = lo;
      let j = mid;
      let o = lo;
      while (i < mid && j < hi) b[o++] = after(a[i], a[j], key, key2) ? a[j++] : a[i++];
      while (i < mid) b[o++] = a[i++];
      while (j < hi) b[o++] = a[j++];
    }
    const t = a;
    a = b;
    b = t;
  }
  return a;
}

/** x comes after y in the order of key, then key2 (finite numbers). */
function after(x, y, key, key2) {
  const d = x[key] - y[key];
  if (d !== 0) return d > 0;
  return key2 !== undefined && x[key2] - y[key2] > 0;
}

function byFields(key, key2) {
  if (key2 === undefined) return (a, b) => a[key] - b[key];
  return (a, b) => a[key] - b[key] || a[key2] - b[key2];
}
