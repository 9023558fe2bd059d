// The one way a value reaches page markup: every text the page puts into
// innerHTML (names, messages, anything stored or typed) goes through esc().

const ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };

/** `v` as text that markup shows as it stands, inside elements and double-quoted attributes. */
export function esc(v) {
  return String(v ?? '').replace(/[&<>"]/g, (c) => ESCAPES[c]);
}
