// Voice leading: an idea with Voicing on plays each chord in the turn (a
// rotation of its tone ladder) and octave that moves its notes least from the
// chord before, pulled back toward the first chord's register. The processor
// voice-leads the same events live and the page must draw what it plays, so
// every rule here follows the processor's twin exactly:
// - colour sets follow its nested branches (a chord with a third and an
//   altered fifth but no seventh falls back to its first three tones, so
//   dim7 counts C Eb Gb; sus2 counts C D G);
// - a resolving step walks down to one of the chord's own first three tones;
// - costs are compared as exact integers (units of 1 / (10 m)), which picks
//   what the decimal formula with its 1e-9 tie rule picks, on any machine;
// - every modulo is non-negative, and counted colour tones are looked for
//   from 55 to 118.
//
// A voice state is { pc, r, o, hc, mem }: the chord before (null for none),
// its turn and octave, the home chord (null until the first chord) and the
// memory, up to 16 entries { k, r, o } (chord key, turn, octave), oldest first.

import { BAR, BARS } from './time.js';
import { mod } from './math.js';
import {
  readEvent, makePitcher, passClasses, passStep, ladderOf, finishNotes, realizeBars, realizeRead, withReadEvents,
  usableChord, clampRange, TRI_REF, wrap,
} from './realize.js';

/** Octave candidates, in the order they are weighed. */
export const VL_O = Object.freeze([0, -1, 1]);
/** Chords the voice state remembers. */
export const VL_MEM = 16;
/** Reference events weighed at most, as in the processor's fixed list. */
const MAX_REFS = 2048;
const LOWEST = 24;
const HIGHEST = 108;

const bit = (pc) => 1 << mod(pc, 12);
const tonesOf = (c) => (c && Array.isArray(c.tones) ? c.tones : []);

// Keys are asked for once per event; chords are never changed in root or tones once made.
const keys = new WeakMap();

/** A chord's voice-leading key: root, ":" and its tones ("" for no chord). */
export function chordKey(c) {
  if (!c || typeof c !== 'object' || !Array.isArray(c.tones)) return '';
  let key = keys.get(c);
  if (key === undefined) keys.set(c, (key = `${c.root}:${c.tones.join(',')}`));
  return key;
}

const sameChord = (a, b) => !!a && !!b && chordKey(a) === chordKey(b);

/** A fresh voice state: no chord before, turn 0, octave 0, nothing remembered. */
export function vlFresh() {
  return { pc: null, r: 0, o: 0, hc: null, mem: [] };
}

/** A copy that shares nothing with `state`. */
export function vlCopy(state) {
  const s = state || vlFresh();
  return { pc: s.pc, r: s.r, o: s.o, hc: s.hc, mem: s.mem.map((m) => ({ ...m })) };
}

/** The voicing word the processor publishes for a state: bit 16 in use, bits 8-15 the turn, 0-7 the octave + 1. */
export function vlWord(state) {
  if (!state || !state.hc || !state.pc) return 0;
  return 0x10000 + (state.r & 0xff) * 256 + ((state.o + 1) & 0xff);
}

// ---- Colour sets of triad-counted steps ---------------------------------------------

/**
 * The pitch classes a triad-counted step counts under voice leading, in set
 * order, each once: the third, seventh and ninth where the chord has them
 * (3-7-9, 1-3-7, 3-6-9, 1-3-6, 3-5-9), the root, fourth and seventh of a
 * suspended seventh, else the chord's first three tones.
 */
export function vlSet(chord) {
  const tones = tonesOf(chord);
  const n = tones.length;
  if (n < 1) return [];
  let present = 0;
  for (const t of tones) present |= bit(t);
  const has = (c) => ((present >> c) & 1) !== 0;

  const third = has(4) ? 4 : has(3) ? 3 : -1;
  const seventh = has(11) ? 11 : has(10) ? 10 : -1;
  const altered = has(7) ? -1 : has(6) ? 6 : has(8) ? 8 : -1;

  let set = null;
  if (third < 0) {
    if (seventh >= 0) set = [0, has(5) ? 5 : has(2) ? 2 : 7, seventh];
  } else if (altered >= 0) {
    if (seventh >= 0) set = [third, altered, seventh];
  } else if (seventh >= 0) {
    set = has(2) ? [third, seventh, 2] : [0, third, seventh];
  } else if (has(9)) {
    set = has(2) ? [third, 9, 2] : [0, third, 9];
  } else if (has(2)) {
    set = [third, 7, 2];
  }
  if (!set) set = [tones[0], tones[1 % n], tones[2 % n]];

  const out = [];
  for (const offset of set) {
    const pc = mod(chord.root + offset, 12);
    if (!out.includes(pc)) out.push(pc);
  }
  return out;
}

