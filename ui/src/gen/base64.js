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

/** The bytes of Base64 text; characters outside the alphabet are skipped, padding ends it. */
export function fromB64(text) {
  const s = String(text ?? '');
  const out = [];
  let acc = 0;
  let bits = 0;
  for (const ch of s) {
    if (ch === '=') break;
    const v = ALPHABET.indexOf(ch);
    if (v < 0) continue;
    acc = (acc << 6) | v;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push((acc >> bits) & 255);
    }
  }
  return Uint8Array.from(out);
}
