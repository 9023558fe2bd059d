// String hashes over 16-bit character codes, so the page and stored files agree on
// ids and seeds whatever characters a name holds.

/** 32-bit FNV-1a (offset basis 0x811C9DC5, prime 16777619) as an unsigned number. */
export function fnv1a(text) {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 16777619) >>> 0;
  }
  return h >>> 0;
}

/** FNV-1a as 8 lower-case hexadecimal digits. */
export function fnv1aHex(text) {
  return fnv1a(text).toString(16).padStart(8, '0');
}

/** djb2: h = h × 33 + code, from 5381, modulo 2^32. */
export function djb2(text) {
  let h = 5381;
  for (let i = 0; i < text.length; i++) h = (Math.imul(h, 33) + text.charCodeAt(i)) >>> 0;
  return h;
}
