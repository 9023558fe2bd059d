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
