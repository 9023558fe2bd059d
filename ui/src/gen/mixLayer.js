// Arp + Chords cards: the outermost layers of rendering and realisation. A
// Mix genome keeps its arp and its chord rhythm as two parts; each renders
// through every lower layer on its own, its events marked with the part
// (`mx` 0 arp, 1 chords), the part's range (`mrg`) and the arp's octave shift
// (`msh`), so the processor and the page realise each part with its own range.

import { clampRange } from './realize.js';
import { isObj, stableSort } from './helpers.js';


/** Whether a genome is an Arp + Chords idea. */
export const isMix = (g) => isObj(g) && g.kind === 'mix';

/** The balance of a Mix genome: 0 mostly chords, 1 mostly arp; 0.5 when unset. */
export function mixBal(g) {
  const b = Number(g && g.bal);
  return g && g.bal !== undefined && Number.isFinite(b) ? Math.min(1, Math.max(0, b)) : 0.5;
}

/** Velocity factors of the two parts: the louder part stays as made, the other comes down to 45 %. */
export function mixGains(bal) {
  return {
    arp: bal < 0.5 ? 0.45 + 1.1 * bal : 1,
    chords: bal > 0.5 ? 0.45 + 1.1 * (1 - bal) : 1,
  };
}

/** The arp's octave shift: up an octave at range 1 or 2, so it sits above the chords. */
export const mixShift = (arp) => (clampRange(arp && arp.range) <= 2 ? 12 : 0);

/**
 * One part of a Mix genome to render or shape: the arp ("a", with the card's
 * voice leading and speed) or the chords ("c", with the speed).
 */
export function mixPart(g, which) {
  const src = which === 'a' ? g.a : g.c;
  if (!isObj(src)) return null;
  const part = { ...src };
  if (which === 'a') {
    if (g.vl !== undefined) part.vl = g.vl;
    else delete part.vl;
  }
  if (g.speed !== undefined) part.speed = g.speed;
  else delete part.speed;
  return part;
}

const gained = (vel, gain) => Math.min(127, Math.max(1, Math.floor(vel * gain + 0.5)));

/**
 * The render layer: the arp events, then the chord events, each part rendered
 * by renderPart (all lower layers) with its gain and marks.
 */
export function mixRender(g, renderPart) {
  const a = mixPart(g, 'a');
  const c = mixPart(g, 'c');
  const gains = mixGains(mixBal(g));
  const out = [];
  if (a) {
    const range = clampRange(a.range);
    const shift = mixShift(a);
    for (const e of renderPart(a)) out.push({ ...e, vel: gained(e.vel, gains.arp), mx: 0, mrg: range, msh: shift });
  }
  if (c) {
    const range = clampRange(c.range);
    for (const e of renderPart(c)) out.push({ ...e, vel: gained(e.vel, gains.chords), mx: 1, mrg: range });
  }
  return out;
}

/** Whether events carry Arp + Chords part marks. */
export const hasPartMarks = (ev) => Array.isArray(ev) && ev.some((e) => e.mx === 0 || e.mx === 1);

/** The arp and chord events of a Mix card's events, with each part's range and the arp's shift. */
export function mixSplit(ev) {
  const arp = ev.filter((e) => e.mx === 0);
  const chords = ev.filter((e) => e.mx === 1);
  return {
    arp,
    chords,
    range: arp.length ? clampRange(arp[0].mrg) : 2,
    range2: chords.length ? clampRange(chords[0].mrg) : 2,
    shift: arp.length && Number(arp[0].msh) === 12 ? 12 : 0,
  };
}

/** The two parts' notes joined: the arp raised by its shift (at most 127), ordered by tick, then pitch. */
export function mixJoin(arpNotes, chordNotes, shift) {
  const arp = arpNotes.map((n) => ({ ...n, pitch: Math.min(127, n.pitch + shift) }));
  return stableSort([...arp, ...chordNotes], (a, b) => a.tick - b.tick || a.pitch - b.pitch);
}

/**
 * The realisation layer: events with part marks realise part by part, the
 * arp by realiseArp(events, range) (voice-led when it qualifies), the chords
 * by realiseChords(events, range); other events by realiseArp alone.
 */
export function mixRealize(events, range, realiseArp, realiseChords) {
  if (!hasPartMarks(events)) return realiseArp(events, range);
  const p = mixSplit(events);
  return mixJoin(realiseArp(p.arp, p.range), realiseChords(p.chords, p.range2), p.shift);
}
