// Standard Base64 of file bytes, for handing files to the editor ("b64").
// Long files are encoded a piece at a time; every piece but the last holds a
// multiple of 3 bytes, so padding can only ever come at the very end.

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
/** Bytes encoded per piece: 32 KB rounded down to a multiple of 3. */
export const B64_CHUNK = 32766;

function encodePiece(bytes, from, to) {
  let s = '';
  for (let i = from; i < to; i += 3) {
    const n = to - i;
    const a = bytes[i];
    const b = n > 1 ? bytes[i + 1] : 0;
    const c = n > 2 ? bytes[i + 2] : 0;
    s += ALPHABET[a >> 2] + ALPHABET[((a & 3) << 4) | (b >> 4)];
    s += n > 1 ? ALPHABET[((b & 15) << 2) | (c >> 6)] : '=';
    s += n > 2 ? ALPHABET[c & 63] : '=';
  }
  return s;
}

/** Standard Base64 of bytes (a Uint8Array or an array of byte values). */
export function b64(bytes) {
  const u = bytes instanceof Uint8Array ? bytes : Uint8Array.from(bytes || []);
  const pieces = [];
  for (let at = 0; at < u.length; at += B64_CHUNK) pieces.push(encodePiece(u, at, Math.min(u.length, at + B64_CHUNK)));
  return pieces.join('');
}

/**
 * The bytes of Base64 text. White space (line breaks) is skipped; any other
 * character outside the alphabet, a length that is not whole groups of four,
 * or padding anywhere but at the very end is an error: a damaged text must
 * never pass for a shorter file.
 */
export function fromB64(text) {
  const s = String(text ?? '').replace(/[ \t\r\n]/g, '');
  if (s.length % 4 !== 0 || !/^[A-Za-z0-9+/]*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/.test(s)) {
    throw new Error('not Base64');
  }
  const body = s.replace(/=+$/, '');
  const out = new Uint8Array(Math.floor((body.length * 6) / 8));
  let acc = 0;
  let bits = 0;
  let n = 0;
  for (let i = 0; i < body.length; i++) {
    acc = ((acc << 6) | ALPHABET.indexOf(body[i])) & 0xffffff;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out[n++] = (acc >> bits) & 255;
    }
  }
  return out;
}
