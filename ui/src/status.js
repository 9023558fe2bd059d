// The "tick" message: the processor's play status, about 30 times a second.
// applyTick stores it in the page's status mirror NB and tells the shell
// what changed, so it redraws only that.

const int = (x, fallback) => {
  const n = Math.trunc(Number(x));
  return Number.isFinite(n) ? n : fallback;
};

/** The packed voicing word: bit 16 in force, bits 8-15 the turn, bits 0-7 the octave shift + 1. */
export function decodeVl(raw) {
  const v = int(raw, 0);
  return { raw: v, ok: (v & 0x10000) !== 0, r: (v >> 8) & 0xff, o: (v & 0xff) - 1 };
}

/**
 * Takes one "tick" into NB. `now` is the page clock in ms, `playing` the
 * page's own playing flag. Returns what changed:
 *   { sig, cards, endAudition, forgetKeys, sc, heard, vl, held, running }
 */
export function applyTick(NB, msg, now, playing) {
  const ch = {};
  const wasHost = NB.host;
  const tick = Number(msg.tick);
  NB.tick = Number.isFinite(tick) ? tick : -1;
  NB.at = now;
  NB.host = !!msg.host;
  const bpm = Number(msg.bpm);
  NB.bpm = Number.isFinite(bpm) && bpm > 0 ? bpm : 120;

  if (typeof msg.sig === 'string' && msg.sig !== NB.sig) {
    NB.sig = msg.sig;
    ch.sig = true;
  }

  const slot = int(msg.slot ?? -1, -1);
  const pending = int(msg.pending ?? -1, -1);
  if (slot !== NB.slot || pending !== NB.pending) {
    NB.slot = slot;
    NB.pending = pending;
    ch.cards = true;
  }

  if (NB.host && NB.audition) ch.endAudition = true;
  if (wasHost && !NB.host) ch.forgetKeys = true;

  if (msg.sc && typeof msg.sc === 'object') {
    NB.sc = msg.sc;
    ch.sc = true;
  }

  const hb = int(msg.hb ?? -1, -1);
  if (typeof msg.heard === 'string' || hb !== NB.hb) {
    if (typeof msg.heard === 'string') ch.heard = msg.heard;
    NB.hb = hb;
    ch.hb = true;
  }

  const vl = decodeVl(msg.vl ?? 0);
  if (vl.raw !== NB.vl.raw) {
    NB.vl = vl;
    ch.vl = true;
  }

  NB.now = msg.now !== false;

  const held = Array.isArray(msg.held) ? msg.held.map((n) => int(n, -1)).filter((n) => n >= 0 && n <= 127) : [];
  const key = int(msg.key ?? 0, 0);
  if (held.join(',') !== NB.held.join(',') || key !== NB.key) {
    NB.held = held;
    NB.key = key;
    ch.held = true;
  }

  const running = !!msg.running;
  if (running !== NB.running || running !== playing || NB.host !== NB.lastHost) {
    NB.running = running;
    NB.lastHost = NB.host;
    ch.running = true;
  }
  return ch;
}

/**
 * The tempo box from a tick: null while the host has given no tempo (the
 * box shows "—"), else the rounded tempo the box and S.bpm take.
 */
export function tickTempo(NB, bpmOk) {
  if (bpmOk === false) return null;
  return Math.floor(NB.bpm + 0.5);
}
