// Rendered events and the 13-number row in which one travels to the processor.
//
// Event fields: t (tick of the step), off (signed timing offset), dur, k
// (chord-tone index), oct, vel (1-127), ghost, pass (-1, 0, 1), resolve, ant,
// bar (0-7), fill, st (strength), local; optional tri, fix, vl, mx, mrg, msh.

import { stableSortByTOff } from './helpers.js';

const num = (x) => (Number.isFinite(+x) ? +x : 0);
const flag = (x) => (x ? 1 : 0);

/** Triad counting as a row number: 2 for four tones, 1 for any other true value. */
export function triCode(tri) {
  if (tri === 2) return 2;
  return tri ? 1 : 0;
}

/** t, off, dur, k, oct, vel, ghost, pass, resolve, ant, bar, tri, fix. */
export function toRow(e) {
  const pass = num(e.pass);
  return [
    num(e.t), num(e.off), num(e.dur), num(e.k), num(e.oct), num(e.vel),
    flag(e.ghost), pass > 0 ? 1 : pass < 0 ? -1 : 0, flag(e.resolve), flag(e.ant),
    num(e.bar), triCode(e.tri), flag(e.fix),
  ];
}

/** The rows of an event list. */
export function toRows(events) {
  return events.map(toRow);
}

/** Events in order of tick, then offset; ties keep their order. */
export function sortEvents(events) {
  return stableSortByTOff(events);
}

/** Events in order of tick, then offset, both finite: as sortEvents would leave them. */
function inEventOrder(events) {
  for (let i = 0; i < events.length; i++) {
    const e = events[i];
    if (!Number.isFinite(e.t) || !Number.isFinite(e.off)) return false;
    if (i > 0) {
      const p = events[i - 1];
      if (e.t < p.t || (e.t === p.t && e.off < p.off)) return false;
    }
  }
  return true;
}

/**
 * sortEvents of a list the caller made and owns: the list itself when it is
 * already in order (a render's lists nearly always are), else a sorted copy.
 */
export function sortOwnEvents(events) {
  return inEventOrder(events) ? events : sortEvents(events);
}