/** vlSet and the first chord tone (in tone order) not yet in it: 1-3-5-7 on 7th chords, 1-3-7-9 on 9th chords. */
export function vlSet4(chord) {
  const set = vlSet(chord);
  for (const t of tonesOf(chord)) {
    const pc = mod(chord.root + t, 12);
    if (!set.includes(pc)) return [...set, pc];
  }
  return set;
}

const maskOf = (pcs) => pcs.reduce((m, pc) => m | bit(pc), 0);

/** vlTriPitch for one chord and range, worked out once: (event read by readEvent) => pitch. */
function makeColourPitcher(chord, range) {
  const plain = makePitcher(chord, range);
  const n = tonesOf(chord).length;
  if (n < 3) return plain;
  const r = clampRange(range);
  const allowed = passClasses(chord);
  const sets = [vlSet(chord), vlSet4(chord)].map((pcs) => ({ size: pcs.length, ladder: ladderOf(maskOf(pcs)) }));
  return (e) => {
    if (!e.tri) return plain(e);
    const set = e.four && n >= 4 ? sets[1] : sets[0];
    const k = wrap(e.k, Math.max(set.size, 1) * r);
    const p = (k < set.ladder.length ? set.ladder[k] : TRI_REF) + 12 * e.oct;
    return e.pass !== 0 ? passStep(p, e.pass, allowed) : p;
  };
}

/** The pitch of a step under voice leading in an idea with triad-counted steps. */
export function vlTriPitch(e, chord, range) {
  return makeColourPitcher(chord, range)(readEvent(e));
}

/**
 * An idea with triad-counted steps under voice leading: plain realisation
 * (bars, octave fit, clamping, finishing), with colour sets for the counted
 * steps. It neither reads nor moves any voice state.
 */
export function vlTriRealize(events, chordFor, range, capacity = Infinity) {
  return realizeBars(events, chordFor, range, capacity, makeColourPitcher);
}

// ---- Turned ladders -------------------------------------------------------------------

/** The tones voice leading ladders through: a chord of 5 or more tones leaves out its fifth. */
export function vlTones(chord) {
  const tones = tonesOf(chord);
  if (tones.length < 5) return tones.slice();
  const fifth = tones.findIndex((t, i) => i >= 1 && mod(t, 12) === 7);
  return fifth < 0 ? tones.slice() : tones.filter((_, i) => i !== fifth);
}

/** vlPitch for one chord and range, worked out once: (event read by readEvent, r, o) => pitch. */
function makeVoicedPitcher(chord, range) {
  const tones = tonesOf(chord);
  const L = vlTones(chord);
  const n = L.length;
  const r = clampRange(range);
  const root = chord ? chord.root : 0;
  const allowed = passClasses(chord || { tones: [], scale: [] });
  let triad = 0;
  for (let i = 0; i < 3 && tones.length > 0; i++) triad |= bit(root + tones[i % tones.length]);
  const onTriad = (p) => ((triad >> mod(p, 12)) & 1) !== 0;

  return (e, turn, octave) => {
    let p;
    if (n < 1) p = 48 + root + 12 * (e.oct + octave);
    else {
      const x = wrap(e.k, n * r) + turn;
      const up = Math.floor(x / n);
      p = 48 + root + L[x - up * n] + 12 * up + 12 * (e.oct + octave);
      // A resolving step lands on a triad tone of the chord itself.
      if (n > 3 && e.resolve) for (let down = 0; down < 11 && !onTriad(p); down++) p -= 1;
    }
    return e.pass !== 0 ? passStep(p, e.pass, allowed) : p;
  };
}

/** The pitch of one event under a turn and octave. */
export function vlPitch(e, chord, range, r, o) {
  return makeVoicedPitcher(chord, range)(readEvent(e), Math.trunc(r) || 0, Math.trunc(o) || 0);
}

/** Pitchers per chord and range, for one realisation. */
function pitcherCache(range) {
  const made = new Map();
  return (chord) => {
    const key = chordKey(chord);
    let p = made.get(key);
    if (!p) made.set(key, (p = makeVoicedPitcher(chord, range)));
    return p;
  };
}

