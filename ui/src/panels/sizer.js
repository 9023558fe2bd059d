// Window size requests in the plug-in. One "size" is in flight at a time;
// the newest wish waits as the pending size and goes out when the request
// in flight ends: its "resized" answer, a window resize to exactly that
// size, or 120 ms without either. So a fast grip drag never piles up
// resizes, and the last size asked for is the one under the mouse.

export const SIZE_TIMEOUT_MS = 120;
export const MIN_W = 900;
export const MAX_W = 2400;
export const MIN_H = 620;
export const MAX_H = 1600;

/** The plug-in's S, M and L sizes. */
export const PLUGIN_SIZES = Object.freeze({ 960: [900, 620], 1200: [1240, 800], 1480: [1520, 960] });

const clampInt = (v, lo, hi, dflt) => {
  const n = Math.round(Number(v));
  return Number.isFinite(n) ? Math.min(hi, Math.max(lo, n)) : dflt;
};

/** A requested size brought into the host's range. */
export const clampSize = (w, h) => ({ w: clampInt(w, MIN_W, MAX_W, 1240), h: clampInt(h, MIN_H, MAX_H, 800) });

/** A size button shows pressed while the window is within 11 px of its size both ways. */
export const sizePressed = (inner, size) => Math.abs(inner.w - size[0]) <= 11 && Math.abs(inner.h - size[1]) <= 11;

/** The browser stage width after a grip drag of dx pixels from `atPress`. */
export const stageWidth = (atPress, dx) => Math.min(1800, Math.max(360, Math.round(atPress + 2 * dx)));

/**
 * opts: { send(w, h), inner() → { w, h }, setTimer(fn, ms), clearTimer(id), nextFrame(fn) }
 */
export function makeSizer(opts) {
  let pending = null;
  let flight = null;
  let timer = null;

  function flush() {
    if (flight || !pending) return;
    const want = pending;
    pending = null;
    const now = opts.inner();
    if (want.w === now.w && want.h === now.h) return;
    flight = want;
    opts.send(want.w, want.h);
    timer = opts.setTimer(() => {
      timer = null;
      sizeDone();
    }, SIZE_TIMEOUT_MS);
  }

  /** Ends the request in flight; the next waits for the next frame. */
  function sizeDone() {
    if (!flight) return;
    flight = null;
    if (timer !== null) opts.clearTimer(timer);
    timer = null;
    opts.nextFrame(flush);
  }

  function requestSize(w, h) {
    pending = clampSize(w, h);
    flush();
  }

  /** A "resized" answer, or a window resize event with the window's new size. */
  function reached(w, h) {
    if (flight && flight.w === w && flight.h === h) sizeDone();
  }

  return {
    requestSize, sizeDone, reached,
    get inFlight() {
      return flight;
    },
    get pending() {
      return pending;
    },
  };
}
