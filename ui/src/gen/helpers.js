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

// stableSort for the three orders the generator sorts by most (a field, or
// t then off, compared by difference): the same order, made without the
// general sort's wrappers, and a list already in order (nearly every one) is
// only looked at. A list with a field that is not a finite number takes the
// general sort. Fields are read by name: a field read by a name held in a
// variable is slow when many kinds of record pass through.

/** stableSort(list, (a, b) => a.tick - b.tick). */
export function stableSortByTick(list) {
  const n = list.length;
  let sorted = true;
  let prev = 0;
  for (let i = 0; i < n; i++) {
    const v = list[i].tick;
    if (!Number.isFinite(v)) return stableSort(list, byFields('tick'));
    if (i > 0 && v < prev) sorted = false;
    prev = v;
  }
  if (sorted) return list.slice();
  const k1 = new Float64Array(n);
  for (let i = 0; i < n; i++) k1[i] = list[i].tick;
  return byPositions(list, k1, null);
}

/** stableSort(list, (a, b) => a.t - b.t). */
export function stableSortByT(list) {
  const n = list.length;
  let sorted = true;
  let prev = 0;
  for (let i = 0; i < n; i++) {
    const v = list[i].t;
    if (!Number.isFinite(v)) return stableSort(list, byFields('t'));
    if (i > 0 && v < prev) sorted = false;
    prev = v;
  }
  if (sorted) return list.slice();
  const k1 = new Float64Array(n);
  for (let i = 0; i < n; i++) k1[i] = list[i].t;
  return byPositions(list, k1, null);
}

/** stableSort(list, (a, b) => a.t - b.t || a.off - b.off). */
export function stableSortByTOff(list) {
  const n = list.length;
  let sorted = true;
  let p1 = 0;
  let p2 = 0;
  for (let i = 0; i < n; i++) {
    const x = list[i];
    const v1 = x.t;
    const v2 = x.off;
    if (!Number.isFinite(v1) || !Number.isFinite(v2)) return stableSort(list, byFields('t', 'off'));
    if (i > 0 && (v1 < p1 || (v1 === p1 && v2 < p2))) sorted = false;
    p1 = v1;
    p2 = v2;
  }
  if (sorted) return list.slice();
  const k1 = new Float64Array(n);
  const k2 = new Float64Array(n);
  for (let i = 0; i < n; i++) {
    k1[i] = list[i].t;
    k2[i] = list[i].off;
  }
  return byPositions(list, k1, k2);
}

/** The list in the order of its keys (k2 breaking ties, then position). */
function byPositions(list, k1, k2) {
  const n = list.length;
  const a = new Array(n);
  for (let i = 0; i < n; i++) a[i] = i;
  if (k2) a.sort((i, j) => k1[i] - k1[j] || k2[i] - k2[j] || i - j);
  else a.sort((i, j) => k1[i] - k1[j] || i - j);
  for (let i = 0; i < n; i++) a[i] = list[a[i]];
  return a;
}

function byFields(key, key2) {
  if (key2 === undefined) return (a, b) => a[key] - b[key];
  return (a, b) => a[key] - b[key] || a[key2] - b[key2];
}