/**
 * The turn and octave for `chord` that move the reference events least from
 * `pc` (the chord before, played at turn rp and octave op; null for none),
 * with a pull toward the home chord's register and away from leaving 36..96:
 * { r, o }. Ties keep the earlier candidate (lower turn; octave 0, -1, +1).
 * `ref` holds events as readEvent reads them.
 */
function chooseRead(ref, pc, rp, op, chord, hc, range, pitcherOf = pitcherCache(range)) {
  const best = { r: 0, o: 0 };
  const n = vlTones(chord).length;
  const m = Math.min(ref.length, MAX_REFS);
  if (m < 1 || n < 1) return best;

  const current = pitcherOf(chord);
  const before = pc ? pitcherOf(pc) : null;
  const home = pitcherOf(hc || chord);
  let homeSum = 0;
  const prev = new Array(m);
  for (let j = 0; j < m; j++) {
    homeSum += home(ref[j], 0, 0);
    prev[j] = before ? before(ref[j], rp, op) : 0;
  }

  // cost = 0.2 r + 40 [highest > 96] + 40 [lowest < 36] + 0.3 |home - sum| / m
  //        + movement / m + 0.1 [o != 0], counted in units of 1 / (10 m).
  let bestCost = Infinity;
  for (let r = 0; r < n; r++) {
    // Octaves shift every pitch alike: the turn's pitches are worked out once.
    const ps = new Array(m);
    let sum = 0;
    let lo = Infinity;
    let hi = -Infinity;
    for (let j = 0; j < m; j++) {
      const p = current(ref[j], r, 0);
      ps[j] = p;
      sum += p;
      lo = Math.min(lo, p);
      hi = Math.max(hi, p);
    }
    for (const o of VL_O) {
      let move = 0;
      if (before) for (let j = 0; j < m; j++) move += Math.abs(ps[j] + 12 * o - prev[j]);
      const outside = (hi + 12 * o >= 97 ? 400 : 0) + (lo + 12 * o < 36 ? 400 : 0);
      const cost = 2 * r * m + outside * m + 3 * Math.abs(homeSum - (sum + 12 * o * m)) + 10 * move + (o !== 0 ? m : 0);
      if (cost < bestCost) {
        bestCost = cost;
        best.r = r;
        best.o = o;
      }
    }
  }
  return best;
}

/** vlChoose over page events: { r, o } for `chord` after `pc` at (rp, op), home chord `hc`. */
export function vlChoose(ref, pc, rp, op, chord, hc, range) {
  const evs = (Array.isArray(ref) ? ref : []).map(readEvent);
  return chooseRead(evs, pc || null, Math.trunc(rp) || 0, Math.trunc(op) || 0, chord, hc || chord, range);
}

// ---- The voice state ------------------------------------------------------------------

/**
 * The reference events of an idea (as readEvent reads them): its first bar
 * with events, without anticipations (all of them when only anticipations
 * are there). A typed or captured progression then moves from chord to chord
 * exactly as held chords do live.
 */
function refOfRead(evs) {
  let bar = -1;
  for (let b = 0; b < BARS && bar < 0; b++) if (evs.some((e) => e.bar === b)) bar = b;
  if (bar < 0) return [];
  const inBar = evs.filter((e) => e.bar === bar);
  const plain = inBar.filter((e) => !e.ant);
  return plain.length ? plain : inBar;
}

/** vlRefOf over page events: the reference events, as page events. */
export function vlRefOf(events) {
  const list = Array.isArray(events) ? events : [];
  const read = list.map(readEvent);
  const keep = new Set(refOfRead(read));
  return list.filter((_, i) => keep.has(read[i]));
}

/** The events a new chord is weighed on: the reference without passing steps and anticipations, or all of it. */
function weighed(ref) {
  const plain = ref.filter((e) => e.pass === 0 && !e.ant);
  return plain.length ? plain : ref;
}

function stepRead(state, chord, ref, range, pitcherOf) {
  if (!usableChord(chord)) return state;
  if (!state.hc) {
    state.hc = chord;
    state.pc = null;
  }
  if (state.pc && sameChord(state.pc, chord)) return state;
  const key = chordKey(chord);
  const known = state.mem.find((m) => m.k === key);
  if (known) {
    state.pc = chord;
    state.r = known.r;
    state.o = known.o;
    return state;
  }
  const { r, o } = chooseRead(weighed(ref), state.pc, state.r, state.o, chord, state.hc, range, pitcherOf);
  state.pc = chord;
  state.r = r;
  state.o = o;
  state.mem.push({ k: key, r, o });
  if (state.mem.length > VL_MEM) state.mem.shift();
  return state;
}

/**
 * Moves a voice state to `chord` (in place; returns it): the first chord
 * becomes the home chord, the same chord again changes nothing, a remembered
 * chord takes its remembered voicing, a new one is chosen over `ref` (page
 * events, as vlRefOf gives them) and remembered.
 */
export function vlStep(state, chord, ref, range) {
  const s = state || vlFresh();
  return stepRead(s, chord, (Array.isArray(ref) ? ref : []).map(readEvent), range, pitcherCache(range));
}

// ---- Realisation ----------------------------------------------------------------------

/** Voice leading applies: there are events, some carry `vl`, and none is fixed. */
export function vlOn(events) {
  return Array.isArray(events) && events.length > 0 && events.some((e) => e && e.vl) && !events.some((e) => e && e.fix);
}

/**
 * The notes of a voice-led idea over a chord source, as realize makes them:
 * chordFor(bar, tick) gives the chord there. One pass through the bars from
 * `state` (moved in place; a fresh one when none is given). An idea with
 * triad-counted steps counts colour sets instead (vlTriRealize). At most
 * `capacity` notes are made.
 */
export function vlRealize(events, chordFor, range, state = null, capacity = Infinity) {
  if (typeof chordFor !== 'function') return [];
  const list = Array.isArray(events) ? events : [];
  return withReadEvents(list, (evs) => realizeReadVl(evs, chordFor, range, state, capacity));
}

function realizeReadVl(evs, chordFor, range, state, capacity) {
  if (evs.some((e) => e.fix)) return realizeRead(evs, chordFor, range, capacity, makePitcher);
  if (evs.some((e) => e.tri)) return realizeRead(evs, chordFor, range, capacity, makeColourPitcher);
  if (!(capacity > 0) || evs.length === 0) return [];

  const st = state || vlFresh();
  const ref = refOfRead(evs);
  const pitcherOf = pitcherCache(range);
  const out = [];
  for (let b = 0; b < BARS && out.length < capacity; b++) {
    const chord = usableChord(chordFor(b, b * BAR));
    if (!chord) continue;
    const inBar = evs.filter((e) => e.bar === b);
    if (inBar.length === 0) continue;

    // Segments: the bar's steps grouped by the chord sounding at their tick.
    const segs = [];
    const segOf = new Map();
    for (const e of inBar) {
      if (e.ant) continue;
      const c = usableChord(chordFor(b, e.t)) || chord;
      const key = chordKey(c);
      let seg = segOf.get(key);
      if (!seg) segOf.set(key, (seg = { chord: c, start: e.t, r: 0, o: 0 }));
      seg.start = Math.min(seg.start, e.t);
      if (!segs.includes(seg)) segs.push(seg);
    }
    if (segs.length === 0) segs.push({ chord, start: 0, r: 0, o: 0 });
    segs.sort((a, c) => a.start - c.start);
    for (const seg of segs) {
      stepRead(st, seg.chord, ref, range, pitcherOf);
      seg.r = st.r;
      seg.o = st.o;
    }

    // An anticipation sounds over the next bar's chord, from the last segment's voicing.
    const last = segs[segs.length - 1];
    const next = usableChord(chordFor((b + 1) % BARS, ((b + 1) % BARS) * BAR)) || chord;
    for (const e of inBar) {
      if (out.length >= capacity) break;
      let p;
      if (e.ant) {
        if (sameChord(next, last.chord)) p = pitcherOf(next)(e, last.r, last.o);
        else {
          const v = chooseRead([e], last.chord, last.r, last.o, next, st.hc, range, pitcherOf);
          p = pitcherOf(next)(e, v.r, v.o);
        }
      } else {
        const seg = segOf.get(chordKey(usableChord(chordFor(b, e.t)) || chord));
        p = pitcherOf(seg.chord)(e, seg.r, seg.o);
      }
      out.push({
        tick: Math.max(0, e.t + e.off), dur: e.dur, pitch: Math.min(HIGHEST, Math.max(LOWEST, p)), vel: e.vel,
        pass: e.pass, ghost: e.ghost, ant: e.ant, bar: b,
      });
    }
  }
  return finishNotes(out);
}
